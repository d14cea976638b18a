/*
 * Checks that a pointer-lock controller turns its camera only while locked. Events are emitted
 * straight on the input adapter's state, with no window involved. The fixture builds the adapter
 * once, hands its key to the controller, and counts the controller's "change" and "unlock" events.
 * Tests then set isLocked by hand and emit moves made by moveBy. They cover how far a move turns,
 * the tilt clamp at a quarter turn, that disconnecting or destroying the controller removes
 * exactly its own listeners, and the pointerlockchange and pointerlockerror paths.
 */
#include "terravox/addons/controls/PointerLockControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/Console.h"
#include "platform/GlobalKey.h"
#include "platform/ViewHost.h"
#include "terravox/addons/extra/DomLikeListenable.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/math/Euler.h"
#include "terravox/engine/math/Quaternion.h"

namespace terravox::addons {
namespace {

// The four names the controller listens on; the registration tests count the listeners under each
// of them.
const std::vector<std::string> kControlNames = {"mousemove", "touchmove", "pointerlockchange", "pointerlockerror"};

// A built input adapter, a camera, and a controller on both, counting the controller's "change" and "unlock".
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    host.beginBuild();
    adapter.build(platform::BuildContext(host, platform::Rect{0, 0, 800, 600}));
    // The adapter must be built before this line, because the constructor reads the adapter's
    // state through the key and throws on an unbuilt one (see NeedsABuiltAdapter).
    controls = std::make_unique<PointerLockControls>(camera, adapterKey);
    controls->addEventListener("change", [this](engine::Event&) { ++changes; });
    controls->addEventListener("unlock", [this](engine::Event&) {
      ++unlocks;
      // Read inside the handler, so the test can tell whether "unlock" fires before or after
      // isLocked is cleared.
      lockedAtUnlock = controls->isLocked;
    });
  }

  DomLikeListenableState& state() { return *adapterKey.currentState(); }

  // The adapter's record of a pointer move by (dx, dy): a hover, or a move while held.
  std::shared_ptr<WebPointerEvent> moveBy(double dx, double dy, bool held = false) {
    platform::PointerEvent event;
    // A hover carries no buttons; a held move carries the primary button and so reaches the
    // adapter as a drag.
    event.kind = held ? platform::PointerEventKind::Move : platform::PointerEventKind::Hover;
    event.buttons = held ? platform::kPrimaryButton : 0;
    event.movementX = dx;
    event.movementY = dy;
    return WebPointerEvent::convertEvent(platform::BuildContext(host, {0, 0, 800, 600}), event);
  }

  platform::ViewHost host{0, 800, 600};
  platform::GlobalKey<DomLikeListenableState> adapterKey;
  DomLikeListenable adapter{adapterKey, nullptr};
  std::shared_ptr<engine::PerspectiveCamera> camera = std::make_shared<engine::PerspectiveCamera>();
  std::unique_ptr<PointerLockControls> controls;
  int changes = 0;
  int unlocks = 0;
  bool lockedAtUnlock = false;
};

void expectQuaternionNear(const engine::Quaternion& actual, const glm::dquat& expected) {
  // The engine reads angles back from a quaternion through a rotation matrix held in 32-bit floats, so a turn
  // that starts from an earlier turn carries that matrix's rounding (a few parts in 1e9).
  constexpr double tolerance = 1e-8;
  EXPECT_NEAR(actual.x(), expected.x, tolerance);
  EXPECT_NEAR(actual.y(), expected.y, tolerance);
  EXPECT_NEAR(actual.z(), expected.z, tolerance);
  EXPECT_NEAR(actual.w(), expected.w, tolerance);
}

// Neither a hover nor a drag turns the camera while unlocked, so the quaternion stays the identity
// (0, 0, 0, 1) and no "change" is sent.
TEST_F(Controls, UnlockedMovesLeaveTheCameraAlone) {
  state().emit("mousemove", moveBy(100, 40));
  state().emit("touchmove", moveBy(-30, 7, true));
  EXPECT_EQ(camera->quaternion.x(), 0);
  EXPECT_EQ(camera->quaternion.y(), 0);
  EXPECT_EQ(camera->quaternion.w(), 1);
  EXPECT_EQ(changes, 0);
}

TEST_F(Controls, LockedMovesTurnAboutTheVerticalAndTilt) {
  controls->isLocked = true;
  state().emit("mousemove", moveBy(100, 0));
  // A movementX of 100 turns -0.2 radians about the vertical, which is 0.002 radians per unit,
  // with a rightward move turning negatively.
  expectQuaternionNear(camera->quaternion, glm::angleAxis(-0.2, glm::dvec3(0, 1, 0)));
  EXPECT_NEAR(camera->rotation.y(), -0.2, 1e-8);
  EXPECT_EQ(changes, 1);

  // A drag turns too; the tilt is about the camera's own x axis after the turn.
  state().emit("touchmove", moveBy(0, -50, true));
  // A movementY of -50 tilts +0.1 radians: the same 0.002 per unit with the sign flipped. The yaw
  // comes first in the product, so the tilt is applied in the turned frame.
  expectQuaternionNear(camera->quaternion,
                       glm::angleAxis(-0.2, glm::dvec3(0, 1, 0)) * glm::angleAxis(0.1, glm::dvec3(1, 0, 0)));
  EXPECT_EQ(changes, 2);
}

TEST_F(Controls, TiltStopsAtAQuarterTurnExactly) {
  struct Case {
    const char* what;
    double movementY;
    double limit;
  };
  // At 0.002 per unit, ±100000 would tilt ±200 radians, far past the clamp; the limits are ±π/2.
  const std::vector<Case> cases = {{"up", -100000, 1.5707963267948966}, {"down", 100000, -1.5707963267948966}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case restarts from the identity so the first case's tilt does not carry into the
    // second.
    camera->quaternion = engine::Quaternion(0, 0, 0, 1);
    controls->isLocked = true;
    state().emit("mousemove", moveBy(0, c.movementY));
    // The quaternion of exactly the limit, made the same way: any angle short of it gives other components.
    const engine::Quaternion expected = engine::Quaternion().setFromEuler(engine::Euler(c.limit, 0, 0, "YXZ"));
    EXPECT_EQ(camera->quaternion.x(), expected.x());
    EXPECT_EQ(camera->quaternion.w(), expected.w());
    EXPECT_EQ(camera->quaternion.y(), 0);
  }
}

TEST_F(Controls, DisconnectRemovesEveryRegistration) {
  const auto other = state().addEventListener("mousemove", [](const DomLikePayload&) {});
  for (const std::string& name : kControlNames) {
    // mousemove counts two, the controller's listener and the one added just above; every other
    // name counts only the controller's.
    EXPECT_EQ(state().listenerCount(name), name == "mousemove" ? 2u : 1u) << name;
  }
  controls->disconnect();
  for (const std::string& name : kControlNames) {
    // disconnect takes away only the controller's registrations, so the other mousemove listener
    // is still counted.
    EXPECT_EQ(state().listenerCount(name), name == "mousemove" ? 1u : 0u) << name;
  }
  EXPECT_TRUE(state().hasListener("mousemove", other));
  controls->isLocked = true;
  // Even with isLocked set, this move sends no "change", because the controller no longer hears
  // the adapter.
  state().emit("mousemove", moveBy(100, 0));
  EXPECT_EQ(changes, 0);
}

TEST_F(Controls, AGoneControllerLeavesNoListenerBehind) {
  controls.reset();
  for (const std::string& name : kControlNames) EXPECT_EQ(state().listenerCount(name), 0u) << name;
  // The controller is gone, so this emission must not reach it; the test passes if the call
  // returns.
  state().emit("mousemove", moveBy(100, 0));
}

TEST_F(Controls, PointerLockErrorPrintsItsLine) {
  platform::Console::Capture capture;
  state().emit("pointerlockerror", platform::LogicalKey{});
  // The error path prints this fixed line, prefixed with the controller's tag; nothing in the
  // payload is checked.
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"ENGINE.PointerLockControls: Unable to use Pointer Lock API"});
}

TEST_F(Controls, PointerLockChangeDispatchesUnlockThenUnlocks) {
  controls->isLocked = true;
  state().emit("pointerlockchange", platform::LogicalKey{});
  EXPECT_EQ(unlocks, 1);
  // True here shows that "unlock" is dispatched while isLocked is still set, and that the flag is
  // cleared only after the listeners have run.
  EXPECT_TRUE(lockedAtUnlock);
  EXPECT_FALSE(controls->isLocked);
}

TEST(PointerLockControls, NeedsABuiltAdapter) {
  platform::GlobalKey<DomLikeListenableState> unbuilt;
  // A key whose adapter was never built has no state, so construction fails with logic_error.
  EXPECT_THROW(PointerLockControls(std::make_shared<engine::PerspectiveCamera>(), unbuilt), std::logic_error);
}

}  // namespace
}  // namespace terravox::addons
