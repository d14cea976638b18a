/*
 * Tests for Euler angles in all six rotation orders, checked against glm-built quaternions. They
 * check that converting back through a quaternion or through a matrix recovers the angles, with
 * both paths agreeing exactly. Further tests pin the gimbal-lock branch on float matrix elements,
 * logging and no change for unknown orders, and which calls fire change callbacks. The rest covers
 * the array forms that carry the order index, and a paired rotation and quaternion that update
 * each other without looping.
 */
#include "terravox/engine/math/Euler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "support/MathTestSupport.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Quaternion.h"

namespace terravox::engine {
namespace {

using terravox_test::expectSameNumber;

// Change callback whose context is an int counter.
void countCall(void* context) {
  ++*static_cast<int*>(context);
}

// The rotation of an order as the product of axis rotations, leftmost letter first, built by glm.
glm::dquat referenceRotation(std::string_view order, double x, double y, double z) {
  // Starting from identity and multiplying each axis rotation on the right, "XYZ" yields Rx * Ry *
  // Rz.
  glm::dquat result(1, 0, 0, 0);
  for (char axis : order) {
    if (axis == 'X') result = result * glm::angleAxis(x, glm::dvec3(1, 0, 0));
    if (axis == 'Y') result = result * glm::angleAxis(y, glm::dvec3(0, 1, 0));
    if (axis == 'Z') result = result * glm::angleAxis(z, glm::dvec3(0, 0, 1));
  }
  return result;
}

// The angle that each order's middle axis gets (it lies within -pi/2 .. pi/2).
char middleAxis(std::string_view order) {
  return order[1];
}

TEST(EulerTest, AllOrdersRoundTripThroughQuaternionAndMatrix) {
  terravox_test::RandomSource random(14);
  for (std::string_view order : Euler::orderList) {
    for (int i = 0; i < 200; ++i) {
      double angles[3] = {random.uniform(-M_PI, M_PI), random.uniform(-M_PI, M_PI), random.uniform(-M_PI, M_PI)};
      // Subtracting 'X' turns the middle letter into an index: "ZXY" gives 1. Limiting that angle
      // to ±1.5 keeps the original angles as the unique answer the conversion should return.
      angles[middleAxis(order) - 'X'] = random.uniform(-1.5, 1.5);  // away from gimbal lock
      const Euler euler(angles[0], angles[1], angles[2], order);
      SCOPED_TRACE(std::string(order) + " " + std::to_string(angles[0]) + " " + std::to_string(angles[1]) + " " +
                   std::to_string(angles[2]));

      Quaternion q;
      q.setFromEuler(euler);
      const glm::dquat expected = referenceRotation(order, angles[0], angles[1], angles[2]);
      // The quaternion must match the glm product to within 1e-15.
      EXPECT_NEAR(q.x(), expected.x, 1e-15);
      EXPECT_NEAR(q.y(), expected.y, 1e-15);
      EXPECT_NEAR(q.z(), expected.z, 1e-15);
      EXPECT_NEAR(q.w(), expected.w, 1e-15);

      Euler fromQuaternion(0, 0, 0, order);
      fromQuaternion.setFromQuaternion(q);
      // With the outer angles in (-pi, pi) and the middle within ±1.5, the recovered angles should
      // equal the originals.
      EXPECT_NEAR(fromQuaternion.x(), angles[0], 1e-5);
      EXPECT_NEAR(fromQuaternion.y(), angles[1], 1e-5);
      EXPECT_NEAR(fromQuaternion.z(), angles[2], 1e-5);
      EXPECT_EQ(fromQuaternion.order(), order);

      Matrix4 m;
      m.makeRotationFromQuaternion(q);
      Euler fromMatrix(0, 0, 0, order);
      fromMatrix.setFromRotationMatrix(m);
      // The matrix path must give bit-for-bit the same angles as the quaternion path.
      EXPECT_EQ(fromMatrix.x(), fromQuaternion.x());
      EXPECT_EQ(fromMatrix.y(), fromQuaternion.y());
      EXPECT_EQ(fromMatrix.z(), fromQuaternion.z());
    }
  }
}

struct GimbalCase {
  std::string_view order;
  int pivotIndex;   // element whose magnitude decides the branch
  char zeroedAxis;  // the angle the gimbal-lock branch sets to 0
};

TEST(EulerTest, GimbalLockIsDecidedOnTheStoredFloat) {
  const GimbalCase cases[] = {{"XYZ", 8, 'z'}, {"YXZ", 9, 'z'}, {"ZXY", 6, 'y'},
                              {"ZYX", 2, 'x'}, {"YZX", 1, 'x'}, {"XZY", 4, 'y'}};
  for (const GimbalCase& c : cases) {
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(std::string(c.order) + (sign > 0 ? " +" : " -"));
      const auto anglesFor = [&](double pivot) {
        Matrix4 m;
        m.elements.fill(0.3f);  // every other entry gives non-zero arc tangents
        // The pivot is stored as a float, so the branch choice depends on the float value actually
        // stored, not on the double passed in.
        m.elements[c.pivotIndex] = static_cast<float>(sign * pivot);
        // The angles start at 9, so a zero can only come from the conversion.
        Euler e(9, 9, 9, c.order);
        e.setFromRotationMatrix(m);
        return std::array<double, 3>{e.x(), e.y(), e.z()};
      };
      // The lowercase axis letter minus 'x' is the index into the x, y, z result.
      const auto zeroed = [&](const std::array<double, 3>& a) { return a[c.zeroedAxis - 'x']; };
      // 0.99999994 is the largest float below 1: gimbal lock.
      EXPECT_EQ(zeroed(anglesFor(0.99999994)), 0);
      // 0.9999999 is stored as 0.99999988, below the threshold: the regular branch.
      EXPECT_EQ(static_cast<float>(0.9999999), 0.99999988f);
      EXPECT_NE(zeroed(anglesFor(0.9999999)), 0);
      // Passing the already-rounded float value directly must give the same regular branch.
      EXPECT_NE(zeroed(anglesFor(0.99999988)), 0);
      // Slightly above 1 is clamped before the arc sine: the middle angle is exactly pi / 2 in magnitude.
      const auto above = anglesFor(1.0000001);
      EXPECT_EQ(zeroed(above), 0);
      bool sawHalfPi = false;
      // An exact match with pi / 2 shows the pivot was clamped to 1 before the arc sine.
      for (double angle : above) sawHalfPi |= std::fabs(angle) == M_PI / 2;
      EXPECT_TRUE(sawHalfPi);
      // NaN takes the gimbal-lock branch.
      EXPECT_EQ(zeroed(anglesFor(std::numeric_limits<double>::quiet_NaN())), 0);
    }
  }
}

// At gimbal lock one outer angle is set to 0 and the other must carry the whole remaining turn: the angles read
// back must describe the same rotation. The middle angle comes from the float-rounded pivot (0.99999994 or 1),
// so the rotation is only close to the original, within the arc sine of that rounding.
TEST(EulerTest, GimbalLockAnglesDescribeTheSameRotation) {
  terravox_test::RandomSource random(16);
  for (std::string_view order : Euler::orderList) {
    for (double middle : {M_PI / 2, -M_PI / 2}) {
      for (int i = 0; i < 50; ++i) {
        double angles[3] = {random.uniform(-M_PI, M_PI), random.uniform(-M_PI, M_PI), random.uniform(-M_PI, M_PI)};
        // Setting the middle angle to exactly ±pi/2 forces gimbal lock.
        angles[middleAxis(order) - 'X'] = middle;
        SCOPED_TRACE(std::string(order) + " " + std::to_string(angles[0]) + " " + std::to_string(angles[1]) + " " +
                     std::to_string(angles[2]));
        Quaternion q;
        q.setFromEuler(Euler(angles[0], angles[1], angles[2], order));
        Matrix4 m;
        m.makeRotationFromQuaternion(q);
        Euler back(0, 0, 0, order);
        back.setFromRotationMatrix(m);
        const glm::dquat expected = referenceRotation(order, angles[0], angles[1], angles[2]);
        const glm::dquat actual = referenceRotation(order, back.x(), back.y(), back.z());
        // q and -q are the same rotation, so the absolute dot product near 1 is the test.
        EXPECT_NEAR(std::fabs(glm::dot(expected, actual)), 1, 1e-6);
      }
    }
  }
}

TEST(EulerTest, IdentityGivesZeroAnglesForEveryOrder) {
  for (std::string_view order : Euler::orderList) {
    // Nonzero starting angles show that the identity overwrites them with zeros.
    Euler fromMatrix(1, 2, 3, order);
    fromMatrix.setFromRotationMatrix(Matrix4());
    EXPECT_EQ(fromMatrix.x(), 0) << order;
    EXPECT_EQ(fromMatrix.y(), 0) << order;
    EXPECT_EQ(fromMatrix.z(), 0) << order;
    Euler fromQuaternion(1, 2, 3, order);
    fromQuaternion.setFromQuaternion(Quaternion());
    EXPECT_EQ(fromQuaternion.x(), 0) << order;
    EXPECT_EQ(fromQuaternion.order(), order);
    Quaternion q(1, 2, 3, 4);
    q.setFromEuler(Euler(0, 0, 0, order));
    // toJSON lists x, y, z, w, so identity is (0, 0, 0, 1).
    EXPECT_EQ(q.toJSON(), (std::vector<double>{0, 0, 0, 1})) << order;
  }
  Quaternion q;
  // The default order is XYZ, and a quarter turn about x has half-angle pi/4.
  q.setFromEuler(Euler(M_PI / 2, 0, 0));
  EXPECT_NEAR(q.x(), std::sin(M_PI / 4), 1e-16);
  EXPECT_NEAR(q.w(), std::cos(M_PI / 4), 1e-16);
}

TEST(EulerTest, UnknownOrdersPrintAndChangeNothing) {
  // Captures console output so the logged lines can be compared below.
  platform::Console::Capture capture;
  Euler e(1, 2, 3, "ABC");
  // An unknown order has index -1.
  EXPECT_EQ(e.orderIndex(), -1);
  e.setFromRotationMatrix(Matrix4());
  EXPECT_EQ(e.x(), 1);
  EXPECT_EQ(e.z(), 3);

  int calls = 0;
  Quaternion q(0.1, 0.2, 0.3, 0.4);
  q.onChange(&countCall, &calls);
  // With an unknown order the components stay as they were.
  q.setFromEuler(e, true);
  EXPECT_EQ(q.toJSON(), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(calls, 1);  // update true still calls back
  // Each encounter with the unknown order logs exactly one line, named after the method.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{"ENGINE.Euler: .setFromRotationMatrix() encountered an unknown order: ABC",
                                      "ENGINE.Quaternion: .setFromEuler() encountered an unknown order: ABC"}));
}

TEST(EulerTest, CallbacksRunOnlyFromSettersFromArrayAndUpdate) {
  int calls = 0;
  Euler e(1, 2, 3);
  e.onChange(&countCall, &calls);
  e.setX(4);
  e.setY(5);
  e.setZ(6);
  EXPECT_EQ(calls, 3);
  // Changing the order fires the callback like the angle setters.
  e.setOrder("YXZ");
  EXPECT_EQ(calls, 4);
  e.setFromRotationMatrix(Matrix4());
  e.setFromQuaternion(Quaternion());
  e.clone().setX(1);
  Euler(e).setX(1);
  // The count stays at 4: conversions from a matrix or quaternion, and changes to copies, do not
  // call back.
  EXPECT_EQ(calls, 4);
  // Assignment fires once and takes the new order.
  e = Euler(1, 1, 1, "ZYX");
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(e.order(), "ZYX");

  int quaternionCalls = 0;
  Quaternion q;
  q.onChange(&countCall, &quaternionCalls);
  // Without the update flag setFromEuler does not fire the quaternion's callback.
  q.setFromEuler(e);
  EXPECT_EQ(quaternionCalls, 0);
  q.setFromEuler(e, true);
  EXPECT_EQ(quaternionCalls, 1);
}

TEST(EulerTest, ArrayForms) {
  int calls = 0;
  Euler e(0, 0, 0, "ZXY");
  e.onChange(&countCall, &calls);
  // Three values set the angles and keep the current order.
  e.fromArray(std::vector<double>{1, 2, 3});
  EXPECT_EQ(e.order(), "ZXY");
  EXPECT_EQ(calls, 1);
  // A fourth value is the order index: 4 selects "YXZ", and 5.9 truncates to 5, which selects
  // "ZYX".
  e.fromArray(std::vector<double>{4, 5, 6, 4.0});
  EXPECT_EQ(e.order(), "YXZ");
  EXPECT_EQ(e.x(), 4);
  EXPECT_EQ(calls, 2);
  e.fromArray(std::vector<double>{4, 5, 6, 5.9});  // truncated toward zero
  EXPECT_EQ(e.order(), "ZYX");

  // 6, -1 and NaN are not valid indices. The angles are written before the check throws, and no
  // callback fires.
  for (double bad : {6.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    calls = 0;
    EXPECT_THROW(e.fromArray(std::vector<double>{7, 8, 9, bad}), std::out_of_range);
    EXPECT_EQ(e.x(), 7);  // the angles were stored first
    EXPECT_EQ(e.order(), "ZYX");
    EXPECT_EQ(calls, 0);
  }
  // Fewer than three values throws.
  EXPECT_THROW(e.fromArray(std::vector<double>{1, 2}), std::out_of_range);

  // toJSON gives the three angles followed by the order index, 4 for "YXZ".
  const std::vector<Number> json = Euler(1.5, 2, 3, "YXZ").toJSON();
  ASSERT_EQ(json.size(), 4u);
  expectSameNumber(json[0], 1.5);
  expectSameNumber(json[3], 4);
  // An unknown order is written as -1.
  expectSameNumber(Euler(1, 2, 3, "ABC").toArray()[3], -1);
  // An offset of 2 leaves two leading zeros and gives a length of 6, which is the offset plus
  // four.
  const std::vector<Number> shifted = Euler(1, 2, 3).toArray(2);
  ASSERT_EQ(shifted.size(), 6u);
  expectSameNumber(shifted[0], 0);
  expectSameNumber(shifted[1], 0);
  expectSameNumber(shifted[2], 1.0);
  expectSameNumber(shifted[5], 0);
  std::vector<Number> shortList(5);
  // Offset 2 needs a length of 6, so a list of 5 throws.
  EXPECT_THROW(Euler().toArray(shortList, 2), std::out_of_range);
}

// A scene node keeps its rotation and quaternion in step through the two callbacks; neither side may feed the
// change back to the other.
struct RotationPair {
  Euler rotation;
  Quaternion quaternion;
  int rotationChanges = 0;
  int quaternionChanges = 0;

  // Both callbacks keep this, so the pair must stay at one address. Rotation changes push to the
  // quaternion with update false, and setFromQuaternion does not fire the rotation callback, so
  // neither side triggers the other again.
  RotationPair() {
    rotation.onChange(
        [](void* self) {
          auto* pair = static_cast<RotationPair*>(self);
          ++pair->rotationChanges;
          pair->quaternion.setFromEuler(pair->rotation, false);
        },
        this);
    quaternion.onChange(
        [](void* self) {
          auto* pair = static_cast<RotationPair*>(self);
          ++pair->quaternionChanges;
          pair->rotation.setFromQuaternion(pair->quaternion);
        },
        this);
  }
};

TEST(EulerTest, NodeStyleCallbacksKeepBothSidesInStepWithoutLooping) {
  RotationPair node;
  // The quaternion's y is the sine of half the 0.5 turn, sin(0.25).
  node.rotation.setY(0.5);
  EXPECT_EQ(node.rotationChanges, 1);
  EXPECT_EQ(node.quaternionChanges, 0);
  EXPECT_NEAR(node.quaternion.y(), std::sin(0.25), 1e-15);

  // Only the quaternion callback fires here, and it sets the rotation to x = 0.25 with y back at
  // 0.
  node.quaternion.setFromAxisAngle(Vector3(1, 0, 0), 0.25);
  EXPECT_EQ(node.rotationChanges, 1);
  EXPECT_EQ(node.quaternionChanges, 1);
  EXPECT_NEAR(node.rotation.x(), 0.25, 1e-6);
  EXPECT_NEAR(node.rotation.y(), 0, 1e-6);
}

}  // namespace
}  // namespace terravox::engine
