// The whole town started once. Right after the start no two meshes lie in one plane over each other (they would
// flicker as the depth test picks one or the other from frame to frame), no character stands in a wall or shut in
// a walled block without a way out to the open sky, and no wall stands between a shop's sign and its seller (the
// game layer's own wall and roof probes tell walls and roofs from the open). Creatures the player kills stay where
// they fell, in their death pose, facing as they fell and silent, whatever the scripts that answer the player's
// coming and going (strolls, walks, the dogs' habits, the rooms' greetings) do around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/BeachScripts.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/CoastWorld.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/town/Town.h"
#include "kelvara3d/town/WeaponsShop.h"
#include "kelvara3d/world/World.h"
#include "support/ActiveClips.h"
#include "support/TownFixture.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/SkinnedMesh.h"

namespace kelvara3d {
namespace {

using coast_test::arriveAt;
using coast_test::pauseFrames;
using coast_test::resumeFrames;
using terravox::Space;
using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// ---- Meshes in one plane --------------------------------------------------------------------------------------

using terravox::engine::Vector3;

// Two meshes count as lying in one plane when their planes are this close (world units are metres) and turned apart
// by less than a degree; as over each other when their outlines share more than this area.
constexpr double planeGap = 0.003;
const double parallel = std::cos(std::acos(-1.0) / 180);
constexpr double overlapArea = 1e-6;

using Triangle = std::array<Vector3, 3>;

// A mesh whose geometry is flat: its triangles in world space, their plane (unit normal and offset along it) and
// their world bounds.
struct FlatMesh {
  const terravox::engine::Object3D* node = nullptr;
  std::vector<Triangle> triangles;
  Vector3 normal;
  double offset = 0;
  Vector3 low{1e300, 1e300, 1e300};
  Vector3 high{-1e300, -1e300, -1e300};
};

Vector3 minus(const Vector3& a, const Vector3& b) {
  return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
Vector3 cross(const Vector3& a, const Vector3& b) {
  return Vector3().crossVectors(a, b);
}

// Every mesh in the scene whose geometry has no depth along one of its own axes (pictures and signs, their frames),
// shown now or not: hidden ones show when the player comes near or taps. Skinned meshes bend and are left out.
std::vector<FlatMesh> flatMeshes(terravox::engine::Object3D& scene) {
  std::vector<FlatMesh> found;
  scene.updateMatrixWorld(true);
  scene.traverse([&found](terravox::engine::Object3D& node) {
    if (dynamic_cast<terravox::engine::Mesh*>(&node) == nullptr) return;
    if (dynamic_cast<terravox::engine::SkinnedMesh*>(&node) != nullptr || !node.geometry) return;
    const auto& geometry = *node.geometry;
    const auto position = geometry.getAttribute("position");
    if (!position || position->count() < 3) return;
    if (!geometry.boundingBox) node.geometry->computeBoundingBox();
    const Vector3 size = minus(geometry.boundingBox->max, geometry.boundingBox->min);
    const double widest = std::max({size.x, size.y, size.z});
    if (std::min({size.x, size.y, size.z}) > widest * 1e-6) return;
    FlatMesh mesh;
    mesh.node = &node;
    const auto& index = geometry.getIndex();
    const auto vertex = [&](size_t i) {
      Vector3 point;
      point.fromBufferAttribute(*position, index ? static_cast<size_t>(index->getX(i)->toInt()) : i);
      return point.applyMatrix4(node.matrixWorld);
    };
    const size_t count = index ? index->count() : position->count();
    double largest = 0;
    for (size_t i = 0; i + 2 < count; i += 3) {
      const Triangle triangle{vertex(i), vertex(i + 1), vertex(i + 2)};
      const Vector3 normal = cross(minus(triangle[1], triangle[0]), minus(triangle[2], triangle[0]));
      if (normal.length() > largest) {
        largest = normal.length();
        mesh.normal = normal;
      }
      for (const Vector3& corner : triangle) {
        mesh.low.min(corner);
        mesh.high.max(corner);
      }
      mesh.triangles.push_back(triangle);
    }
    if (largest == 0) return;
    mesh.normal.normalize();
    mesh.offset = mesh.normal.dot(mesh.triangles.front()[0]);
    found.push_back(std::move(mesh));
  });
  return found;
}

struct Point {
  double u;
  double v;
};

double signedArea(const std::vector<Point>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    twice += a.u * b.v - b.u * a.v;
  }
  return twice / 2;
}

// The part of `subject` inside the counter-clockwise triangle `clip` (both convex).
std::vector<Point> clipped(std::vector<Point> subject, const std::vector<Point>& clip) {
  for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
    const Point& a = clip[e];
    const Point& b = clip[(e + 1) % clip.size()];
    const auto side = [&](const Point& p) { return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u); };
    std::vector<Point> kept;
    for (size_t i = 0; i < subject.size(); ++i) {
      const Point& p = subject[i];
      const Point& q = subject[(i + 1) % subject.size()];
      const double sp = side(p);
      const double sq = side(q);
      if (sp >= 0) kept.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        kept.push_back({p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)});
      }
    }
    subject = std::move(kept);
  }
  return subject;
}

// Whether two flat meshes lie in one plane with outlines that share more than `overlapArea`.
bool overlapInOnePlane(const FlatMesh& a, const FlatMesh& b) {
  for (double Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
    if (a.low.*axis > b.high.*axis + planeGap || b.low.*axis > a.high.*axis + planeGap) return false;
  }
  if (std::abs(a.normal.dot(b.normal)) < parallel) return false;
  for (const auto& [mesh, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (const Triangle& triangle : other->triangles) {
      for (const Vector3& corner : triangle) {
        if (std::abs(mesh->normal.dot(corner) - mesh->offset) > planeGap) return false;
      }
    }
  }
  // Both in a's plane, on two axes across its normal.
  const Vector3 across = std::abs(a.normal.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  const Vector3 u = cross(a.normal, across).normalize();
  const Vector3 v = cross(a.normal, u);
  const auto flat = [&](const Triangle& triangle) {
    std::vector<Point> points;
    for (const Vector3& corner : triangle) points.push_back({u.dot(corner), v.dot(corner)});
    if (signedArea(points) < 0) std::reverse(points.begin(), points.end());
    return points;
  };
  double shared = 0;
  for (const Triangle& one : a.triangles) {
    const std::vector<Point> clip = flat(one);
    for (const Triangle& two : b.triangles) {
      shared += signedArea(clipped(flat(two), clip));
      if (shared > overlapArea) return true;
    }
  }
  return false;
}

// The mesh's name or its nearest named ancestor's, and where its middle stands in world coordinates.
std::string describe(const FlatMesh& mesh) {
  std::string name;
  for (const terravox::engine::Object3D* node = mesh.node; node != nullptr && name.empty(); node = node->parent()) {
    name = node->name;
  }
  Vector3 middle = mesh.low;
  middle.add(mesh.high).multiplyScalar(0.5);
  const Vector3 at = Space::localToWorld(middle.x, middle.y, middle.z);
  char place[96];
  std::snprintf(place, sizeof place, " at (%.2f, %.2f, %.2f)", at.x, at.y, at.z);
  return (name.empty() ? std::string("(unnamed)") : name) + place;
}

// How far from a character's feet the probes run: about the middle of a person's body.
constexpr double bodyHeight = 0.2;
// Half a person's width: a wall nearer than this to the standing point cuts through the body.
constexpr double bodyRadius = 0.1;
// The step and the reach of the search for a way out.
constexpr double searchStep = 0.25;
constexpr int searchReach = 24;

// ---- Characters and walls ------------------------------------------------------------------------------------

// Scene-space place of a node.
Vector3 sceneAt(const terravox::engine::Object3D& node) {
  Vector3 at;
  at.setFromMatrixPosition(node.matrixWorld);
  return at;
}

// The distance from `from` along the horizontal scene direction (dx, dz) to the nearest wall, or -1 when none.
double wallAlong(const Vector3& from, double dx, double dz) {
  // The wall probe casts from its first point away from its second.
  return Space::wallIntersectDistance(from.x, from.y, from.z, from.x - dx, from.y, from.z - dz);
}

bool wallWithin(const Vector3& from, double dx, double dz, double distance) {
  const double hit = wallAlong(from, dx, dz);
  return hit >= 0 && hit < distance;
}

bool roofAbove(const Vector3& at) {
  return Space::roofInteresectDistance(at.x, at.y, at.z) >= 0;
}

// The nearest wall around the point, over sixteen horizontal directions (-1 when none is hit).
double nearestWall(const Vector3& at) {
  double nearest = -1;
  for (int i = 0; i < 16; ++i) {
    const double angle = i * std::numbers::pi / 8;
    const double hit = wallAlong(at, std::cos(angle), std::sin(angle));
    if (hit >= 0 && (nearest < 0 || hit < nearest)) nearest = hit;
  }
  return nearest;
}

// Whether a walk in steps along the four axes, never through a wall, gets from the point to a place without a roof
// above it within the search's reach.
bool wayOut(const Vector3& start) {
  std::set<std::pair<int, int>> seen{{0, 0}};
  std::queue<std::pair<int, int>> next;
  next.push({0, 0});
  const std::array<std::pair<int, int>, 4> steps{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  while (!next.empty()) {
    const auto [i, j] = next.front();
    next.pop();
    const Vector3 at(start.x + i * searchStep, start.y, start.z + j * searchStep);
    if (!roofAbove(at)) return true;
    for (const auto& [di, dj] : steps) {
      const std::pair<int, int> to{i + di, j + dj};
      if (std::abs(to.first) > searchReach || std::abs(to.second) > searchReach || seen.count(to)) continue;
      if (wallWithin(at, di, dj, searchStep + 1e-6)) continue;
      seen.insert(to);
      next.push(to);
    }
  }
  return false;
}

// The characters in the scene: every listed actor placed in it and every character the page registers.
std::vector<Pointer> charactersInScene(StateKelvara3D& state) {
  std::vector<Pointer> found;
  std::set<const terravox::engine::Object3D*> known;
  auto add = [&](const Pointer& node) {
    const terravox::engine::Object3D* top = node.get();
    while (top->parent() != nullptr) top = top->parent();
    if (top != state.scene.get() || !known.insert(node.get()).second) return;
    found.push_back(node);
  };
  for (const Pointer& actor : terravox::Actor::actorlist()) add(actor);
  for (const Pointer& npc : state.npcs) add(npc);
  return found;
}

// ---- Dead creatures -------------------------------------------------------------------------------------------

// Far from every creature and from the rooms around them: the kindling field in the west.
constexpr double awayX = 197.269;
constexpr double awayY = 114.397;

class WholeTownTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { TownFixture::release(); }
  static TownFixture& town() {
    TownFixture::Options options;
    options.districts = Town::districts().size();
    options.sounds = coast_test::coastSounds();
    // The spy hunt at the stage where Simon stands by the bandit, so that both can be killed.
    options.store = {{"journalist2newsroomseen", true}, {"journalist2beachseen", true}};
    return TownFixture::shared(options);
  }
  // The first living registered character of that name.
  static Pointer living(StateKelvara3D& state, const std::string& name) {
    for (const Pointer& npc : state.npcs) {
      if (terravox::Mob::getName(*npc) == name && !StateKelvara3D::actorIsDead(*npc)) return npc;
    }
    return nullptr;
  }
};

TEST_F(WholeTownTest, NoTwoMeshesLieInOnePlaneOverEachOther) {
  TownFixture& town = this->town();
  const std::vector<FlatMesh> meshes = flatMeshes(*town.state->scene);
  // The scan sees the town's pictures: the bottle-shop sign (world x 378, y 267.6) among them.
  EXPECT_TRUE(std::any_of(meshes.begin(), meshes.end(), [](const FlatMesh& mesh) {
    const Vector3 at = Space::localToWorld((mesh.low.x + mesh.high.x) / 2, 0, (mesh.low.z + mesh.high.z) / 2);
    return std::hypot(at.x - 378, at.y - 267.6) < 0.1;
  }));
  std::vector<std::string> pairs;
  for (size_t i = 0; i < meshes.size(); ++i) {
    for (size_t j = i + 1; j < meshes.size(); ++j) {
      if (overlapInOnePlane(meshes[i], meshes[j])) pairs.push_back(describe(meshes[i]) + " and " + describe(meshes[j]));
    }
  }
  EXPECT_EQ(pairs, std::vector<std::string>{}) << pairs.size() << " pairs among " << meshes.size() << " flat meshes";
}

TEST_F(WholeTownTest, NoCharacterStandsInAWallOrShutInsideABuilding) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  state.scene->updateMatrixWorld();
  const std::vector<Pointer> characters = charactersInScene(state);
  ASSERT_GT(characters.size(), 50u);
  for (const Pointer& character : characters) {
    Vector3 at = sceneAt(*character);
    at.y += bodyHeight;
    const Vector3 world = Space::localToWorld(at.x, at.y, at.z);
    SCOPED_TRACE(terravox::Mob::getName(*character) + " at " + std::to_string(world.x) + ", " +
                 std::to_string(world.y));
    const double wall = nearestWall(at);
    EXPECT_TRUE(wall < 0 || wall >= bodyRadius) << "a wall " << wall << " away";
    EXPECT_TRUE(wayOut(at)) << "walled in";
  }
}

// Each shop's sign or counter and its seller: the player who sees the sign sees who sells.
TEST_F(WholeTownTest, NoWallStandsBetweenAShopsSignAndItsSeller) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  const MarketQuarter& market = *state.world->marketQuarter;
  const platform::Value* beach = state.world->scripts.find(BeachStable::beachScriptsKey);
  ASSERT_NE(beach, nullptr);
  const std::vector<std::pair<std::string, std::shared_ptr<Shop>>> shops{
      {"bottle shop", market.bottleShop},
      {"butcher", market.butcherShop},
      {"hardware store", market.hardwareStore},
      {"trading store", market.tradingStore},
      {"armour shop", beach->asObject<BeachScripts>()->armourShop},
      {"weapons shop", TavernsQuarter::of(*state.world)->weaponsShop->shop},
  };
  state.scene->updateMatrixWorld();
  for (const auto& [name, shop] : shops) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shop && shop->counter() && shop->keeper());
    const Vector3 sign = TownFixture::boundsCentre(*shop->counter());
    Vector3 seller = sceneAt(*shop->keeper());
    seller.y += bodyHeight;
    const double length = sign.distanceTo(seller);
    const double hit = Space::wallIntersectDistance(sign.x, sign.y, sign.z, 2 * sign.x - seller.x,
                                                    2 * sign.y - seller.y, 2 * sign.z - seller.z);
    EXPECT_TRUE(hit < 0 || hit > length) << "a wall " << hit << " from the sign, the seller " << length;
  }
}

// Every character the player can kill, by the name it is registered under, in groups struck down one after
// another before any is visited again: a death that sets another on the player (the next digger, the bandit at
// Simon's side) is followed at once by the attacker's, or the player would die of his blows in the minute beside
// the body. Simon and the bandit fall only to blows struck while the other is near, so the spy hunt is at the stage
// where Simon stands by the bandit; killing both ends the hunt, so they come last.
const std::vector<std::vector<std::string>>& killable() {
  static const std::vector<std::vector<std::string>> groups{
      {"sheep"},     {"crab"},      {"wilddog"},
      {"dog"},       {"rat"},       {"cat"},
      {"child"},     {"begger"},    {"oldlady"},
      {"citizen6"},  {"drhector"},  {"shoveler", "shoveler2", "citizeniii"},
      {"sheperd2"},  {"trixie"},    {"storemanii"},
      {"smithyii"},  {"trixie3"},   {"fluteresident"},
      {"citizenii"}, {"citizen42"}, {"citizen22ii"},
      {"homeless"},  {"citizen62"}, {"prisoner"},
      {"prisoner2"}, {"citizen5"},  {"leanne"},
      {"jeremy"},    {"sarah"},     {"Simon", "bandit"},
  };
  return groups;
}

// A creature struck down: where the player struck from, and where, how and facing where its body lay once fallen.
struct Body {
  std::string name;
  Pointer creature;
  terravox::engine::Vector3 struckFrom;
  terravox::engine::Vector3 place;
  double heading = 0;
  std::vector<std::string> lying;
};

// Each is struck down with a sword where it stands, after the player's coming has set it going; the player goes
// far away, comes back to where he struck from and stays a minute, while the scripts of the place (a room's
// handler such as the soup kitchen's, the character's own triggers) run around the body. It keeps its place, pose
// and heading, and says nothing.
TEST_F(WholeTownTest, AKilledCreaturesBodyKeepsItsPlacePoseAndHeadingAndSaysNothingWhenThePlayerComesBack) {
  TownFixture& town = this->town();
  StateKelvara3D& state = *town.state;
  StateKelvara3D::weapon = "sword";
  // What the bodies say, heard beside the fixture's own record, which comes back however the test ends.
  struct Listening {
    decltype(terravox::Mob::said) fixtures = terravox::Mob::said;
    ~Listening() { terravox::Mob::said = fixtures; }
  } listening;
  std::map<const terravox::engine::Object3D*, std::vector<std::string>> spoken;
  terravox::Mob::said = [&](const terravox::engine::Object3D& character, const std::string& text) {
    spoken[&character].push_back(text);
    if (listening.fixtures) listening.fixtures(character, text);
  };
  const auto strikeDown = [&](const std::string& name, Body& body) {
    state.setHealth(1.0);
    body.name = name;
    body.creature = living(state, name);
    ASSERT_TRUE(body.creature);
    const Pointer& creature = body.creature;
    auto at = Space::localToWorldObj(*creature);
    ASSERT_GT(std::hypot(at.x - awayX, at.y - awayY), 100.0);
    arriveAt(town, at.x, at.y - 1);
    // A blow lands on the nearest character in reach in front, and a peaceful citizen struck knocks the player out:
    // the player stands beside the creature on the first side, of eight, from which the blow would land on it, and
    // strikes from there at once. A creature on the move is followed to each side.
    bool aimed = false;
    for (int side = 0; side < 8 && !aimed; ++side) {
      const double angle = side * std::numbers::pi / 4;
      at = Space::localToWorldObj(*creature);
      town.walkTo(at.x - 0.2 * std::sin(angle), at.y - 0.2 * std::cos(angle));
      body.struckFrom = terravox::You::getWorldPos();
      terravox::Camera::setTurn(
          terravox::Math::getAngleBetweenPoints(body.struckFrom, Space::localToWorldObj(*creature)));
      aimed = state.blowTarget() == creature;
    }
    ASSERT_TRUE(aimed) << "every side's blow lands on someone else or no one";
    state.playerAttack();
    ASSERT_TRUE(StateKelvara3D::actorIsDead(*creature)) << "can attack: " << state.canAttack;
    spoken.erase(creature.get());
    // The knock-back, then "die" and the death pose.
    town.advance(3.5);
    body.place = Space::localToWorldObj(*creature);
    body.heading = Space::getObjTurn(*creature);
    body.lying = terravox_test::activeClips(*creature);
    EXPECT_NE(std::find(body.lying.begin(), body.lying.end(), "dead"), body.lying.end());
  };
  for (const auto& group : killable()) {
    std::vector<Body> bodies(group.size());
    for (size_t i = 0; i < group.size(); ++i) {
      SCOPED_TRACE(group[i]);
      strikeDown(group[i], bodies[i]);
      if (HasFatalFailure()) return;
    }
    for (const Body& body : bodies) {
      SCOPED_TRACE(body.name);
      state.setHealth(1.0);
      arriveAt(town, awayX, awayY);
      arriveAt(town, body.struckFrom.x, body.struckFrom.y);
      // A minute of the scripts' timers, then frames again, which carry any walk or turn begun meanwhile to where
      // it got and show any line that came due.
      pauseFrames(town);
      town.advance(60);
      resumeFrames(town);
      town.advance(0.4);
      const auto now = Space::localToWorldObj(*body.creature);
      EXPECT_NEAR(now.x, body.place.x, 1e-6);
      EXPECT_NEAR(now.y, body.place.y, 1e-6);
      EXPECT_NEAR(Space::getObjTurn(*body.creature), body.heading, 1e-6);
      EXPECT_EQ(terravox_test::activeClips(*body.creature), body.lying);
      EXPECT_EQ(spoken[body.creature.get()], std::vector<std::string>{});
      // Nor is a line waiting to be shown.
      for (const char* due : {terravox::ObjectExtra::nextSpeech, terravox::ObjectExtra::nextChatter}) {
        EXPECT_EQ(terravox::ObjectExtra::getNumber(*body.creature, due).value_or(-1), -1) << due;
      }
      ASSERT_GT(state.health, 0) << "the player was killed meanwhile";
    }
  }
  StateKelvara3D::weapon.clear();
  state.setHealth(1.0);
}

}  // namespace
}  // namespace kelvara3d
