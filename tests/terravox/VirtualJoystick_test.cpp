/*
 * Checks the keyboard's key naming, the path from an input adapter's key events into the joystick,
 * walking and looking through `VirtualJoystick`, and the virtual stick's directions. The keyboard
 * tests feed key changes through `onKeyChange` and then query `pressed` with a name. The `Walking`
 * fixture first sets the static camera, terrain and speed state, so `update` and the touch calls
 * can move the camera over a known ground. The tests then read the result back from the camera and
 * `Camera`'s statics.
 */
#include "terravox/VirtualJoystick.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "TerrainTestSupport.h"
#include "platform/Console.h"
#include "support/GameWorld.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/addons/extra/DomLikeListenableState.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"

namespace terravox {
namespace {

// Wraps a raw SDL key code in the platform's `LogicalKey`, which is what `onKeyChange` takes.
platform::LogicalKey key(int32_t id) { return platform::LogicalKey{id}; }

// "D+up" holds only because both d and up are down, and "D+right" fails until right is pressed
// too. "u" and "p" stay false while up is held, so a name is matched whole and not letter by
// letter. An empty query and one with an empty part after "+" both read as not pressed.
TEST(Keyboard, NamesKeysByAliasOrCharacterInEitherCase) {
  Keyboard keyboard;
  keyboard.onKeyChange(key(SDLK_w), "keydown");
  keyboard.onKeyChange(key(SDLK_UP), "keydown");
  keyboard.onKeyChange(key(SDLK_d), "keydown");
  struct Case {
    const char* keys;
    bool pressed;
  };
  const Case cases[] = {
      {"w", true}, {"W", true}, {"up", true}, {"u", false}, {"p", false}, {"D+right", false}, {"D+up", true},
      {"", false}, {"w+", false}, {"escape", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(keyboard.pressed(c.keys), c.pressed);
  }
  keyboard.onKeyChange(key(SDLK_RIGHT), "keydown");
  EXPECT_TRUE(keyboard.pressed("D+right"));
  keyboard.onKeyChange(key(SDLK_d), "keyup");
  EXPECT_FALSE(keyboard.pressed("D+right"));
  // `at` would throw for a key with no entry, so this also shows that a released key keeps its
  // entry, now false, rather than being erased.
  EXPECT_FALSE(keyboard.keystates.at(SDLK_d));
}

// The key reaches the keyboard only through the listeners registered here, one per event name.
// Each lambda captures its own name, so a keydown payload is reported as "keydown" and a keyup
// payload as "keyup". `std::get` throws if the payload holds some other alternative.
TEST(Keyboard, HearsTheKeyEventsOfTheInputAdapter) {
  addons::DomLikeListenableState adapter;
  VirtualJoystick joystick;
  for (const char* name : {"keydown", "keyup"}) {
    adapter.addEventListener(name, [&joystick, name](const addons::DomLikePayload& payload) {
      joystick.keyboard.onKeyChange(std::get<platform::LogicalKey>(payload), name);
    });
  }
  adapter.emit("keydown", key(SDLK_a));
  EXPECT_TRUE(joystick.keyboard.pressed("A"));
  adapter.emit("keyup", key(SDLK_a));
  // Released under the upper-case query and checked under the lower-case one, so case does not
  // matter in either direction.
  EXPECT_FALSE(joystick.keyboard.pressed("a"));
}

// The constructor rebuilds static `Camera`, `Space` and `You` state before every test, so no test
// inherits another's position, turn or speeds.
class Walking : public ::testing::Test {
 protected:
  Walking() {
    camera = std::make_shared<engine::PerspectiveCamera>(60, 1, 0.04, 4000);
    Camera::init(camera, 1000, 1000);
    auto terrain = std::make_shared<engine::Group>();
    // As the tests' numbers show, the ground is 2 high from x 0 eastward and 1 high west of it,
    // and the eye stands 0.35 above it.
    terrain->add(terravox_test::flatPiece("surface_hill", 1, -100, 0, -100, 100));
    terrain->add(terravox_test::flatPiece("surface_square", 2, 0, 100, -100, 100));
    // Updates the pieces' world transforms before `Space::init` is given the terrain.
    terrain->updateMatrixWorld(true);
    Space::init(terrain, std::make_shared<engine::Scene>());
    // Starts the eye at x 0.5 on the higher piece, at height 2.35, which is ground 2 plus 0.35.
    camera->position.set(0.5, 2.35, 0);
    // A turn of 90 heads the player east, along scene +x, as the walking tests rely on.
    Camera::setTurn(90);
    // Speed 10 times factor 0.5 is 5 units a second, so one 0.04 s frame moves 0.2.
    You::speed = 10;
    You::speedfactor = 0.5;
  }

  // Sends only keydown, so a key stays held for the rest of the test.
  void hold(int32_t id) { joystick.keyboard.onKeyChange(key(id), "keydown"); }

  terravox_test::GameWorld world;
  std::shared_ptr<engine::PerspectiveCamera> camera;
  VirtualJoystick joystick;
};

// W and S held together cancel, so x and z end where they began and the height stays on the ground
// of 2.
TEST_F(Walking, ForwardAndBackInOneFrameEndWhereTheyBeganOnTheGround) {
  hold(SDLK_w);
  hold(SDLK_s);
  joystick.update(0.04);
  EXPECT_NEAR(camera->position.x, 0.5, 1e-12);
  EXPECT_NEAR(camera->position.z, 0, 1e-12);
  EXPECT_DOUBLE_EQ(camera->position.y, 2 + 0.35);
}

TEST_F(Walking, KeysStepOntoTheGroundBelowTheNewPlace) {
  hold(SDLK_s);
  joystick.update(0.04);
  // Heading east, so back is west, off the square onto the hill: 10 x 0.5 x 0.04 = 0.2.
  EXPECT_NEAR(camera->position.x, 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(camera->position.y, 2.35);
  // A 0.2 s frame is capped to 0.05 s, so the move is 5 × 0.05 = 0.25 rather than 1.0. That takes
  // x from 0.3 to 0.05, still on the higher ground.
  joystick.update(0.2);
  EXPECT_NEAR(camera->position.x, 0.05, 1e-12);
  // The next 0.2 step, from 0.05 to -0.15, crosses x 0 onto the lower ground, so the height drops
  // to 1 + 0.35.
  joystick.update(0.04);
  EXPECT_NEAR(camera->position.x, -0.15, 1e-12);
  EXPECT_DOUBLE_EQ(camera->position.y, 1.35);
}

// Asks for a 0.2 s frame. Exactly one console line reports the cap, and the sideways move uses the
// capped 0.05 s.
TEST_F(Walking, ALongFrameIsCappedAndPrinted) {
  platform::Console::Capture capture;
  hold(SDLK_RIGHT);
  joystick.update(0.2);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"capped frametime"});
  // Right of a player heading east is south: scene +z.
  EXPECT_NEAR(camera->position.z, 10 * 0.5 * 0.05, 1e-12);
}

// `immobile` stops the walk and `immobileturn` stops the drag, so neither the position, the turn
// nor the pitch changes.
TEST_F(Walking, BlockedPlayersNeitherWalkNorLook) {
  hold(SDLK_w);
  You::immobile = true;
  You::immobileturn = true;
  joystick.update(0.04);
  joystick.onTouchDown(500, 500);
  joystick.onTouch(530, 500, 0.04, 1000, 1000);
  joystick.onTouch(530, 400, 0.04, 1000, 1000);
  EXPECT_EQ(camera->position.x, 0.5);
  EXPECT_EQ(Camera::turn, 90);
  EXPECT_EQ(Camera::pitch, 0);
}

// In these cases a horizontal drag turns by 36 / 30 = 1.2 degrees a pixel, and an upward drag
// tilts by 12 / 10 = 1.2 degrees a pixel. Only the axis with the larger move counts. A tilt that
// would pass 20 + 12 = 32 is rejected whole, not clamped, so the pitch stays 20.
TEST_F(Walking, DraggingTurnsOrTiltsTheView) {
  struct Case {
    const char* what;
    double startPitch, dx, dy, turn, pitch;
  };
  const Case cases[] = {
      {"30 px right, 4 px down turns 36 degrees right", 0, 30, 4, 126, 0},
      {"1 px right, 10 px up tilts 12 degrees up", 0, 1, -10, 90, 12},
      {"the same from 20 would reach 32 and is dropped", 20, 1, -10, 90, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Camera turn and pitch are static, so each case resets them before its drag.
    Camera::setTurn(90);
    Camera::setPitch(c.startPitch);
    joystick.onTouchDown(500, 500);
    joystick.onTouch(500 + c.dx, 500 + c.dy, 0.04, 1000, 1000);
    EXPECT_NEAR(Camera::turn, c.turn, 1e-12);
    EXPECT_NEAR(Camera::pitch, c.pitch, 1e-12);
    // `lastx` holds the x of the latest touch, which is the next drag's starting point.
    EXPECT_EQ(joystick.lastx, 500 + c.dx);
  }
}

// While `stickheld` is false every direction reads 0. Negative x reads as left and negative y as
// up, each as a magnitude. With y at 10 neither up nor down reports, but at -20 up reports 20
// while left still reports 30.
TEST(VirtualStick, ReadsOnlyTheDirectionsItIsMostlyPushed) {
  VirtualJoystick joystick;
  joystick.stickx = -30;
  joystick.sticky = 10;
  EXPECT_EQ(joystick.left(), 0);
  joystick.stickheld = true;
  EXPECT_EQ(joystick.left(), 30);
  EXPECT_EQ(joystick.up(), 0);
  EXPECT_EQ(joystick.down(), 0);
  EXPECT_EQ(joystick.right(), 0);
  joystick.sticky = -20;
  EXPECT_EQ(joystick.up(), 20);
  EXPECT_EQ(joystick.left(), 30);
}

}  // namespace
}  // namespace terravox
