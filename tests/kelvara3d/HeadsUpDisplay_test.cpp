// The heads-up display, its handlers and the dialogs, built on the UI driver (no window) over a small page world.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PageWorld.h"
#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/Kelvara3DSplashPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/Promise.h"
#include "support/UiDriver.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/CustomTrigger.h"
#include "terravox/MapItem.h"
#include "terravox/Maps.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"
#include "terravox/You.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/geometries/BoxGeometry.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace kelvara3d {
namespace {

using terravox_test::UiDriver;

// A game page on the driver over the page world, with its size known, so no plug-in set-up starts, and the
// world loaded. A splash page lies under it, as when the player starts the game.
struct HudRig {
  // The order of steps matters: the splash page goes on the navigator first so the game page lies
  // over it, the page world is made over the page's state before the page is pushed, and the size
  // and the loaded flag are set before the first frame builds the page.
  explicit HudRig(double width = 1440, double height = 900) : driver(width, height) {
    driver.shell.navigator().push(std::make_shared<Kelvara3DSplashPage>());
    page = std::make_shared<Kelvara3DPage>();
    world.emplace(page->state());
    state = page->state();
    state->screenSize = std::pair{width, height};
    state->width = width;
    state->height = height;
    state->loaded = true;
    driver.shell.navigator().push(page);
    driver.frames();
    // The view handlers are added only if the global key holds a current state once the first
    // frame has run; otherwise the rig goes on without them.
    if (auto* adapter = StateKelvara3D::_globalKey().currentState()) state->addViewHandlers(*adapter);
    // The online state, the player name and the player action are static members shared by every
    // rig, so each rig clears them after its first frame.
    StateKelvara3D::onlineState = 0;
    StateKelvara3D::playerName.clear();
    StateKelvara3D::playerAction.clear();
  }
  // Only the online state and the name are cleared here; playerAction is left to the next rig's
  // constructor to clear.
  ~HudRig() {
    StateKelvara3D::onlineState = 0;
    StateKelvara3D::playerName.clear();
  }

  // Puts the player at world (x, y).
  void placePlayer(double x, double y) {
    // The player's place is the camera's. It is set 0.35 above the surface point, and its world
    // matrix is refreshed so that a pick or a map update made before the next frame sees the new
    // place.
    terravox::Space::worldToLocalSurfaceObj(state->camera, x, y, 0.35);
    state->camera->updateMatrixWorld();
  }
  // A click once windows that just appeared have settled in place, then whatever the click started.
  void click(const std::string& labelOrTooltip) {
    // Two frames come first so the control is found at its final position. The loop is then
    // drained so the futures and timers the click started settle, and one more frame draws the
    // result.
    driver.frames(2);
    driver.click(labelOrTooltip);
    world->world.loop.runUntilIdle();
    driver.frames();
  }
  // Shows the map of the whole island, a picture of 700 by 650, with the player in its middle.
  std::shared_ptr<terravox::MapItem> showWorldMap() {
    // Installed as the only map in the list, it is the one the marker update finds. (350, 325) is
    // half of 700 and half of 650, which the marker test reads back as 0.5, 0.5.
    auto world = std::make_shared<terravox::MapItem>("assets/maps/world.jpg", 0, 700, 650, 0, 0, 700, 0, 650);
    world->width = 700;
    world->height = 650;
    terravox::Maps::maplist = {world};
    placePlayer(350, 325);
    state->showMap = true;
    state->updateMapMarker();
    return world;
  }
  // A press at window (x, y) held for 0.2 s of the game's clock, long enough to be a tap for the view, with a frame
  // after each step, then whatever the release started.
  void holdClick(int x, int y) {
    // The motion comes first so the UI sees the pointer over (x, y) before the press. The 200 ms
    // pass on the world's virtual clock between press and release, with no frame between them.
    driver.send(terravox_test::mouseMotion(x, y));
    driver.frames();
    driver.send(terravox_test::mouseDown(SDL_BUTTON_LEFT, x, y));
    driver.frames();
    world->world.advance(200);
    driver.send(terravox_test::mouseUp(SDL_BUTTON_LEFT, x, y));
    driver.frames();
    world->world.loop.runUntilIdle();
    driver.frames();
  }
  // Reads suspendFocus from whatever state the global key holds at the moment of the call, so it
  // needs a page that has been built.
  bool suspended() const { return StateKelvara3D::_globalKey().currentState()->suspendFocus; }

  // Optional so it can be emplaced in the constructor body once the page's state exists. It is
  // declared first, so it is destroyed last, after the state, the page and the driver.
  std::optional<kelvara3d_test::PageWorld> world;
  UiDriver driver;
  std::shared_ptr<Kelvara3DPage> page;
  // The same object as page->state(), held for short access.
  std::shared_ptr<StateKelvara3D> state;
};

// A looping player that counts its stops.
struct StoppablePlayer : platform::AudioPlayer {
  void setSourceAsset(const std::string&) override {}
  void setReleaseMode(ReleaseMode) override {}
  ReleaseMode releaseMode() const override { return ReleaseMode::Loop; }
  // It reports Playing until its first stop and Stopped after it; every other call does nothing.
  State state() const override { return stops > 0 ? State::Stopped : State::Playing; }
  void stop() override { ++stops; }
  void resume() override {}
  void pause() override {}
  void seek(int64_t) override {}
  void setVolume(double) override {}
  double volume() const override { return 1; }
  std::optional<int64_t> getDuration() override { return std::nullopt; }
  // The dismount test checks that the hoof beats are stopped exactly once.
  int stops = 0;
};

// A touchable object whose touch trigger records the commands it receives.
struct MenuObject {
  // The listener captures this, so a MenuObject must stay where it is while its trigger can fire.
  // The game reaches the trigger through the object's extra under the touch-trigger key.
  MenuObject() {
    object = std::make_shared<terravox::engine::Object3D>();
    auto trigger = std::make_shared<terravox::TouchTrigger>();
    trigger->addEventListener("triggermenu",
                              [this](terravox::engine::Event& event) { commands.push_back(event.action); });
    object->extra[terravox::ObjectExtra::touchTrigger] = trigger;
  }
  std::shared_ptr<terravox::engine::Object3D> object;
  // The action of each triggermenu event, in order. An entry with no command sends an empty Value.
  std::vector<platform::Value> commands;
};

// A popupX of -1 hides the panel; a choice sets it back to that value. At 0 the panel shows, with
// its first entry at exactly (0, popupY).
TEST(HeadsUpDisplayTest, ThePanelShowsOnlyFromXZeroUpAndDrawsEachEntryShape) {
  HudRig rig;
  // One entry of each shape: a text line, a picture given by iconpath, a text button with a
  // command, and an icon button named by its tooltip. Each is found by its text, path or tooltip,
  // and the kind of widget drawn for it is checked.
  rig.state->popupItems = {
      MenuEntry{{"text", "A plain line"}},
      MenuEntry{{"iconpath", "icons/coins.png"}},
      MenuEntry{{"text", "Buy"}, {"command", "buy"}},
      MenuEntry{{"icon", "x"}, {"tooltip", "Take"}},
  };
  rig.state->popupX = -1;
  rig.state->popupY = 100;
  rig.driver.frames();
  EXPECT_FALSE(rig.driver.shows("A plain line"));
  EXPECT_FALSE(rig.driver.shows("Buy"));

  rig.state->popupX = 0;
  rig.driver.frames();
  const auto line = rig.driver.find("A plain line");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, "text");
  EXPECT_EQ(line->box.left, 0);
  EXPECT_EQ(line->box.top, 100);
  ASSERT_TRUE(rig.driver.find("icons/coins.png"));
  EXPECT_EQ(rig.driver.find("icons/coins.png")->kind, "image");
  EXPECT_EQ(rig.driver.find("icons/coins.png")->box.width, 50);
  EXPECT_EQ(rig.driver.find("Buy")->kind, "button");
  EXPECT_EQ(rig.driver.find("Take")->kind, "button");
}

TEST(HeadsUpDisplayTest, ChoosingAnEntrySendsItsCommandAndThatReleaseClosesThePanel) {
  struct Case {
    MenuEntry entry;
    std::string find;
    platform::Value command;
  };
  // The icon entry has no command, so its event carries an empty Value.
  const std::vector<Case> cases = {
      {MenuEntry{{"text", "Buy"}, {"command", "buy"}}, "Buy", platform::Value("buy")},
      {MenuEntry{{"icon", "x"}, {"tooltip", "Take"}}, "Take", platform::Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.find);
    HudRig rig;
    // target lives through the loop body, so its listener, which captures this, stays valid while
    // the rig clicks.
    MenuObject target;
    rig.state->menuobj = target.object;
    rig.state->popupItems = {c.entry};
    rig.state->popupX = 300;
    rig.state->popupY = 300;
    rig.driver.frames();
    rig.click(c.find);
    ASSERT_EQ(target.commands.size(), 1u);
    EXPECT_EQ(target.commands[0], c.command);
    EXPECT_EQ(rig.state->popupX, -1);
    rig.driver.frames();
    EXPECT_FALSE(rig.driver.shows(c.find));
  }
}

TEST(HeadsUpDisplayTest, AnEntryChosenOverItsOwnObjectOrOverOpenGroundSendsItsCommand) {
  struct Case {
    const char* name;
    MenuEntry entry;
    std::string find;
    platform::Value command;
    bool overObject;
  };
  const std::vector<Case> cases = {
      {"a text entry over its object", MenuEntry{{"text", "Porter Beer: 10.00"}, {"command", "beer"}},
       "Porter Beer: 10.00", platform::Value("beer"), true},
      {"the take icon over its object", MenuEntry{{"icon", "move_to_inbox"}, {"tooltip", "Take"}}, "Take",
       platform::Value(), true},
      {"a text entry over open ground", MenuEntry{{"text", "Porter Beer: 10.00"}, {"command", "beer"}},
       "Porter Beer: 10.00", platform::Value("beer"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudRig rig;
    // The camera is fitted to the 1440 x 900 view so that a tap on the view can pick the sign.
    terravox::Camera::init(rig.state->camera, 1440, 900);
    // A sign under the middle of the view whose tap opens its menu 40 pixels above the tap, as the shops' counters
    // and the takeable objects do.
    auto sign = std::make_shared<terravox::engine::Object3D>();
    sign->add(std::make_shared<terravox::engine::Mesh>(std::make_shared<terravox::engine::BoxGeometry>(2, 2, 1),
                                                       std::make_shared<terravox::engine::MeshBasicMaterial>()));
    // The 2 x 2 box stands 0.35 high and 3 in front. The over-object cases put the entry at (700,
    // 440), over the box; the open-ground case puts it at (40, 800), away from it.
    sign->position.set(0, 0.35, -3);
    rig.state->scene->add(sign);
    // World matrices are refreshed so that a pick made before any frame finds the sign where it
    // was set.
    rig.state->scene->updateMatrixWorld();
    terravox::BaseObject::setTouchTrigger(*sign);
    auto trigger = terravox::BaseObject::getTouchTrigger(*sign);
    std::vector<platform::Value> commands;
    trigger->addEventListener("triggermenu", [&](terravox::engine::Event& event) { commands.push_back(event.action); });
    int taps = 0;
    // This listener does what a sign's own tap does: it reopens the menu 40 pixels above the tap.
    // It also counts taps, which tells whether a click reached the view.
    trigger->addEventListener("trigger", [&](terravox::engine::Event& event) {
      ++taps;
      const auto tap = event.action.asObject<terravox::addons::WebPointerEvent>();
      rig.state->popupX = tap->clientX();
      rig.state->popupY = tap->clientY() - 40;
      rig.state->popupItems = {c.entry};
      rig.state->menuobj = sign;
    });

    rig.state->menuobj = sign;
    rig.state->popupItems = {c.entry};
    rig.state->popupX = c.overObject ? 700 : 40;
    rig.state->popupY = c.overObject ? 440 : 800;
    rig.driver.frames(2);
    const auto entry = rig.driver.find(c.find);
    ASSERT_TRUE(entry);
    // Both clicks land at the centre of the entry's box, in window pixels.
    const int x = static_cast<int>(entry->box.left + entry->box.width / 2);
    const int y = static_cast<int>(entry->box.top + entry->box.height / 2);
    rig.holdClick(x, y);
    EXPECT_EQ(commands, std::vector<platform::Value>{c.command});
    // Zero taps means the panel took both the press and the release and passed neither to the
    // view.
    EXPECT_EQ(taps, 0) << "the click reached the view";
    EXPECT_EQ(rig.state->popupX, -1);

    // Where the entry lay, a tap on the view does reach the sign (or, over open ground, nothing).
    rig.holdClick(x, y);
    EXPECT_EQ(taps, c.overObject ? 1 : 0);
  }
}

TEST(HeadsUpDisplayTest, FullScreenAndClosingItEachResizeTheMap) {
  HudRig rig;
  rig.showWorldMap();
  rig.driver.frames();
  struct Case {
    const char* control;
    double width;
    double height;
    const char* next;
  };
  // In place the picture stands at the window's height; full screen fits it to the window's width.
  for (const Case& c : {Case{"Full screen", 1440, 1440.0 * 650 / 700, "Close full screen"},
                        Case{"Close full screen", 900.0 * 700 / 650, 900, "Full screen"}}) {
    // Full screen: 1440 wide, so 1440 × 650 / 700 ≈ 1337.1 high. In place: 900 high, so 900 × 700
    // / 650 ≈ 969.2 wide. Each case names the control shown next, so the two cases must run in
    // this order.
    SCOPED_TRACE(c.control);
    rig.click(c.control);
    const auto map = rig.driver.find("assets/maps/world.jpg");
    ASSERT_TRUE(map);
    EXPECT_NEAR(map->box.width, c.width, 0.5);
    EXPECT_NEAR(map->box.height, c.height, 0.5);
    EXPECT_TRUE(rig.driver.shows(c.next));
  }
  // Maps::maplist is global; resetting it keeps this map out of later tests.
  terravox::Maps::reset();
}

TEST(HeadsUpDisplayTest, GoldIsRoundedHalfAwayFromZero) {
  // 2.5 → 3 and 0.5 → 1 tell rounding half away from zero apart from rounding half to even, which
  // would give 2 and 0. 99.49 → 99 checks that only a half rounds up.
  const std::vector<std::pair<double, std::string>> cases = {{12.5, "13"}, {99.49, "99"}, {0.5, "1"}, {2.5, "3"}};
  HudRig rig;
  for (const auto& [gold, shown] : cases) {
    SCOPED_TRACE(gold);
    rig.state->gold = gold;
    rig.driver.frames();
    EXPECT_TRUE(rig.driver.shows(shown));
  }
}

// The top bar's widest states: connected with its online buttons, every button the story can add, a long gold
// number, and all of them at once.
void onlineBar(StateKelvara3D& state) {
  // Online state 3 with a player name is the connected state, in which the online-controls test
  // finds Whos On and Wave.
  state.showOnlineButtons = true;
  StateKelvara3D::onlineState = 3;
  StateKelvara3D::playerName = "Rolf";
}
void everyButton(StateKelvara3D& state) {
  // donequest shows the horse button, which the no-health test also relies on.
  state.donequest = true;
  state.whistle = true;
  state.showResurrection = true;
  state.restart = true;
  state.showNod = true;
}
void richBar(StateKelvara3D& state) {
  // A fifteen-digit figure, the widest gold text of these cases.
  state.gold = 123456789012345.0;
}
// All three widenings at once, the widest bar the tests build.
void widestBar(StateKelvara3D& state) {
  onlineBar(state);
  everyButton(state);
  richBar(state);
}

TEST(HeadsUpDisplayTest, TheTopBarGrowsSoThatExitGameAndInfoStayOnScreenInItsWidestStates) {
  struct Case {
    const char* name;
    std::function<void(StateKelvara3D&)> set;
  };
  const std::vector<Case> cases{
      {"online", onlineBar},
      {"horse, whistle, nod, resurrection and restart", everyButton},
      {"a long gold number", richBar},
      {"all at once", widestBar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudRig rig;
    c.set(*rig.state);
    // The layer fits itself to what it held the frame before.
    rig.driver.frames(3);
    ASSERT_TRUE(rig.driver.shows("Settings"));
    for (const char* control : {"Exit game", "Info", "Settings", "Show a map"}) {
      const auto record = rig.driver.find(control);
      ASSERT_TRUE(record) << control;
      EXPECT_GE(record->box.left, 0) << control;
      EXPECT_LE(record->box.left + record->box.width, 1440) << control;
    }
    // Left to right as the bar lists them: the last button ends the bar at the window's right edge.
    EXPECT_LT(rig.driver.find("Info")->box.left, rig.driver.find("Exit game")->box.left);
    // Exit game must end within 20 pixels of the 1440-pixel edge, which allows for the bar's
    // padding.
    EXPECT_NEAR(rig.driver.find("Exit game")->box.left + rig.driver.find("Exit game")->box.width, 1440, 20);
  }
}

// In smaller windows the top bar wraps into rows beside the attack button and the inventory row: nothing the
// display shows lies over anything else, and all of it, "Exit game" and "Info" at the top right first, stays inside.
TEST(HeadsUpDisplayTest, InSmallerWindowsNoTwoControlsOverlapAndExitAndInfoStayAtTheTopRight) {
  struct Size {
    double width;
    double height;
  };
  struct Case {
    const char* name;
    std::function<void(StateKelvara3D&)> set;
  };
  // Three inventory things with no menu entries and a callback that does nothing; they only widen
  // the inventory row.
  const auto carrying = [](StateKelvara3D& state) {
    for (const char* name : {"sword", "torch", "book"}) {
      state.addInventory(name,
                         std::make_shared<InventoryButton>("icons/coins.png", std::vector<InventoryButton::Entry>{},
                                                           [](const std::string&) {}),
                         1);
    }
  };
  const std::vector<Case> cases{{"plain", [](StateKelvara3D&) {}},
                                {"widest", widestBar},
                                {"widest, carrying three things", [&](StateKelvara3D& state) {
                                   widestBar(state);
                                   carrying(state);
                                 }}};
  // Three window sizes, each run with all three cases: nine rigs in all.
  for (const Size size : {Size{800, 600}, Size{1024, 768}, Size{1440, 900}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + " x " +
                   std::to_string(static_cast<int>(size.height)) + ", " + c.name);
      HudRig rig(size.width, size.height);
      // The fist icon makes the attack button show as Punch, which the check below needs.
      rig.state->weaponIcon = "icons/fist.png";
      c.set(*rig.state);
      rig.driver.frames(3);
      ASSERT_TRUE(rig.driver.shows("Punch"));
      std::vector<platform::ui::WidgetRecord> shown;
      for (const auto& record : rig.driver.shell.widgets()) {
        // The view covers the whole window, so it is left out of the overlap check.
        if (record.kind != "view") shown.push_back(record);
      }
      for (size_t i = 0; i < shown.size(); ++i) {
        const platform::Rect& a = shown[i].box;
        const std::string name = shown[i].label.empty() ? shown[i].tooltip : shown[i].label;
        EXPECT_GE(a.left, 0) << name;
        EXPECT_GE(a.top, 0) << name;
        EXPECT_LE(a.left + a.width, size.width) << name;
        EXPECT_LE(a.top + a.height, size.height) << name;
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const platform::Rect& b = shown[j].box;
          // Two boxes are apart when one ends at or before the other begins on either axis, with
          // half a pixel of slack. Boxes that only touch count as apart.
          const bool apart = a.left + a.width <= b.left + 0.5 || b.left + b.width <= a.left + 0.5 ||
                             a.top + a.height <= b.top + 0.5 || b.top + b.height <= a.top + 0.5;
          EXPECT_TRUE(apart) << name << " lies over " << (shown[j].label.empty() ? shown[j].tooltip : shown[j].label);
        }
      }
      const auto exit = rig.driver.find("Exit game");
      const auto info = rig.driver.find("Info");
      ASSERT_TRUE(exit && info);
      // Exit game ends within 20 pixels of the right edge and starts in the top 60 pixels, with
      // Info on the same row to its left.
      EXPECT_NEAR(exit->box.left + exit->box.width, size.width, 20);
      EXPECT_LT(exit->box.top, 60);
      EXPECT_EQ(info->box.top, exit->box.top);
      EXPECT_LT(info->box.left, exit->box.left);
    }
  }
}

// The top bar's layer sizes itself to what it holds; ImGui fits such a window to what it held the frame before,
// which on the first frame after the loading picture is nothing (or a status line). The first frame the game shows
// after loading already holds the whole bar: every control of it lies within what its layer draws.
TEST(HeadsUpDisplayTest, TheFirstFrameAfterLoadingDrawsTheWholeTopBar) {
  struct Case {
    const char* name;
    double width;
    double height;
    std::string status;
  };
  const std::vector<Case> cases{{"one row", 1440, 900, ""},
                                {"one row under a status line while loading", 1440, 900, "Connecting..."},
                                {"wrapped into rows", 500, 400, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HudRig rig(c.width, c.height);
    // The loading picture, for as many frames as the world takes to start.
    rig.state->loaded = false;
    rig.state->statusText = c.status;
    rig.driver.frames(5);
    ASSERT_TRUE(rig.driver.shows("Loading"));
    rig.state->loaded = true;
    rig.driver.frames();
    ASSERT_FALSE(rig.driver.shows("Loading"));
    // FindWindowByName searches the current ImGui context, so the shell's context is made current
    // first. "##right" is the name of the bar's layer.
    ImGui::SetCurrentContext(rig.driver.shell.imguiContext());
    const ImGuiWindow* layer = ImGui::FindWindowByName("##right");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->WasActive && !layer->Hidden) << "the bar's layer is not drawn";
    // What the layer draws, with the border pixel ImGui keeps out of a window's contents.
    ImRect drawn = layer->InnerClipRect;
    drawn.Expand(1);
    // The controls the bar holds in its plain state, each found by its label, text, path or
    // tooltip.
    for (const char* control : {"Linear progress indicator", "100", "icons/coins.png", "Connect to a game",
                                "Show a map", "Settings", "Info", "Exit game"}) {
      SCOPED_TRACE(control);
      const auto record = rig.driver.find(control);
      ASSERT_TRUE(record);
      EXPECT_GE(record->box.left, drawn.Min.x);
      EXPECT_GE(record->box.top, drawn.Min.y);
      EXPECT_LE(record->box.left + record->box.width, drawn.Max.x);
      EXPECT_LE(record->box.top + record->box.height, drawn.Max.y);
    }
    // When a status line is set, it too must end inside the layer.
    if (!c.status.empty()) {
      const auto status = rig.driver.find(c.status);
      ASSERT_TRUE(status);
      EXPECT_LE(status->box.top + status->box.height, drawn.Max.y);
    }
  }
}

TEST(HeadsUpDisplayTest, NoHealthHidesTheInventoryRowAndTheHorseButNotTheBar) {
  HudRig rig;
  rig.state->addInventory("sword",
                          std::make_shared<InventoryButton>("icons/fist.png", std::vector<InventoryButton::Entry>{},
                                                            [](const std::string&) {}),
                          5);
  rig.state->donequest = true;
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shows("icons/fist.png"));
  EXPECT_TRUE(rig.driver.shows("Call horse"));
  // With health at 0, the inventory picture and Call horse are gone on the next frame, while the
  // bar's progress indicator stays.
  rig.state->health = 0;
  rig.driver.frames();
  EXPECT_FALSE(rig.driver.shows("icons/fist.png"));
  EXPECT_FALSE(rig.driver.shows("Call horse"));
  EXPECT_TRUE(rig.driver.shows("Linear progress indicator"));
}

TEST(HeadsUpDisplayTest, TheInventoryRowDrawsItsElementsFrom290AndRunsTheChosenEntry) {
  HudRig rig;
  std::vector<std::string> chosen;
  auto torch = std::make_shared<InventoryButton>(
      "icons/coins.png",
      std::vector<InventoryButton::Entry>{{"Read", "read", "pan_tool"}, {"Drop", "drop", "download"}},
      [&](const std::string& value) { chosen.push_back(value); });
  auto sword = std::make_shared<InventoryButton>("icons/fist.png", std::vector<InventoryButton::Entry>{},
                                                 [](const std::string&) {});
  rig.state->addInventory("torch", torch, 1);
  rig.state->addInventory("sword", sword, 2);
  // The torch is added twice. The checks find the first coins picture at x 290, 60 high, then a
  // count "2" to its right, then the sword's picture beyond the count.
  rig.state->addInventory("torch", torch, 1);
  rig.driver.frames();
  const auto first = rig.driver.find("icons/coins.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->box.left, 290);
  EXPECT_EQ(first->box.height, 60);
  const auto count = rig.driver.find("2");
  ASSERT_TRUE(count);
  EXPECT_GT(count->box.left, first->box.left);
  EXPECT_GT(rig.driver.find("icons/fist.png")->box.left, count->box.left);

  // Clicking the picture opens its entries, each 48 high. Choosing Drop calls the callback with
  // "drop", the entry's second field.
  rig.click("icons/coins.png");
  const auto entry = rig.driver.find("Drop");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->box.height, 48);
  rig.click("Drop");
  EXPECT_EQ(chosen, (std::vector<std::string>{"drop"}));
}

TEST(HeadsUpDisplayTest, TheAttackButtonNamesTheWeaponAndHidesWithTheMap) {
  HudRig rig;
  rig.state->weaponIcon = "icons/fist.png";
  rig.driver.frames();
  ASSERT_TRUE(rig.driver.find("Punch"));
  // The button starts at x 200 and is 60 high. It reads Punch for the fist icon and Slash for the
  // coins icon, and it hides while the map shows.
  EXPECT_EQ(rig.driver.find("Punch")->box.left, 200);
  EXPECT_EQ(rig.driver.find("Punch")->box.height, 60);
  rig.state->weaponIcon = "icons/coins.png";
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shows("Slash"));
  rig.state->showMap = true;
  rig.driver.frames();
  EXPECT_FALSE(rig.driver.shows("Slash"));
}

TEST(HeadsUpDisplayTest, TheOnlineControlsFollowTheOnlineState) {
  HudRig rig;
  rig.state->showOnlineButtons = true;
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shows("Connect to a game"));
  // State 2 shows neither the connect button nor Whos On; only state 3 with a name shows the
  // connected controls.
  StateKelvara3D::onlineState = 2;
  rig.driver.frames();
  EXPECT_FALSE(rig.driver.shows("Connect to a game"));
  EXPECT_FALSE(rig.driver.shows("Whos On"));

  StateKelvara3D::onlineState = 3;
  StateKelvara3D::playerName = "Rolf";
  rig.state->numPlayers = 1;
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shows("Whos On"));
  EXPECT_TRUE(rig.driver.shows("You are: "));
  EXPECT_TRUE(rig.driver.shows("People on:1"));
  // numPlayers alone gives only the count line; the "Players on:" heading appears once whoList
  // holds a name.
  EXPECT_FALSE(rig.driver.shows("Players on:"));
  rig.state->whoList = {"Ann"};
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shows("Players on:"));
  EXPECT_TRUE(rig.driver.shows("Ann"));

  // Wave sets the static playerAction, and Whos On sets "who" in You's static actions map.
  rig.click("Wave");
  EXPECT_EQ(StateKelvara3D::playerAction, "wave");
  rig.click("Whos On");
  EXPECT_TRUE(terravox::You::actions["who"]);
}

TEST(HeadsUpDisplayTest, SettingsOkSavesAndMutesInOrderAndCancelChangesNothing) {
  HudRig rig;
  std::vector<std::string> calls;
  // The saves and the apply call are recorded in one list, so the order of saving and muting can
  // be checked.
  rig.state->persistenceSetHook = [&](const std::string& key, const platform::Value& value) {
    calls.push_back("set " + key + " " + value.toString());
  };
  bool soundMuted = false;
  // soundMuted follows the apply hook, so a dialog opened again reads its state back from it.
  rig.state->audioHooks.soundMuted = [&] { return soundMuted; };
  rig.state->audioHooks.musicMuted = [] { return false; };
  // Every service takes the choices from one call, the one a resume makes.
  rig.state->audioHooks.apply = [&] {
    soundMuted = StateKelvara3D::muteSetting;
    calls.push_back(std::string("apply sound ") + (StateKelvara3D::muteSetting ? "mute" : "on") + ", music " +
                    (StateKelvara3D::musicMuteSetting ? "mute" : "on"));
  };

  // Cancel: nothing saved or muted, and the keys steer the game again.
  rig.click("Settings");
  EXPECT_TRUE(rig.suspended());
  rig.click("Sound On");
  rig.click("Cancel");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(rig.state->dialogOpen());
  EXPECT_FALSE(rig.suspended());

  rig.click("Settings");
  ASSERT_TRUE(rig.driver.find("Sound On"));
  rig.click("Sound On");
  rig.click("Ok");
  // Ok saves mute, then musicmute, then applies both in one call: sound toggled off, music left
  // on.
  EXPECT_EQ(calls, (std::vector<std::string>{"set mute true", "set musicmute false", "apply sound mute, music on"}));
  EXPECT_FALSE(rig.suspended());
  rig.click("Settings");
  ASSERT_TRUE(rig.driver.find("Sound On"));
  // The reopened dialog shows the saved choices: Sound On's tooltip reads off, and Music On's
  // reads on.
  EXPECT_EQ(rig.driver.find("Sound On")->tooltip, "off");
  EXPECT_EQ(rig.driver.find("Music On")->tooltip, "on");
  rig.click("Cancel");
  // muteSetting is static; clearing it keeps the mute out of later tests.
  StateKelvara3D::muteSetting = false;
}

TEST(HeadsUpDisplayTest, ResetGameClearsTheSavedGameAndShowsTheSplash) {
  HudRig rig;
  int resets = 0;
  // The hook returns a ready future, so draining the loop runs whatever waits on it. Two frames
  // then show the splash page's begin label.
  rig.state->persistenceResetHook = [&] {
    ++resets;
    return platform::makeReadyFuture();
  };
  rig.click("Settings");
  rig.click("Reset Game");
  rig.click("Ok");
  rig.world->world.loop.runUntilIdle();
  rig.driver.frames(2);
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(rig.driver.shows(Kelvara3DSplashPage::beginLabel));
}

TEST(HeadsUpDisplayTest, ThePromptAnswersItsTextOrNothing) {
  enum class Close { ok, cancel, outside };
  // Ok answers the field's text, here its default "100.0". Cancel and a click outside at (5, 5)
  // both answer nullopt. Every way closes the dialog.
  const std::vector<std::pair<Close, std::optional<std::string>>> cases = {
      {Close::ok, "100.0"}, {Close::cancel, std::nullopt}, {Close::outside, std::nullopt}};
  for (const auto& [how, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(how));
    HudRig rig;
    auto answer = rig.state->promptDialog("Deposit", "How much?", "100.0");
    rig.driver.frames();
    ASSERT_TRUE(rig.driver.shows("Deposit"));
    if (how == Close::ok) rig.click("Ok");
    if (how == Close::cancel) rig.click("Cancel");
    if (how == Close::outside) {
      // Two frames first, so the dialog is in its final place before the click outside it.
      rig.driver.frames(2);
      rig.driver.clickAt(5, 5);
    }
    rig.world->world.loop.runUntilIdle();
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(answer.get(), expected);
    EXPECT_FALSE(rig.state->dialogOpen());
  }
}

TEST(HeadsUpDisplayTest, SpeakQueuesOnlyANonEmptyLineAndSuspendsTheKeysMeanwhile) {
  HudRig rig;
  terravox::You::msg.clear();
  // msg returns a future and suspends the keys while the line is written.
  auto first = rig.state->msg();
  rig.driver.frames();
  EXPECT_TRUE(rig.suspended());
  // Sending an empty line completes the future but queues nothing in You::msg.
  rig.click("Send");
  rig.world->world.loop.runUntilIdle();
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(terravox::You::msg.empty());
  EXPECT_FALSE(rig.suspended());

  auto second = rig.state->msg();
  // Two frames before typing, so the text field is in place to take the keys.
  rig.driver.frames(2);
  rig.driver.type("hello");
  rig.click("Send");
  rig.world->world.loop.runUntilIdle();
  EXPECT_EQ(terravox::You::msg, (std::vector<std::string>{"hello"}));
  EXPECT_FALSE(rig.suspended());
}

TEST(HeadsUpDisplayTest, PrayerAtTheChapelRaisesTheDeadAfterFiveSeconds) {
  HudRig rig;
  std::vector<std::string> sounds;
  rig.state->playSoundHook = [&](const std::string& path, double) { sounds.push_back(path); };
  rig.state->toastQueue = &rig.driver.shell.toasts();
  rig.state->showResurrection = true;
  rig.state->health = 0;
  // Dead, with no weapon and the resurrection button shown: the state the prayer must undo.
  rig.state->weaponIcon = "";

  // One unit east of (374.846, 272.103) is too far: no toast comes, and six seconds later the
  // player is still dead.
  rig.placePlayer(374.846 + 1, 272.103);
  rig.state->resurrection();
  rig.driver.frames();
  EXPECT_TRUE(rig.driver.shell.toasts().texts().empty());
  rig.world->world.advance(6000);
  EXPECT_TRUE(rig.state->showResurrection);
  EXPECT_EQ(rig.state->health, 0);

  // At 0.6 on each axis, about 0.85 away, the prayer starts. The toast comes at once; the god
  // sound, health 1, the fist and the hidden button come at exactly 5000 ms, not at 4999.
  rig.placePlayer(374.846 + 0.6, 272.103 + 0.6);
  rig.state->resurrection();
  EXPECT_EQ(rig.driver.shell.toasts().texts(), (std::vector<std::string>{"You pray to the almighty..."}));
  rig.world->world.advance(4999);
  EXPECT_TRUE(sounds.empty());
  rig.world->world.advance(1);
  EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/god.mp3"}));
  EXPECT_EQ(rig.state->health, 1);
  EXPECT_EQ(rig.state->weaponIcon, "icons/fist.png");
  EXPECT_FALSE(rig.state->showResurrection);
  rig.driver.frames();
  EXPECT_FALSE(rig.driver.shows("Resurrection"));
}

TEST(HeadsUpDisplayTest, ThePrayersHaloSinksFromFiveToAFifthOverEightSecondsAndHidesTenSecondsAfterTheRise) {
  HudRig rig;
  rig.state->playSoundHook = [](const std::string&, double) {};
  rig.placePlayer(374.846, 272.103);
  const size_t before = rig.state->scene->children().size();
  rig.state->resurrection();
  // The loop is drained until the scene gains a child, within 60 s of real time, yielding whenever
  // the loop had nothing to run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (rig.state->scene->children().size() == before && std::chrono::steady_clock::now() < deadline) {
    if (rig.world->world.loop.runUntilIdle() == 0) std::this_thread::yield();
  }
  ASSERT_EQ(rig.state->scene->children().size(), before + 1);
  // The newest child is the halo: 20 parts, at height 5, scaled to 0.1 along x and z.
  const auto halo = rig.state->scene->children().back();
  EXPECT_EQ(halo->children().size(), 20u);
  EXPECT_NEAR(halo->position.y, 5, 1e-9);
  EXPECT_EQ(halo->scale.x, 0.1);
  EXPECT_EQ(halo->scale.z, 0.1);
  // 200 steps of 40 ms make the 8 seconds of the sink, each followed by a Space update, and bring
  // the halo from 5 down to 0.2, a fifth.
  for (int step = 0; step < 8000 / 40; ++step) {
    rig.world->world.advance(40);
    terravox::Space::update();
  }
  EXPECT_NEAR(halo->position.y, 0.2, 1e-6);
  // 8000 + 7000 = 15000 ms after the halo appeared, that is ten seconds after the rise at 5000 ms,
  // it hides. It stays a child of the scene.
  rig.world->world.advance(6999);
  EXPECT_TRUE(halo->visible);
  rig.world->world.advance(1);
  EXPECT_FALSE(halo->visible);
  EXPECT_EQ(halo->parent(), rig.state->scene.get());
}

TEST(HeadsUpDisplayTest, TheTourStartsAfterTheNextFrameAndSpotlightsTheMapTheConnectButtonAndTheKeyHelp) {
  struct Case {
    int onlineState;
    std::vector<std::string> tips;
  };
  // Offline (state 0) the tour has three tips, the second on the connect button; connected (state
  // 3) it leaves that tip out.
  const std::vector<Case> cases = {
      {0, {"Display map of where you are", "Play online", "\u2190  \u2192 Key to slide left & right"}},
      {3, {"Display map of where you are", "\u2190  \u2192 Key to slide left & right"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onlineState);
    HudRig rig;
    StateKelvara3D::onlineState = c.onlineState;
    rig.driver.frames();
    // The tour does not show on the frame after the call, only on the second.
    rig.state->startGuidedTour();
    rig.driver.frames();
    EXPECT_FALSE(rig.state->guidanceController->isShowing());
    rig.driver.frames();
    ASSERT_TRUE(rig.state->guidanceController->isShowing());
    std::vector<std::string> tips;
    // At most five steps, ending once the tour stops showing. Each tip is cut at its first
    // newline, and a click at (700, 700) moves the tour on.
    for (int step = 0; step < 5 && rig.state->guidanceController->isShowing(); ++step) {
      rig.driver.frames();
      std::optional<platform::ui::WidgetRecord> tip;
      std::optional<platform::ui::WidgetRecord> spot;
      for (const auto& record : rig.driver.shell.widgets()) {
        if (record.kind == "tourtip") tip = record;
        if (record.kind == "tourspot") spot = record;
      }
      ASSERT_TRUE(tip);
      ASSERT_TRUE(spot);
      EXPECT_LE(tip->box.width, 250);
      tips.push_back(tip->label.substr(0, tip->label.find('\n')));
      // The first spot must span the map button from its left edge to its right edge.
      if (step == 0) {
        const auto map = rig.driver.find("Show a map");
        ASSERT_TRUE(map);
        EXPECT_LE(spot->box.left, map->box.left);
        EXPECT_GE(spot->box.left + spot->box.width, map->box.left + map->box.width);
      }
      rig.driver.clickAt(700, 700);
    }
    EXPECT_EQ(tips, c.tips);
    EXPECT_FALSE(rig.state->guidanceController->isShowing());
  }
}

TEST(HeadsUpDisplayTest, InfoClosesWithOkOrATapOutside) {
  HudRig rig;
  rig.click("Info");
  EXPECT_TRUE(rig.state->dialogOpen());
  EXPECT_TRUE(rig.driver.shows("Help the Knights Hospitaller stave off the coming invasion"));
  rig.click("Ok");
  EXPECT_FALSE(rig.state->dialogOpen());
  rig.click("Info");
  ASSERT_TRUE(rig.state->dialogOpen());
  rig.driver.frames(2);
  // Two frames first, so the dialog is in its place; then a click near the bottom-left corner,
  // outside it, closes it.
  rig.driver.clickAt(5, 890);
  EXPECT_FALSE(rig.state->dialogOpen());
}

TEST(HeadsUpDisplayTest, NodTellsTheJobKnightAndDismountLeavesTheHorse) {
  HudRig rig;
  rig.placePlayer(100, 100);
  rig.state->jobknight = std::make_shared<terravox::engine::Group>();
  auto trigger = std::make_shared<terravox::CustomTrigger>();
  std::vector<platform::Value> nods;
  trigger->addEventListener("nodtrigger", [&](terravox::engine::Event& event) { nods.push_back(event.action); });
  rig.state->jobknight->extra[terravox::ObjectExtra::customTrigger] = trigger;
  // nod sends one nodtrigger, with the action true, to the job knight's custom trigger.
  rig.state->nod();
  EXPECT_EQ(nods, (std::vector<platform::Value>{true}));

  std::vector<std::pair<std::string, double>> sounds;
  rig.state->playSoundHook = [&](const std::string& path, double volume) { sounds.emplace_back(path, volume); };
  auto hoofBeats = std::make_shared<StoppablePlayer>();
  rig.state->horseridingclop = hoofBeats;
  rig.world->world.advance(1000);
  rig.state->riding = true;
  // Riding, with the camera offset at 0.55 and the turn at 90 degrees; the dismount must bring the
  // offset to 0.35 and move the player along x.
  terravox::Camera::cameraoffset = 0.55;
  terravox::Camera::setTurn(90);
  const auto start = terravox::You::getWorldPos();
  rig.state->dismount();
  // At once: no longer riding, speed back to default, hoof beats stopped once. The horse sound, at
  // volume 0.5, comes only at 1000 ms.
  EXPECT_FALSE(rig.state->riding);
  EXPECT_EQ(terravox::You::speed, rig.state->defaultspeed);
  EXPECT_EQ(hoofBeats->stops, 1);
  rig.world->world.advance(999);
  EXPECT_TRUE(sounds.empty());
  rig.world->world.advance(1);
  EXPECT_EQ(sounds, (std::vector<std::pair<std::string, double>>{{"sounds/horse.mp3", 0.5}}));
  EXPECT_EQ(terravox::Camera::cameraoffset, 0.35);
  // 30 steps of 40 ms, 1.2 s in all, carry the player 0.52 along x and nothing along y, with the
  // camera 0.35 high.
  for (int i = 0; i < 30; ++i) {
    rig.world->world.advance(40);
    terravox::Space::update();
  }
  const auto end = terravox::You::getWorldPos();
  EXPECT_NEAR(end.x - start.x, 0.52, 1e-6);
  EXPECT_NEAR(end.y - start.y, 0, 1e-6);
  EXPECT_NEAR(rig.state->camera->position.y, 0.35, 1e-6);
}

TEST(HeadsUpDisplayTest, AMissingPictureDrawsAnEmptyBoxAndIsReportedOnce) {
  HudRig rig;
  platform::Console::Capture console;
  rig.state->weaponIcon = "icons/no-such-picture.png";
  rig.driver.frames(3);
  const auto button = rig.driver.find("Slash");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->box.height, 60);
  int lines = 0;
  // Over three frames the missing file is named on exactly one console line, while the button
  // keeps its 60-pixel height.
  for (const std::string& line : console.lines()) lines += line.find("icons/no-such-picture.png") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(HeadsUpDisplayTest, TheMarkerFollowsThePlayerAndKeepsItsPlaceWhereNoMapHoldsHim) {
  HudRig rig;
  const auto world = rig.showWorldMap();
  EXPECT_NEAR(rig.state->mapMarkerX, 0.5, 1e-9);
  EXPECT_NEAR(rig.state->mapMarkerY, 0.5, 1e-9);
  EXPECT_EQ(rig.state->mapfile, "assets/maps/world.jpg");
  EXPECT_EQ(rig.state->mapwidth, 700);
  EXPECT_EQ(rig.state->mapheight, 650);
  terravox::Camera::setTurn(0);
  rig.driver.frames();
  const auto marker = rig.driver.find("assets/maps/marker.png");
  ASSERT_TRUE(marker);
  // In place the map is 900 high, so it is 700 × 900 / 650 ≈ 969.2 wide. The 50-pixel marker
  // centred on its middle starts at 0.5 × 969.2 − 25 ≈ 459.6 left and 0.5 × 900 − 25 = 425 top.
  EXPECT_NEAR(marker->box.left, 0.5 * 700 * 900 / 650 - 25, 0.01);
  EXPECT_NEAR(marker->box.top, 0.5 * 900 - 25, 0.01);

  rig.placePlayer(20, 20);
  // With the map's width at 0, no map in the list holds the player at (20, 20), so the marker and
  // the map file keep their last values.
  world->width = 0;
  rig.state->updateMapMarker();
  EXPECT_NEAR(rig.state->mapMarkerX, 0.5, 1e-9);
  EXPECT_EQ(rig.state->mapfile, "assets/maps/world.jpg");
  terravox::Maps::reset();
}

}  // namespace
}  // namespace kelvara3d
