#pragma once

// The whole game in this process, played through its real window: the GL plug-in's window back end on a private X
// server (1024 x 768) with the window at 480 x 300, the application started as the executable starts it, and every
// input handed to SDL's queue for that window as the X server would deliver it (clicks on the widgets
// the shell records, taps on objects at their projected centre).
//
// One virtual clock drives the event loop, the frame clock and the game's milliseconds (GameWorld); the driver
// moves it on in frame steps, and only once no worker job is left undelivered, so a run repeats exactly. The game's
// randoms come from a fixed seed, printed at the start. The store is the game's own file under a temporary
// XDG_DATA_HOME. Sounds go to a recording back end that ends each play after the length of the pack's file.
//
// Frames are drawn only every `drawEvery` game seconds and when a failure is reported (a drawn frame of the town
// costs llvmpipe about a second under the sanitizers); every other frame runs all its updates without drawing.
//
// Every failure throws std::runtime_error with what was expected; `reportFailure` writes the window as it shows
// and the console's last lines. UI thread only; one driver at a time.

#include <SDL2/SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/MyApp.h"
#include "kelvara3d/Startup.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"
#include "platform/WorkerPool.h"
#include "platform/ui/SdlWindowManager.h"
#include "platform/ui/WindowShell.h"
#include "support/GameWorld.h"
#include "support/RecordingAudio.h"
#include "support/SdlEvents.h"
#include "support/XvfbServer.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox_gl_platform_interface/MethodChannelTerravoxGl.h"

namespace terravox_test {

class PlaythroughDriver {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  static constexpr uint64_t seed = 1522;
  static constexpr int windowWidth = 480;
  static constexpr int windowHeight = 300;
  // One step of the clock: a frame of the game.
  static constexpr int64_t stepMilliseconds = 40;
  // Game seconds between drawn frames.
  static constexpr double drawEvery = 20;

  // `dataHome` becomes XDG_DATA_HOME, where the game keeps its store.
  explicit PlaythroughDriver(const std::filesystem::path& dataHome) : xvfb_("1024x768x24") {
    if (!xvfb_.available()) throw std::runtime_error("no X server: " + xvfb_.reason());
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    platform::KeyValueStore::setShared(nullptr);
    addPackSounds();
    terravox::Math::seed(seed);
    note("seed " + std::to_string(seed));
    terravox_gl::MethodChannelTerravoxGl::registerNativePlugin();
    hooks_ = kelvara3d::loadPluginHooks();
    window_ = std::make_unique<platform::ui::WindowShell>(hooks_);
    shell_ = &window_->open(windowWidth, windowHeight);
    sdlWindow_ = static_cast<SDL_Window*>(hooks_.window());
    windowManager_ = std::make_unique<platform::ui::SdlWindowManager>(
        [hooks = hooks_] { return static_cast<SDL_Window*>(hooks.window()); });
    kelvara3d::main(*shell_, *windowManager_, app_, windowWidth, windowHeight);
    terravox::Mob::said = [this](const terravox::engine::Object3D& character, const std::string& text) {
      speech_.push_back({terravox::Mob::getName(character), text});
    };
    // The window's ticks on the game's clock, one per frame step.
    ticks_ = game.loop.startPeriodicTimer(std::chrono::milliseconds(stepMilliseconds), [this] { window_->tick(); });
  }

  ~PlaythroughDriver() {
    terravox::Mob::said = nullptr;
    game.loop.cancelTimer(ticks_);
    if (window_) window_->tick();
    game.loop.runUntilIdle();
    platform::KeyValueStore::flushShared();
    platform::KeyValueStore::setShared(nullptr);
  }

  PlaythroughDriver(const PlaythroughDriver&) = delete;
  PlaythroughDriver& operator=(const PlaythroughDriver&) = delete;

  // A line of the run's transcript.
  static void note(const std::string& line) { platform::Console::print("playthrough: " + line); }

  // ---- The clock --------------------------------------------------------------------------------------------

  // Runs the loop until no worker job is left undelivered (at most a minute of real time).
  void settleWorkers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      game.loop.runUntilIdle();
      if (platform::WorkerPool::undeliveredInAll() == 0) {
        game.loop.runUntilIdle();
        if (platform::WorkerPool::undeliveredInAll() == 0) return;
      }
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("worker jobs never delivered");
      std::this_thread::yield();
    }
  }

  // One frame step of the clock.
  void step() {
    settleWorkers();
    const bool draw = state_ && gameTime() >= nextDraw_;
    if (draw) nextDraw_ = gameTime() + drawEvery;
    if (state_) state_->drawFrames = draw;
    game.advance(stepMilliseconds);
    endFinishedPlays();
  }

  // Moves the clock on by `seconds` in frame steps.
  void advance(double seconds) {
    const auto steps = static_cast<int64_t>(std::ceil(seconds * 1000 / stepMilliseconds - 1e-9));
    for (int64_t i = 0; i < steps; ++i) step();
  }

  // Steps until `done` holds, for at most `seconds` of game time; throws naming `what` when it does not.
  void waitFor(const std::string& what, const std::function<bool()>& done, double seconds) {
    const double until = gameTime() + seconds;
    while (!done()) {
      if (gameTime() > until) throw std::runtime_error("waited " + formatted(seconds) + " s for " + what);
      step();
    }
  }

  // Game seconds since the clock started.
  double gameTime() const { return static_cast<double>(game.now() - GameWorld::startMilliseconds) / 1000; }

  // ---- The UI -----------------------------------------------------------------------------------------------

  std::optional<platform::ui::WidgetRecord> find(const std::string& labelOrTooltip) const {
    for (const auto& record : shell_->widgets()) {
      if (record.label == labelOrTooltip) return record;
    }
    for (const auto& record : shell_->widgets()) {
      if (!record.tooltip.empty() && record.tooltip == labelOrTooltip) return record;
    }
    return std::nullopt;
  }
  bool shows(const std::string& labelOrTooltip) const { return find(labelOrTooltip).has_value(); }

  // Clicks the widget of that label or tooltip: the pointer moved there, pressed and released one frame step
  // later (well under the view's tap time, so nothing beneath is tapped). Waits a second of game time for it.
  void click(const std::string& labelOrTooltip) {
    waitFor(
        "a widget \"" + labelOrTooltip + "\"", [&] { return shows(labelOrTooltip); }, 1);
    // A player sees a new control before clicking it: its window fits itself to new controls a frame later, and
    // until then the control may lie outside it.
    step();
    step();
    const auto record = *find(labelOrTooltip);
    // Only the part inside the window can be clicked (a full top bar runs past the right edge).
    const double left = std::max(record.box.left, 0.0);
    const double top = std::max(record.box.top, 0.0);
    const double right = std::min(record.box.left + record.box.width, static_cast<double>(windowWidth));
    const double bottom = std::min(record.box.top + record.box.height, static_cast<double>(windowHeight));
    if (right - left < 4 || bottom - top < 4) {
      throw std::runtime_error("the widget \"" + labelOrTooltip + "\" lies outside the window");
    }
    // The centre; in a small window where controls overlap, the point of the widget farthest from every other
    // control (their panels reach a little beyond their buttons).
    int x = static_cast<int>((left + right) / 2);
    int y = static_cast<int>((top + bottom) / 2);
    if (clearance(x, y, record) < 12) {
      double best = 0;
      for (int py = static_cast<int>(top) + 2; py < bottom - 1; ++py) {
        for (int px = static_cast<int>(left) + 2; px < right - 1; ++px) {
          const double room = clearance(px, py, record);
          if (room <= best) continue;
          best = room;
          x = px;
          y = py;
        }
      }
    }
    pointerTo(x, y);
    push(mouseDown(SDL_BUTTON_LEFT, x, y));
    step();
    push(mouseUp(SDL_BUTTON_LEFT, x, y));
    step();
    step();
  }

  // Presses at the projected centre of the object's bounds and releases 0.2 s later, after turning to face it.
  void tap(const Pointer& object) {
    auto& camera = state_->camera;
    terravox::Camera::setTurn(terravox::Space::getAngleBetweensObjs(*camera, placed(*object)));
    step();
    state_->scene->updateMatrixWorld();
    if (camera->parent() == nullptr) camera->updateMatrixWorld();
    terravox::engine::Vector3 centre = boundsCentre(*object);
    // Looks down (or up) at what lies beneath the view, as a player swipes, and level again for what does not.
    {
      terravox::engine::Vector3 eye;
      eye.setFromMatrixPosition(camera->matrixWorld);
      const double across = std::hypot(centre.x - eye.x, centre.z - eye.z);
      const double pitch = std::atan2(centre.y - eye.y, across) * 180 / 3.14159265358979;
      terravox::Camera::setPitch(std::abs(pitch) > 20 ? pitch : 0);
      step();
      state_->scene->updateMatrixWorld();
      if (camera->parent() == nullptr) camera->updateMatrixWorld();
    }
    centre.applyMatrix4(camera->matrixWorldInverse).applyMatrix4(camera->projectionMatrix);
    const int x = static_cast<int>(std::lround((centre.x + 1) / 2 * state_->width));
    const int y = static_cast<int>(std::lround((1 - centre.y) / 2 * state_->height));
    if (x < 0 || y < 0 || x >= windowWidth || y >= windowHeight || centre.z > 1) {
      throw std::runtime_error("the object to tap is not in view: " + std::to_string(x) + ", " + std::to_string(y) +
                               " depth " + formatted(centre.z) + ", " + formatted(distanceTo(object)) + " away");
    }
    // The centre of the bounds may fall through a hollow shape (a saddle's arch), and the tap test's ray is not
    // quite the driver's: the pixels near the centre whose rays meet the object are tried in turn, nearest first,
    // until the object's menu opens, as a player taps again a little aside.
    std::vector<std::pair<int, int>> candidates;
    for (int radius = 0; radius <= 40; radius += 2) {
      for (int dy = -radius; dy <= radius; dy += 2) {
        for (int dx = -radius; dx <= radius; dx += 2) {
          if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
          if (!underControl(x + dx, y + dy) && hits(*object, x + dx, y + dy)) candidates.emplace_back(x + dx, y + dy);
        }
      }
    }
    if (candidates.empty()) throw std::runtime_error("no pixel near the object's centre shows it");
    for (size_t attempt = 0; attempt < candidates.size() && attempt < 12; ++attempt) {
      const auto [px, py] = candidates[attempt];
      pointerTo(px, py);
      push(mouseDown(SDL_BUTTON_LEFT, px, py));
      advance(0.2);
      push(mouseUp(SDL_BUTTON_LEFT, px, py));
      step();
      step();
      if (state_->popupX >= 0 && state_->menuobj == object) return;
    }
    throw std::runtime_error("no tap on the object opened its menu");
  }

  // Types `text` into the field that has the keyboard: everything in it selected first (Ctrl+A), then the
  // characters as one text input.
  void type(const std::string& text) {
    // A field given the keyboard takes it a few frames after it shows.
    advance(0.2);
    for (const bool pressed : {true, false}) {
      SDL_Event key = keyEvent(pressed, SDLK_a);
      key.key.keysym.scancode = SDL_SCANCODE_A;
      key.key.keysym.mod = KMOD_LCTRL;
      // The display reads the modifiers from SDL's keyboard state, as the X server would have set it.
      SDL_SetModState(pressed ? KMOD_LCTRL : KMOD_NONE);
      push(key);
      step();
    }
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    std::snprintf(input.text.text, sizeof input.text.text, "%s", text.c_str());
    push(input);
    step();
    step();
  }

  // How far the pixel (x, y) lies from the nearest control other than `widget` (0 inside one).
  double clearance(int x, int y, const platform::ui::WidgetRecord& widget) const {
    double nearest = 1e9;
    for (const auto& record : shell_->widgets()) {
      if (!isControl(record) ||
          (record.kind == widget.kind && record.label == widget.label && record.tooltip == widget.tooltip)) {
        continue;
      }
      const double dx = std::max({record.box.left - x, 0.0, x - (record.box.left + record.box.width)});
      const double dy = std::max({record.box.top - y, 0.0, y - (record.box.top + record.box.height)});
      nearest = std::min(nearest, std::hypot(dx, dy));
    }
    return nearest;
  }

  static bool isControl(const platform::ui::WidgetRecord& record) {
    if (record.tooltip == "Next tip") return false;
    return record.kind == "button" || record.kind == "image" || record.kind == "menuitem" ||
           record.kind == "textfield" || record.kind == "checkbox";
  }

  // Whether a control of the display lies over the view's pixel (x, y): a tap there would press it.
  bool underControl(int x, int y) const {
    for (const auto& record : shell_->widgets()) {
      if (!isControl(record)) continue;
      if (x >= record.box.left && x < record.box.left + record.box.width && y >= record.box.top &&
          y < record.box.top + record.box.height) {
        return true;
      }
    }
    return false;
  }

  // Whether a tap at the view's pixel (x, y) reaches the object's touch trigger: some visible node on the ray
  // carries it, as the tap test sees the scene.
  bool hits(terravox::engine::Object3D& object, int x, int y) const {
    const auto trigger = terravox::BaseObject::getTouchTrigger(object);
    if (!trigger) return false;
    terravox::engine::Raycaster ray;
    ray.setFromCamera(terravox::engine::Vector2(x / state_->width * 2 - 1, -(y / state_->height) * 2 + 1),
                      state_->camera);
    for (const auto& hit : ray.intersectObjects(state_->scene->children(), true)) {
      if (hit.object() && hit.object()->visible && terravox::BaseObject::getTouchTrigger(*hit.object()) == trigger) {
        return true;
      }
    }
    return false;
  }

  // A journey: the player is set down `distance` units south of (x, y), facing north, as a logged travel step.
  // (Held keys move the player by the render step's share of the frame time, which a virtual clock leaves at
  // zero, so the driver does not walk by keys.)
  void travelNear(double x, double y, double distance) {
    note("travel to " + formatted(x) + " " + formatted(y - distance));
    terravox::Space::worldToLocalSurfaceObj(state_->camera, x, y - distance, terravox::Camera::cameraoffset);
    step();
  }
  void travelTo(const Pointer& object, double distance = 1.5) {
    const auto at = worldPosition(*object);
    travelNear(at.x, at.y, distance);
    terravox::Camera::setTurn(terravox::Space::getAngleBetweensObjs(*state_->camera, placed(*object)));
    step();
  }

  // The node placed in the scene that holds the object (the angle between objects reads their own positions).
  static terravox::engine::Object3D& placed(terravox::engine::Object3D& object) {
    terravox::engine::Object3D* node = &object;
    while (node->parent() != nullptr && node->parent()->parent() != nullptr) node = node->parent();
    return *node;
  }

  // Where the object stands in world coordinates, wherever it hangs in the scene.
  static terravox::engine::Vector3 worldPosition(terravox::engine::Object3D& object) {
    object.updateWorldMatrix(true, false);
    terravox::engine::Vector3 scene;
    scene.setFromMatrixPosition(object.matrixWorld);
    return terravox::Space::localToWorld(scene.x, scene.y, scene.z);
  }

  double distanceTo(const Pointer& object) const {
    const auto at = worldPosition(*object);
    const auto me = terravox::You::getWorldPos();
    return std::hypot(at.x - me.x, at.y - me.y);
  }

  // ---- The game ---------------------------------------------------------------------------------------------

  // Presses "Begin" and waits for the world; steps through the guided tour of a first start.
  void begin() {
    waitFor(
        "the splash page", [&] { return shows("Begin"); }, 30);
    click("Begin");
    waitFor(
        "the world start",
        [&] {
          auto* page = dynamic_cast<kelvara3d::Kelvara3DPage*>(shell_->navigator().top());
          state_ = page != nullptr ? page->state() : nullptr;
          return state_ && state_->loaded && state_->_timer != nullptr;
        },
        600);
    note("world started");
  }

  void stepThroughTour() {
    int steps = 0;
    waitFor(
        "the tour", [&] { return state_->guidanceController->isShowing(); }, 5);
    while (state_->guidanceController->isShowing()) {
      click("Next tip");
      if (++steps > 10) throw std::runtime_error("the tour does not end");
    }
    note("tour: " + std::to_string(steps) + " steps");
  }

  // Every line the character of that name has said since the game started, in order.
  std::vector<std::string> saidBy(const std::string& name) const {
    std::vector<std::string> lines;
    for (const auto& [who, text] : speech_) {
      if (who == name) lines.push_back(text);
    }
    return lines;
  }

  const std::shared_ptr<kelvara3d::StateKelvara3D>& state() const { return state_; }
  platform::ui::UiShell& shell() { return *shell_; }
  SDL_Window* sdlWindow() const { return sdlWindow_; }

  // Draws one frame, so that the window shows the world as it stands.
  void drawNow() {
    nextDraw_ = gameTime();
    step();
    step();
  }

  // The store as written on disk, read after a flush.
  std::shared_ptr<platform::KeyValueStore> storeOnDisk() const {
    platform::KeyValueStore::flushShared();
    return std::make_shared<platform::KeyValueStore>(platform::KeyValueStore::defaultPath());
  }

  static std::string formatted(double value) {
    std::ostringstream text;
    text.precision(6);
    text << value;
    return text.str();
  }

  static terravox::engine::Vector3 boundsCentre(terravox::engine::Object3D& object) {
    terravox::engine::Box3 bounds;
    object.traverse([&bounds](terravox::engine::Object3D& node) {
      // Text sprites hung over an object (hints, speech) are not what the player aims at.
      if (!node.geometry || !node.visible || node.type == "Sprite") return;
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

  GameWorld game;
  RecordingAudio audio;
  platform::Console::Capture console;

 private:
  // Hands the event to SDL's queue for the game's window.
  void push(SDL_Event event) {
    const uint32_t id = SDL_GetWindowID(sdlWindow_);
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.key.windowID = id;
        break;
      case SDL_MOUSEMOTION:
        event.motion.windowID = id;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        event.button.windowID = id;
        break;
      case SDL_TEXTINPUT:
        event.text.windowID = id;
        break;
      default:
        break;
    }
    SDL_PushEvent(&event);
  }

  // Moves the X server's pointer into the window (the UI reads the pointer's place from it) and the view's.
  void pointerTo(int x, int y) {
    SDL_WarpMouseInWindow(sdlWindow_, x, y);
    push(mouseMotion(x, y));
    step();
  }

  // The recording back end knows every sound of the pack, each as long as its file.
  void addPackSounds() {
    std::filesystem::path folder;
    if (char* base = SDL_GetBasePath()) {
      folder = base;
      SDL_free(base);
    }
    folder /= "assets";
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "sounds", error)) {
      if (!entry.is_regular_file()) continue;
      SF_INFO info{};
      SNDFILE* file = sf_open(entry.path().c_str(), SFM_READ, &info);
      std::optional<int64_t> milliseconds;
      if (file != nullptr) {
        if (info.samplerate > 0) milliseconds = info.frames * 1000 / info.samplerate;
        sf_close(file);
      }
      audio.addSound(std::filesystem::relative(entry.path(), folder).generic_string(), milliseconds);
      durations_[std::filesystem::relative(entry.path(), folder).generic_string()] = milliseconds.value_or(0);
    }
  }

  // Plays that have sounded for their file's length end, as the device would end them.
  void endFinishedPlays() {
    const int64_t now = game.now();
    for (const auto& player : audio.players()) {
      if (!player->source || player->state() != platform::AudioPlayer::State::Playing) {
        started_.erase(player.get());
        continue;
      }
      auto [at, fresh] = started_.try_emplace(player.get(), Started{now, player->resumes});
      if (!fresh && at->second.resumes != player->resumes) at->second = Started{now, player->resumes};
      if (player->releaseMode() == platform::AudioPlayer::ReleaseMode::Loop) continue;
      const auto length = durations_.find(*player->source);
      if (length == durations_.end()) continue;
      if (now - at->second.since >= length->second) {
        RecordingAudio::end(player);
        started_.erase(player.get());
      }
    }
  }

  struct Started {
    int64_t since;
    int resumes;
  };

  XvfbServer xvfb_;
  platform::ui::PluginHooks hooks_;
  std::unique_ptr<platform::ui::WindowShell> window_;
  platform::ui::UiShell* shell_ = nullptr;
  SDL_Window* sdlWindow_ = nullptr;
  std::unique_ptr<platform::ui::SdlWindowManager> windowManager_;
  std::unique_ptr<kelvara3d::MyAppState> app_;
  std::shared_ptr<kelvara3d::StateKelvara3D> state_;
  platform::EventLoop::TimerId ticks_{};
  double nextDraw_ = 0;
  std::map<std::string, int64_t> durations_;
  std::map<const void*, Started> started_;
  // Who said what, in order.
  std::vector<std::pair<std::string, std::string>> speech_;
};

}  // namespace terravox_test
