#include "terravox/engine/math/Ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "support/MathTestSupport.h"
#include "terravox/engine/math/Box3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Sphere.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox::engine {
namespace {

using terravox_test::expectVectorNear;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int randomCases = 10000;
// Random cases whose answer turns on a difference smaller than this are skipped as too close to call.
constexpr double closeCall = 1e-7;

Ray makeRay(Vector3 origin, Vector3 direction) {
  Ray ray;
  ray.set(origin, direction);
  return ray;
}

Box3 makeBox(Vector3 min, Vector3 max) {
  Box3 box;
  box.set(min, max);
  return box;
}

Sphere makeSphere(Vector3 center, double radius) {
  Sphere sphere;
  sphere.set(center, radius);
  return sphere;
}

Vector3 pointAt(const Vector3& origin, const Vector3& direction, double t) {
  return Vector3(direction).multiplyScalar(t).add(origin);
}

double distanceSq(const Vector3& a, const Vector3& b) {
  const Vector3 d = Vector3().subVectors(a, b);
  return d.dot(d);
}

// A random unit direction: half of them aimed at the given point (plus noise), the rest anywhere.
Vector3 randomDirection(terravox_test::RandomSource& random, const Vector3& origin, const Vector3& aim) {
  Vector3 direction;
  do {
    direction = random.uniform(0, 1) < 0.5 ? Vector3().subVectors(aim, origin).add(random.vector(-0.5, 0.5))
                                           : random.vector(-1, 1);
  } while (direction.length() < 1e-3);
  return direction.normalize();
}

// What a brute-force test expects: a miss, a hit at ray parameter t, or a case too close to call.
struct Expected {
  bool undecided = false;
  std::optional<double> t;
};

// Every place where the line crosses a face of the box, face by face; the ray's part inside the box runs
// between the smallest and the largest of them.
Expected boxByFaces(const Ray& ray, const Box3& box) {
  const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const double low[3] = {box.min.x, box.min.y, box.min.z};
  const double high[3] = {box.max.x, box.max.y, box.max.z};
  std::vector<double> crossings;
  Expected expected;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0) continue;
    for (double plane : {low[axis], high[axis]}) {
      const double t = (plane - o[axis]) / d[axis];
      bool inside = true;
      for (int other = 0; other < 3; ++other) {
        if (other == axis) continue;
        const double p = o[other] + d[other] * t;
        const double margin = std::min(p - low[other], high[other] - p);
        if (std::fabs(margin) < closeCall) expected.undecided = true;
        inside = inside && margin >= 0;
      }
      if (inside) crossings.push_back(t);
    }
  }
  if (crossings.empty()) return expected;
  const double enter = *std::min_element(crossings.begin(), crossings.end());
  const double exit = *std::max_element(crossings.begin(), crossings.end());
  if (std::fabs(enter) < closeCall || std::fabs(exit) < closeCall) expected.undecided = true;
  if (exit < 0) return expected;
  expected.t = enter >= 0 ? enter : exit;
  return expected;
}

// The line's crossing of the triangle's plane, kept when it lies on the ray, inside all three edges and, with
// culling, on a triangle that faces the ray.
Expected triangleByPlane(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c, bool culling) {
  Expected expected;
  const Vector3 normal = Vector3().crossVectors(Vector3().subVectors(b, a), Vector3().subVectors(c, a));
  const double normalLength = normal.length();
  if (normalLength == 0) return expected;
  const double facing = ray.direction.dot(normal) / normalLength;
  if (std::fabs(facing) < closeCall) {
    expected.undecided = true;
    return expected;
  }
  if (culling && facing > 0) return expected;
  const double t = Vector3().subVectors(a, ray.origin).dot(normal) / ray.direction.dot(normal);
  if (std::fabs(t) < closeCall) expected.undecided = true;
  if (t < 0) return expected;
  const Vector3 p = pointAt(ray.origin, ray.direction, t);
  bool inside = true;
  for (const auto& [from, to] : {std::pair(&a, &b), std::pair(&b, &c), std::pair(&c, &a)}) {
    const Vector3 edge = Vector3().subVectors(*to, *from);
    const double side =
        Vector3().crossVectors(edge, Vector3().subVectors(p, *from)).dot(normal) / (normalLength * edge.length());
    if (std::fabs(side) < closeCall) expected.undecided = true;
    inside = inside && side >= 0;
  }
  if (inside) expected.t = t;
  return expected;
}

void expectSameHit(const Vector3* hit, const Vector3& target, const Expected& expected, const Ray& ray,
                   int caseNumber) {
  ASSERT_EQ(hit != nullptr, expected.t.has_value()) << "case " << caseNumber;
  if (!hit) return;
  EXPECT_EQ(hit, &target);
  const Vector3 point = pointAt(ray.origin, ray.direction, *expected.t);
  EXPECT_LE(target.distanceTo(point), 1e-9 * std::max(1.0, *expected.t)) << "case " << caseNumber;
}

TEST(RayTest, ValuesAndTransforms) {
  Ray ray;
  expectVectorNear(ray.origin, 0, 0, 0, 0);
  expectVectorNear(ray.direction, 0, 0, -1, 0);
  Vector3 origin(1, 2, 3), direction(0, 2, 0);
  ray.set(origin, direction);
  origin.x = 9;
  expectVectorNear(ray.direction, 0, 2, 0, 0);  // not normalised
  Ray copy;
  copy.copy(ray);
  ray.origin.y = 7;
  expectVectorNear(copy.origin, 1, 2, 3, 0);
  EXPECT_EQ(copy.clone().origin.y, 2);

  Vector3 target;
  expectVectorNear(copy.at(1.5, target), 1, 5, 3, 0);

  terravox_test::RandomSource random(5);
  for (int i = 0; i < 200; ++i) {
    Ray r = makeRay(random.vector(-5, 5), random.vector(-1, 1).normalize());
    const Matrix4 m = random.wellConditionedMatrix();
    const glm::dmat4 g = terravox_test::toGlm(m);
    const glm::dvec4 o = g * glm::dvec4(terravox_test::toGlm(r.origin), 1);
    const glm::dvec3 d = glm::normalize(glm::dmat3(g) * terravox_test::toGlm(r.direction));
    r.applyMatrix4(m);
    expectVectorNear(r.origin, o.x / o.w, o.y / o.w, o.z / o.w, 1e-9);
    expectVectorNear(r.direction, d.x, d.y, d.z, 1e-12);
  }
}

TEST(RayTest, PointQueries) {
  const Ray ray = makeRay(Vector3(0, 0, 0), Vector3(0, 0, -1));
  Vector3 target;
  // Behind the origin: measured to the origin.
  expectVectorNear(ray.closestPointToPoint(Vector3(1, 0, 5), target), 0, 0, 0, 0);
  EXPECT_EQ(ray.distanceSqToPoint(Vector3(1, 0, 5)), 26);
  expectVectorNear(ray.closestPointToPoint(Vector3(1, 2, -5), target), 0, 0, -5, 0);
  EXPECT_EQ(ray.distanceSqToPoint(Vector3(1, 2, -5)), 5);
  // The target may be the point itself.
  Vector3 point(3, 0, -2);
  ray.closestPointToPoint(point, point);
  expectVectorNear(point, 0, 0, -2, 0);

  // Against the perpendicular distance by Pythagoras, and the origin distance behind the ray.
  terravox_test::RandomSource random(11);
  for (int i = 0; i < randomCases; ++i) {
    const Ray r = makeRay(random.vector(-10, 10), random.vector(-1, 1).normalize());
    const Vector3 p = random.vector(-10, 10);
    const Vector3 toPoint = Vector3().subVectors(p, r.origin);
    const double along = toPoint.dot(r.direction);
    const double expected = along < 0 ? toPoint.dot(toPoint) : toPoint.dot(toPoint) - along * along;
    ASSERT_NEAR(r.distanceSqToPoint(p), expected, 1e-9 * std::max(1.0, toPoint.dot(toPoint))) << i;
  }
}

TEST(RayTest, SphereTests) {
  const Ray ray = makeRay(Vector3(0, 0, 0), Vector3(0, 0, -1));
  EXPECT_TRUE(ray.intersectsSphere(makeSphere(Vector3(1, 0, -5), 1)));  // touching
  EXPECT_FALSE(ray.intersectsSphere(makeSphere(Vector3(1.01, 0, -5), 1)));
  EXPECT_TRUE(ray.intersectsSphere(makeSphere(Vector3(0, 0, 0.5), 1)));  // origin inside
  EXPECT_FALSE(ray.intersectsSphere(makeSphere(Vector3(0, 0, 2), 1)));   // behind
  EXPECT_TRUE(ray.intersectsSphere(makeSphere(Vector3(0, 0, -3), 0)));   // a point on the ray
  // An empty sphere never intersects, whatever its centre; NaN never does either.
  EXPECT_FALSE(ray.intersectsSphere(makeSphere(Vector3(0, 0, -5), -1)));
  EXPECT_FALSE(ray.intersectsSphere(makeSphere(Vector3(0, 0, -5), nan)));
  EXPECT_FALSE(ray.intersectsSphere(makeSphere(Vector3(nan, 0, -5), 1)));
}

// Against the roots of |origin + t direction - center|^2 = r^2: the ray meets the sphere when the larger root
// is not negative.
TEST(RayTest, SphereMatchesQuadraticRoots) {
  terravox_test::RandomSource random(12);
  int hits = 0, undecided = 0;
  for (int i = 0; i < randomCases; ++i) {
    const Vector3 center = random.vector(-5, 5);
    const double radius = random.uniform(-1, 4);
    const Ray ray = makeRay(random.vector(-10, 10), Vector3());
    Ray aimed = ray;
    aimed.direction = randomDirection(random, ray.origin, center);
    const Vector3 toCenter = Vector3().subVectors(center, aimed.origin);
    const double b = toCenter.dot(aimed.direction);
    const double c = toCenter.dot(toCenter) - radius * radius;
    const double discriminant = b * b - c;
    bool expected = false;
    if (radius >= 0 && discriminant >= 0) expected = b + std::sqrt(discriminant) >= 0;
    if (radius >= 0 && (std::fabs(discriminant) < closeCall || std::fabs(c) < closeCall)) {
      ++undecided;
      continue;
    }
    hits += expected;
    ASSERT_EQ(aimed.intersectsSphere(makeSphere(center, radius)), expected) << "case " << i;
  }
  EXPECT_GT(hits, randomCases / 10);
  EXPECT_LT(undecided, randomCases / 100);
}

TEST(RayTest, BoxCases) {
  const Box3 box = makeBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
  Vector3 target;
  const struct {
    Vector3 origin, direction;
    std::optional<Vector3> hit;
  } cases[] = {
      {{0, 0, 5}, {0, 0, -1}, Vector3(0, 0, 1)},
      {{0, 0, 0}, {0, 0, -1}, Vector3(0, 0, -1)},  // from inside: the exit point
      {{0, 0, -5}, {0, 0, -1}, std::nullopt},      // the box lies behind
      {{1, 0, 5}, {0, 0, -1}, Vector3(1, 0, 1)},   // on the x = 1 face plane: 0 * infinity is NaN
      {{-1, -1, 5}, {0, 0, -1}, Vector3(-1, -1, 1)},
      // On the x = -1 plane: NaN on x, so y decides where the ray enters.
      {{-1, 2.5, 0.5}, {0, -0.8, -0.6}, Vector3(-1, 1, -0.625)},
      // Inside, on the x = 1 plane: y decides where the ray leaves.
      {{1, 0, 0}, {0, 0.8, -0.6}, Vector3(1, 1, -0.75)},
      {{1.5, 0, 5}, {0, 0, -1}, std::nullopt},
      {{0, 5, 0}, {-0.0, -1, -0.0}, Vector3(0, 1, 0)},  // negative zeros swap the slab bounds
      {{-5, 0.5, 0.5}, {1, 0, 0}, Vector3(-1, 0.5, 0.5)},
      {{0, 0, 1}, {0, 0, 1}, Vector3(0, 0, 1)},  // starting on the surface, leaving
  };
  for (const auto& c : cases) {
    const Ray ray = makeRay(c.origin, c.direction);
    const Vector3* hit = ray.intersectBox(box, target);
    ASSERT_EQ(hit != nullptr, c.hit.has_value()) << c.origin.x << " " << c.origin.y << " " << c.origin.z;
    EXPECT_EQ(ray.intersectsBox(box), c.hit.has_value());
    if (hit) expectVectorNear(*hit, c.hit->x, c.hit->y, c.hit->z, 1e-15);
  }
}

TEST(RayTest, BoxMatchesFaceCrossings) {
  terravox_test::RandomSource random(13);
  int hits = 0, undecided = 0;
  for (int i = 0; i < randomCases; ++i) {
    const Vector3 a = random.vector(-5, 5);
    const Box3 box = makeBox(a, Vector3(a).add(random.vector(0.1, 5)));
    const Vector3 origin = random.vector(-10, 10);
    Vector3 aim;
    box.getCenter(aim).add(random.vector(-3, 3));
    Vector3 direction = randomDirection(random, origin, aim);
    // Some rays run parallel to one or two axes, with either sign of zero.
    const double roll = random.uniform(0, 1);
    if (roll < 0.1) direction.x = roll < 0.05 ? 0.0 : -0.0;
    if (roll < 0.03) direction.y = roll < 0.015 ? 0.0 : -0.0;
    if (direction.length() == 0) continue;
    direction.normalize();
    const Ray ray = makeRay(origin, direction);
    const Expected expected = boxByFaces(ray, box);
    if (expected.undecided) {
      ++undecided;
      continue;
    }
    hits += expected.t.has_value();
    Vector3 target;
    expectSameHit(ray.intersectBox(box, target), target, expected, ray, i);
    ASSERT_EQ(ray.intersectsBox(box), expected.t.has_value()) << "case " << i;
  }
  EXPECT_GT(hits, randomCases / 10);
  EXPECT_LT(undecided, randomCases / 100);
}

TEST(RayTest, TriangleCases) {
  const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  Vector3 target;
  for (bool culling : {true, false}) {
    // The triangle faces this ray.
    const Ray down = makeRay(Vector3(0.25, 0.25, 1), Vector3(0, 0, -1));
    ASSERT_NE(down.intersectTriangle(a, b, c, culling, target), nullptr);
    expectVectorNear(target, 0.25, 0.25, 0, 0);
    // From behind: only without culling.
    const Ray up = makeRay(Vector3(0.25, 0.25, -1), Vector3(0, 0, 1));
    EXPECT_EQ(up.intersectTriangle(a, b, c, culling, target) != nullptr, !culling);
    // Edges, corners and a triangle through the origin count.
    EXPECT_NE(makeRay(Vector3(0.5, 0, 1), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    EXPECT_NE(makeRay(Vector3(0.5, 0.5, 1), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    EXPECT_NE(makeRay(Vector3(1, 0, 1), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    ASSERT_NE(makeRay(Vector3(0.2, 0.2, 0), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    expectVectorNear(target, 0.2, 0.2, 0, 0);
    // Just outside, behind, in the plane, degenerate.
    EXPECT_EQ(makeRay(Vector3(0.6, 0.6, 1), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    EXPECT_EQ(makeRay(Vector3(0.2, 0.2, -1), Vector3(0, 0, -1)).intersectTriangle(a, b, c, culling, target), nullptr);
    EXPECT_EQ(makeRay(Vector3(-1, 0.2, 0), Vector3(1, 0, 0)).intersectTriangle(a, b, c, culling, target), nullptr);
    EXPECT_EQ(down.intersectTriangle(a, b, b, culling, target), nullptr);
  }
}

TEST(RayTest, TriangleMatchesPlaneCrossing) {
  for (bool culling : {true, false}) {
    terravox_test::RandomSource random(culling ? 14 : 15);
    int hits = 0, undecided = 0;
    for (int i = 0; i < randomCases; ++i) {
      const Vector3 a = random.vector(-5, 5), b = random.vector(-5, 5);
      // Now and then a triangle with two equal corners.
      const Vector3 c = random.uniform(0, 1) < 0.02 ? b : random.vector(-5, 5);
      const double u = random.uniform(-0.3, 1.3), v = random.uniform(-0.3, 1.3);
      const Vector3 aim =
          Vector3(a).addScaledVector(Vector3().subVectors(b, a), u).addScaledVector(Vector3().subVectors(c, a), v);
      const Vector3 origin = random.vector(-10, 10);
      const Ray ray = makeRay(origin, randomDirection(random, origin, aim));
      const Expected expected = triangleByPlane(ray, a, b, c, culling);
      if (expected.undecided) {
        ++undecided;
        continue;
      }
      hits += expected.t.has_value();
      Vector3 target;
      expectSameHit(ray.intersectTriangle(a, b, c, culling, target), target, expected, ray, i);
    }
    // About one aimed ray in five meets the triangle, and culling turns half of those away.
    EXPECT_GT(hits, randomCases / (culling ? 40 : 20)) << culling;
    EXPECT_LT(undecided, randomCases / 100) << culling;
  }
}

TEST(RayTest, SegmentCases) {
  Vector3 onRay, onSegment;
  // Parallel, pointing away from the segment: its nearer end and the origin.
  const Ray away = makeRay(Vector3(0, 0, 0), Vector3(-1, 0, 0));
  EXPECT_EQ(away.distanceSqToSegment(Vector3(0, 1, 0), Vector3(10, 1, 0), onRay, onSegment), 1);
  expectVectorNear(onRay, 0, 0, 0, 0);
  expectVectorNear(onSegment, 0, 1, 0, 0);
  // Parallel, pointing along: the end further along the ray, and the ray's point next to it.
  const Ray along = makeRay(Vector3(0, 0, 0), Vector3(1, 0, 0));
  EXPECT_EQ(along.distanceSqToSegment(Vector3(2, 1, 0), Vector3(10, 1, 0), onRay, onSegment), 1);
  expectVectorNear(onRay, 10, 0, 0, 0);
  expectVectorNear(onSegment, 10, 1, 0, 0);
  EXPECT_EQ(along.distanceSqToSegment(Vector3(10, 1, 0), Vector3(2, 1, 0), onRay, onSegment), 1);
  expectVectorNear(onSegment, 10, 1, 0, 0);
  // Crossing above the ray.
  EXPECT_NEAR(along.distanceSqToSegment(Vector3(3, -1, 2), Vector3(3, 1, 2), onRay, onSegment), 4, 1e-15);
  expectVectorNear(onRay, 3, 0, 0, 1e-15);
  expectVectorNear(onSegment, 3, 0, 2, 1e-15);
  // A segment of zero length has no direction.
  EXPECT_TRUE(std::isnan(along.distanceSqToSegment(Vector3(3, 1, 0), Vector3(3, 1, 0), onRay, onSegment)));
}

// The smallest squared distance between o + s d (s >= 0) and A + u (B - A) (0 <= u <= 1): the interior stationary
// point when it is feasible, else the best point on one of the three edges of the domain.
struct SegmentReference {
  double sqrDistance;
  Vector3 onRay, onSegment;
};
SegmentReference segmentByCandidates(const Ray& ray, const Vector3& start, const Vector3& end) {
  const Vector3 edge = Vector3().subVectors(end, start);
  const Vector3& o = ray.origin;
  const Vector3& d = ray.direction;
  SegmentReference best{std::numeric_limits<double>::infinity(), {}, {}};
  auto consider = [&](double s, double u) {
    const Vector3 p = pointAt(o, d, s);
    const Vector3 q = pointAt(start, edge, u);
    const double sq = distanceSq(p, q);
    if (sq < best.sqrDistance) best = {sq, p, q};
  };
  const Vector3 startMinusOrigin = Vector3().subVectors(start, o);
  const double dd = d.dot(d), de = d.dot(edge), ee = edge.dot(edge);
  const double rd = startMinusOrigin.dot(d), re = startMinusOrigin.dot(edge);
  // s dd - u de = rd and s de - u ee = re.
  const double det = -dd * ee + de * de;
  if (det != 0) {
    const double s = (-rd * ee + de * re) / det;
    const double u = (dd * re - de * rd) / det;
    if (s >= 0 && u >= 0 && u <= 1) consider(s, u);
  }
  consider(0, std::clamp(-re / ee, 0.0, 1.0));
  consider(std::max(0.0, rd), 0);
  consider(std::max(0.0, Vector3().subVectors(end, o).dot(d)), 1);
  return best;
}

TEST(RayTest, SegmentMatchesCandidateMinimum) {
  terravox_test::RandomSource random(16);
  for (int i = 0; i < randomCases; ++i) {
    const Vector3 start = random.vector(-10, 10);
    const Vector3 end = random.uniform(0, 1) < 0.5 ? random.vector(-10, 10) : Vector3(start).add(random.vector(-1, 1));
    const Vector3 origin = random.vector(-10, 10);
    const Vector3 aim = pointAt(start, Vector3().subVectors(end, start), random.uniform(-0.5, 1.5));
    const Ray ray = makeRay(origin, randomDirection(random, origin, aim));
    Vector3 onRay, onSegment;
    const double sq = ray.distanceSqToSegment(start, end, onRay, onSegment);
    const SegmentReference expected = segmentByCandidates(ray, start, end);
    ASSERT_NEAR(sq, expected.sqrDistance, 1e-9) << "case " << i;
    // The returned points are on the ray and the segment, and as far apart as said.
    EXPECT_NEAR(distanceSq(onRay, onSegment), sq, 1e-9) << "case " << i;
    EXPECT_GE(Vector3().subVectors(onRay, origin).dot(ray.direction), -1e-12) << "case " << i;
    EXPECT_LE(ray.distanceSqToPoint(onRay), 1e-18 * std::max(1.0, onRay.dot(onRay))) << "case " << i;
    EXPECT_NEAR(onSegment.distanceTo(start) + onSegment.distanceTo(end), start.distanceTo(end), 1e-9) << i;
    // Away from parallel the closest points are unique.
    const double sine = Vector3().crossVectors(ray.direction, Vector3().subVectors(end, start).normalize()).length();
    if (sine > 0.1) {
      EXPECT_LE(onRay.distanceTo(expected.onRay), 1e-7) << "case " << i;
      EXPECT_LE(onSegment.distanceTo(expected.onSegment), 1e-7) << "case " << i;
    }
  }
}

}  // namespace
}  // namespace terravox::engine
