#pragma once

// The game page with its world started, for tests of the world start and the town: the page state on the real
// GL plug-in's headless back end at 960 x 600 (room for the heads-up display's controls), the asset pack beside the
// test binary, the game layer's virtual clock and scripted randoms (GameWorld), a recording audio back end, and a UI
// shell without a window whose events reach the view's handlers as a window's would. The world is built up to a given
// number of the town's districts (none by default), on a key-value store in a temporary folder holding what the test
// gives it. Suites whose tests only read share one fixture (see `TownFixture::shared`).
//
// Work that finishes on worker threads (image and model decoding) is waited for by running the loop until a
// condition holds, never for a fixed time; timers only move with `advance`. Frames do not draw unless asked to
// (`Options::draw`), and the frame loop draws no random numbers of its own, so the numbers a test scripts with
// `game.scriptRandoms` reach the scripts (the world start draws its own first: script them after `start`).

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"
#include "support/GameWorld.h"
#include "support/HeadlessBackend.h"
#include "support/RecordingAudio.h"
#include "support/SdlEvents.h"
#include "support/TempFolder.h"
#include "support/UiDriver.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Musics.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"
#include "terravox/You.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox_test {

// What a town fixture is built with.
struct TownOptions {
  // How many of the town's districts are placed, in their order.
  size_t districts = 0;
  // Random numbers handed out first, in order (then the usual generator).
  std::vector<double> randoms;
  // Asset paths the recording audio back end knows, with their length in ms.
  std::vector<std::pair<std::string, int64_t>> sounds;
  // Whether the guided tour of a first start is left showing; by default `start` waits for it and ends it, as a
  // player who skips it, so that it covers no control the test presses.
  bool tour = false;
  // Whether frames draw the scene. Off by default: every update still runs, but a drawn frame costs llvmpipe
  // about a second under the sanitizers, and the scripts' tests run minutes of game time.
  bool draw = false;
  // What the key-value store holds when the page starts.
  std::vector<std::pair<std::string, platform::KeyValueStore::StoredValue>> store;
  // Whether the splash page lies under the game page, as after "Begin", so that leaving the game page shows it.
  bool splash = false;
};

class TownFixture {
 public:
  using Options = TownOptions;

  // The view's size.
  static constexpr int width = 960;
  static constexpr int height = 600;

  explicit TownFixture(Options options = {}) : driver(width, height), keepTour_(options.tour) {
    platform::KeyValueStore::setShared(nullptr);
    store = std::make_shared<platform::KeyValueStore>(storeFolder.path() / "store.json");
    for (const auto& [key, value] : options.store) store->set(key, value);
    platform::KeyValueStore::setShared(store);
    startHeadlessBackend(game);
    for (const auto& [path, milliseconds] : options.sounds) audio.addSound(path, milliseconds);
    if (!options.randoms.empty()) game.scriptRandoms(options.randoms);
    terravox::Mob::said = [this](const terravox::engine::Object3D& character, const std::string& text) {
      speech_.push_back({game.now(), terravox::Mob::getName(character), text});
    };
    page = std::make_shared<kelvara3d::Kelvara3DPage>();
    state = page->state();
    state->districtsToPlace = options.districts;
    state->drawFrames = options.draw;
    takeFrameRandomsOut();
    if (options.splash) driver.shell.navigator().push(std::make_shared<kelvara3d::Kelvara3DSplashPage>());
    driver.shell.navigator().push(page);
  }

  ~TownFixture() {
    // A test that let go of a page it left holds no state here.
    if (state) {
      auto closing = state->close(false);
      game.loop.runUntilIdle();
      state->dispose();
      game.loop.runUntilIdle();
    }
    terravox::Mob::said = nullptr;
    platform::KeyValueStore::setShared(nullptr);
  }

  TownFixture(const TownFixture&) = delete;
  TownFixture& operator=(const TownFixture&) = delete;

  // Builds the page (the view's first build starts the plug-in set-up), waits out the set-up's timers and runs the
  // world start until the one-second timer exists. Throws std::runtime_error when the start does not get there.
  void start() {
    if (!waitForWorldStart(game, driver, *state)) {
      throw std::runtime_error("TownFixture: the world start did not finish:\n" + console.text());
    }
    if (!keepTour_ && state->world && state->world->firstStart) {
      const bool shown = settle(
          [&] {
            driver.frames();
            return state->guidanceController->isShowing();
          },
          std::chrono::milliseconds(40));
      if (!shown) throw std::runtime_error("TownFixture: the guided tour never showed:\n" + console.text());
      state->guidanceController->stop();
      driver.frames();
    }
  }

  // Runs the loop (and, when `step` is given, moves the virtual clock on by it each round) until `done` holds or
  // a minute of real time has passed; answers whether it holds.
  bool settle(const std::function<bool()>& done, std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    return game.settle(done, step);
  }

  // Moves the virtual clock on, running the frames and timers that fall due.
  void advance(double seconds) { game.advance(static_cast<int64_t>(std::llround(seconds * 1000))); }

  // Puts the player at world (x, y) on the ground and runs one frame.
  void walkTo(double x, double y) {
    terravox::Space::worldToLocalSurfaceObj(state->camera, x, y, terravox::Camera::cameraoffset);
    advance(0.04);
  }

  // Turns the view to `object`, then presses at the projected centre of its bounds and releases 0.2 s later, through
  // the shell's events and the view's handlers.
  void tap(const std::shared_ptr<terravox::engine::Object3D>& object) {
    // Aimed at the bounds' centre in the scene, so an object carried by another (a saddle on a horse) is aimed at
    // where it stands, not at its place inside its carrier.
    state->scene->updateMatrixWorld();
    terravox::engine::Vector3 centre = boundsCentre(*object);
    const auto& eye = state->camera->position;
    terravox::Camera::setTurn(
        terravox::Math::getAngleBetweenPoints(terravox::Space::localToWorld(eye.x, eye.y, eye.z),
                                              terravox::Space::localToWorld(centre.x, centre.y, centre.z)));
    state->scene->updateMatrixWorld();
    if (state->camera->parent() == nullptr) state->camera->updateMatrixWorld();
    centre.applyMatrix4(state->camera->matrixWorldInverse).applyMatrix4(state->camera->projectionMatrix);
    const int x = static_cast<int>(std::lround((centre.x + 1) / 2 * width));
    const int y = static_cast<int>(std::lround((1 - centre.y) / 2 * height));
    driver.send(mouseMotion(x, y));
    driver.send(mouseDown(SDL_BUTTON_LEFT, x, y));
    advance(0.2);
    driver.send(mouseUp(SDL_BUTTON_LEFT, x, y));
  }

  // The open menu's rows: each entry's text, or its tooltip for an icon entry.
  std::vector<std::string> menu() const {
    std::vector<std::string> rows;
    for (const auto& entry : state->popupItems) rows.push_back(entryText(entry));
    return rows;
  }

  // Chooses the open menu's entry whose text (or tooltip) is `text`: its command goes to the menu's object, as a
  // press on that row sends it. Throws std::runtime_error when no such entry has a command.
  void choose(const std::string& text) {
    for (const auto& entry : state->popupItems) {
      const platform::Value* command = entry.find("command");
      if (command == nullptr || entryText(entry) != text) continue;
      if (!state->menuobj) throw std::runtime_error("TownFixture: the menu has no object");
      const platform::Value* held = state->menuobj->extra.find(terravox::ObjectExtra::touchTrigger);
      auto trigger = held != nullptr ? held->asObject<terravox::TouchTrigger>() : nullptr;
      if (!trigger) throw std::runtime_error("TownFixture: the menu's object has no touch trigger");
      trigger->triggermenu(*command);
      advance(0.04);
      return;
    }
    throw std::runtime_error("TownFixture: no menu entry \"" + text + "\"");
  }

  // Chooses `entry` (its label or its value) on the inventory button of the first carried item called `name`.
  // Throws std::runtime_error when nothing of that name is carried or its button has no such entry.
  void useItem(const std::string& name, const std::string& entry) {
    for (size_t i = 0; i < state->inventoryNames.size(); ++i) {
      if (state->inventoryNames[i] != name || !state->inventoryButtons[i]) continue;
      const auto button = state->inventoryButtons[i];
      for (const auto& choice : button->entries) {
        if (choice.label != entry && choice.value != entry) continue;
        button->choose(choice.value);
        advance(0.04);
        return;
      }
      throw std::runtime_error("TownFixture: the \"" + name + "\" button has no entry \"" + entry + "\"");
    }
    throw std::runtime_error("TownFixture: no \"" + name + "\" is carried");
  }

  // Answers the open text prompt through its widgets: the text typed over the whole field, then Ok; no text:
  // Cancel. Throws std::runtime_error when no prompt shows.
  void answerPrompt(const std::optional<std::string>& text) {
    driver.frames(2);
    if (!driver.shows("Ok") || !driver.shows("Cancel")) throw std::runtime_error("TownFixture: no prompt shows");
    if (text) {
      SDL_Event control = keyEvent(true, SDLK_LCTRL);
      control.key.keysym.scancode = SDL_SCANCODE_LCTRL;
      driver.send(control);
      SDL_Event selectAll = keyEvent(true, SDLK_a);
      selectAll.key.keysym.scancode = SDL_SCANCODE_A;
      selectAll.key.keysym.mod = KMOD_LCTRL;
      driver.send(selectAll);
      driver.frames();
      selectAll.type = SDL_KEYUP;
      selectAll.key.state = SDL_RELEASED;
      driver.send(selectAll);
      control.type = SDL_KEYUP;
      control.key.state = SDL_RELEASED;
      driver.send(control);
      driver.frames();
      if (text->empty()) {
        SDL_Event erase = keyEvent(true, SDLK_BACKSPACE);
        erase.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        driver.send(erase);
        driver.frames();
        erase.type = SDL_KEYUP;
        erase.key.state = SDL_RELEASED;
        driver.send(erase);
      } else {
        driver.type(*text);
      }
      driver.click("Ok");
    } else {
      driver.click("Cancel");
    }
    advance(0.04);
  }

  // The heads-up display's controls that `press` clicks.
  enum class Control { attack, nod };
  // Clicks the control as the player does: the weapon button (its tooltip "Punch" or "Slash") or the Nod button.
  // Throws std::runtime_error when the control does not show.
  void press(Control control) {
    driver.frames();
    if (control == Control::nod) {
      driver.click("Click for Yes");
    } else {
      driver.click(driver.shows("Slash") ? "Slash" : "Punch");
    }
    advance(0.04);
  }

  // One line a character said: when (game clock, ms), who (its name, "" for none) and what.
  struct Said {
    int64_t time;
    std::string name;
    std::string text;
  };
  // Every line characters said since the fixture was made, in order.
  const std::vector<Said>& speech() const { return speech_; }
  // Only the texts of what was said.
  std::vector<std::string> spoken() const {
    std::vector<std::string> texts;
    for (const auto& line : speech_) texts.push_back(line.text);
    return texts;
  }

  // The centre of the world-space bounds of the node's geometries (its own position when it has none).
  static terravox::engine::Vector3 boundsCentre(terravox::engine::Object3D& object) {
    terravox::engine::Box3 bounds;
    object.traverse([&bounds](terravox::engine::Object3D& node) {
      if (!node.geometry) return;
      if (!node.geometry->boundingBox) node.geometry->computeBoundingBox();
      terravox::engine::Box3 box = *node.geometry->boundingBox;
      box.applyMatrix4(node.matrixWorld);
      if (box.isEmpty()) return;
      bounds.expandByPoint(box.min);
      bounds.expandByPoint(box.max);
    });
    terravox::engine::Vector3 centre;
    if (bounds.isEmpty()) {
      centre.setFromMatrixPosition(object.matrixWorld);
    } else {
      bounds.getCenter(centre);
    }
    return centre;
  }

  // What the game printed since the fixture was made.
  std::vector<std::string> consoleLines() const { return console.lines(); }
  // The toasts showing.
  std::vector<std::string> toasts() { return driver.shell.toasts().texts(); }
  // The sources of every audio player that still exists, in the order the players were made.
  std::vector<std::string> sounds() const {
    std::vector<std::string> sources;
    for (const auto& player : audio.players()) {
      if (player->source) sources.push_back(*player->source);
    }
    return sources;
  }

  // A fixture for a whole suite of tests that only read: built and started once, dropped by `release`.
  // `beforeStart` runs once on the new fixture before its start, to watch what the start does.
  // Each test that takes it begins on the same frame phase and random draws (`beginTest` with the options'
  // randoms), whichever tests ran on it before.
  static TownFixture& shared(Options options = {}, const std::function<void(TownFixture&)>& beforeStart = nullptr) {
    auto& slot = sharedSlot();
    if (!slot) {
      slot = std::make_unique<TownFixture>(options);
      if (beforeStart) beforeStart(*slot);
      slot->start();
    }
    slot->beginTest(options.randoms);
    return *slot;
  }
  static void release() { sharedSlot().reset(); }

  // Ends what earlier tests on a started town left running for the player, and puts him free and in full health at
  // world (x, y) facing `turn` with `pitch`: every pending delayed step (a delayed bite, shot, sound, speech or move)
  // is dropped, every registered character's attack ends, the player's timers, walks and glides end, and the
  // random numbers go back to the generator. The triggers he was inside see him leave at the next frames.
  void freePlayer(double x, double y, double turn, double pitch) {
    terravox::PlainDelays::cancelAll();
    for (const auto& npc : state->npcs) stopAttack(*npc);
    terravox::BaseObject::clearAll(*state->camera);
    terravox::Space::worldToLocalSurfaceObjLerp(state->camera, x, y, terravox::Camera::cameraoffset, 0);
    terravox::Space::removeObjectFromLerp(*state->camera);
    terravox::You::immobile = false;
    terravox::You::immobileturn = false;
    terravox::Math::reset();
    state->setHealth(1);
    terravox::Camera::setTurn(turn);
    terravox::Camera::setPitch(pitch);
  }
  // Ends the character's attack, if he attacks: his attack timer only, his other timers go on.
  static void stopAttack(terravox::engine::Object3D& character) {
    if (!kelvara3d::StateKelvara3D::actorIsAttacking(character)) return;
    character.extra.find("attacktimer")->asObject<terravox::Timer>()->cancel();
  }

  // Puts a started town's frame phase and random draws where a test on a fresh town finds them, for a test that
  // takes a town earlier tests ran on: the frame count starts again from 0, so the steps that run on every tenth
  // frame (hiding far objects, turning characters to the player, speech, music) fall on the same frames whatever
  // ran before; the random numbers are `randoms`, or with none the generator from its test seed.
  void beginTest(const std::vector<double>& randoms = {}) {
    terravox::Space::framecount = 0;
    speechFrames_ = 0;
    musicFrames_ = 0;
    if (randoms.empty()) {
      terravox::Math::seed(GameWorld::seed());
    } else {
      game.scriptRandoms(randoms);
    }
  }

  GameWorld game;
  TempFolder storeFolder;
  // The page's key-value store, in the temporary folder.
  std::shared_ptr<platform::KeyValueStore> store;
  RecordingAudio audio;
  platform::Console::Capture console;
  UiDriver driver;
  std::shared_ptr<kelvara3d::Kelvara3DPage> page;
  std::shared_ptr<kelvara3d::StateKelvara3D> state;

 private:
  static std::string entryText(const kelvara3d::MenuEntry& entry) {
    for (const char* key : {"text", "tooltip"}) {
      const platform::Value* value = entry.find(key);
      if (value != nullptr && value->isString() && !value->asString().empty()) return value->asString();
    }
    return "";
  }

  std::vector<Said> speech_;
  bool keepTour_ = false;

  static std::unique_ptr<TownFixture>& sharedSlot() {
    static std::unique_ptr<TownFixture> slot;
    return slot;
  }

  // The frame loop's own draws (speech bubbles and music on about one frame in ten) would eat the random numbers a
  // test scripts for a character: those two steps run on every tenth frame instead, drawing nothing.
  void takeFrameRandomsOut() {
    for (auto& step : state->frameSteps) {
      if (step.name == "Mob.update") {
        step.run = [this](kelvara3d::StateKelvara3D&, double) {
          if (++speechFrames_ % 10 == 0) terravox::Mob::update();
        };
      } else if (step.name == "Musics.update") {
        step.run = [this](kelvara3d::StateKelvara3D&, double) {
          if (++musicFrames_ % 10 == 5) terravox::Musics::update();
        };
      }
    }
  }
  // The frames counted by the speech and music steps.
  int64_t speechFrames_ = 0;
  int64_t musicFrames_ = 0;
};

}  // namespace terravox_test
