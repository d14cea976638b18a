// The terrain model, read with tinyobjloader and probed with brute-force vertical rays: named pieces, heights at
// the places the game uses, walkable slopes, open streets and roofed rooms that can be entered.

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <queue>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;

struct WorldPoint {
  double x, y, h;  // world: x east, y north, h up
};

struct Triangle {
  std::array<WorldPoint, 3> corners;
  std::string piece;
};

struct Place {
  const char* name;
  double x, y;
};

// Points of the rooms the game treats as indoors (a roof above them switches the indoor state on).
const Place kIndoorRooms[] = {
    {"armour shop", 384.26, 264.9},      {"gaming room", 364.01, 246.39},   {"bank", 375.4, 254.8},
    {"gaming room 2", 364.31, 247.71},   {"bottle shop", 375.64, 267.14},   {"brewery", 373.351, 241.526},
    {"butcher", 389.52, 245.9},          {"exercise yard", 365.82, 279.45}, {"chapel", 374.846, 272.103},
    {"hardware store", 380.48, 258.71},  {"knights' lodging", 383.968, 251.565}, {"old lady's home", 396.51, 240.98},
    {"Leanne's home", 399.82, 233.65},   {"Jeremy's home", 396.61, 302.11}, {"trading store", 384.037, 286.318},
    {"newsroom", 378.26, 281.06},        {"newsroom back room", 376.17, 281.29}, {"post office", 365.77, 273.56},
    {"property office", 407.11, 308},    {"prison", 368.479, 281.857},      {"prisoners' cell", 368.98, 280.33},
    {"Shepherds Baah", 381.65, 254.19},  {"Smelly Bottle", 392.83, 300.0},  {"smithy", 381.064, 239.75},
    {"second post office", 383.85, 257.93}, {"soup kitchen", 386.73, 243.16}, {"weapons shop", 383.71, 270.59},
    {"Trixie's house", 394.9, 296.43},
};

const Place kCourtyards[] = {{"beggar's courtyard", 373.936, 267.67}, {"dog's courtyard", 372.2, 269.8},
                             {"child's courtyard", 365.66, 231.75}};

// The terrain's triangles in world space, bucketed on a coarse grid so that each probe tests only the triangles
// whose footprint overlaps its cell; every test inside a bucket is exact.
class TerrainProbe {
 public:
  static const TerrainProbe& instance() {
    static const TerrainProbe probe;
    return probe;
  }

  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::vector<Triangle> triangles;

  // Height of the highest triangle of a piece containing the substring, straight below or above (x, y).
  std::vector<double> hits(double x, double y, const std::string& piece) const {
    std::vector<double> heights;
    const auto* list = bucket(x, y);
    if (!list) return heights;
    for (int index : *list) {
      const Triangle& t = triangles[static_cast<std::size_t>(index)];
      if (t.piece.find(piece) == std::string::npos) continue;
      if (const auto h = heightInside(t, x, y)) heights.push_back(*h);
    }
    return heights;
  }

  std::optional<double> ground(double x, double y) const {
    const auto heights = hits(x, y, "surface");
    if (heights.empty()) return std::nullopt;
    return *std::max_element(heights.begin(), heights.end());
  }

  // A roof above the height h at (x, y).
  bool roofAbove(double x, double y, double h) const {
    for (double roof : hits(x, y, "roof")) {
      if (roof > h) return true;
    }
    return false;
  }

  static std::optional<double> heightInside(const Triangle& t, double x, double y) {
    const auto& [a, b, c] = t.corners;
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::abs(d) < 1e-12) return std::nullopt;  // a vertical face has no height over a point
    const double wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
    const double wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
    const double wc = 1 - wa - wb;
    const double eps = -1e-9;
    if (wa < eps || wb < eps || wc < eps) return std::nullopt;
    return wa * a.h + wb * b.h + wc * c.h;
  }

 private:
  static constexpr double kBucket = 5;
  static constexpr int kColumns = 160, kRows = 160;  // 800 x 800 units from (-50, -50)
  std::vector<std::vector<int>> buckets_;

  const std::vector<int>* bucket(double x, double y) const {
    const int column = static_cast<int>(std::floor((x + 50) / kBucket));
    const int row = static_cast<int>(std::floor((y + 50) / kBucket));
    if (column < 0 || row < 0 || column >= kColumns || row >= kRows) return nullptr;
    return &buckets_[static_cast<std::size_t>(row * kColumns + column)];
  }

  TerrainProbe() {
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.mtl_search_path = (packRoot() / "assets/models/kelvara").string();
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile((packRoot() / "assets/models/kelvara/kelvara.obj").string(), config)) {
      throw std::runtime_error("tinyobjloader: " + reader.Error());
    }
    shapes = reader.GetShapes();
    materials = reader.GetMaterials();
    const auto& vertices = reader.GetAttrib().vertices;
    for (const auto& shape : shapes) {
      std::size_t offset = 0;
      for (unsigned char count : shape.mesh.num_face_vertices) {
        auto corner = [&](std::size_t i) {
          const auto v = static_cast<std::size_t>(shape.mesh.indices[offset + i].vertex_index) * 3;
          // The file is in scene space: scene (x, y, z) is world (x, -z, y).
          return WorldPoint{vertices[v], -vertices[v + 2], vertices[v + 1]};
        };
        for (std::size_t i = 2; i < count; ++i) triangles.push_back({{corner(0), corner(i - 1), corner(i)}, shape.name});
        offset += count;
      }
    }
    buckets_.resize(static_cast<std::size_t>(kColumns * kRows));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      const auto& c = triangles[i].corners;
      const double x0 = std::min({c[0].x, c[1].x, c[2].x}), x1 = std::max({c[0].x, c[1].x, c[2].x});
      const double y0 = std::min({c[0].y, c[1].y, c[2].y}), y1 = std::max({c[0].y, c[1].y, c[2].y});
      for (int row = std::max(0, static_cast<int>(std::floor((y0 + 50) / kBucket)));
           row <= std::min(kRows - 1, static_cast<int>(std::floor((y1 + 50) / kBucket))); ++row) {
        for (int column = std::max(0, static_cast<int>(std::floor((x0 + 50) / kBucket)));
             column <= std::min(kColumns - 1, static_cast<int>(std::floor((x1 + 50) / kBucket))); ++column) {
          buckets_[static_cast<std::size_t>(row * kColumns + column)].push_back(static_cast<int>(i));
        }
      }
    }
  }
};

double slopeOf(const Triangle& t) {
  const auto& [a, b, c] = t.corners;
  const double ux = b.x - a.x, uy = b.y - a.y, uh = b.h - a.h;
  const double vx = c.x - a.x, vy = c.y - a.y, vh = c.h - a.h;
  const double nx = uy * vh - uh * vy, ny = uh * vx - ux * vh, nh = ux * vy - uy * vx;
  if (nh == 0) return INFINITY;
  return std::hypot(nx, ny) / std::abs(nh);
}

TEST(TerrainModel, piecesAreNamedForTheirUseWithOneMaterialAndSimpleFaces) {
  const auto& probe = TerrainProbe::instance();
  for (const char* part : {"surface", "wall", "roof", "acropolis", "beach", "marenta"}) {
    SCOPED_TRACE(part);
    EXPECT_TRUE(std::any_of(probe.shapes.begin(), probe.shapes.end(),
                            [&](const tinyobj::shape_t& s) { return s.name.find(part) != std::string::npos; }));
  }
  for (const auto& shape : probe.shapes) {
    SCOPED_TRACE(shape.name);
    ASSERT_FALSE(shape.mesh.material_ids.empty());
    const int material = shape.mesh.material_ids.front();
    EXPECT_GE(material, 0) << "the material is in the library";
    EXPECT_TRUE(std::all_of(shape.mesh.material_ids.begin(), shape.mesh.material_ids.end(), [&](int id) { return id == material; }));
    EXPECT_TRUE(std::all_of(shape.mesh.num_face_vertices.begin(), shape.mesh.num_face_vertices.end(),
                            [](unsigned char n) { return n == 3 || n == 4; }));
    if (material >= 0) {
      EXPECT_FALSE(probe.materials[static_cast<std::size_t>(material)].diffuse_texname.empty());
    }
  }
}

TEST(TerrainModel, groundAtTheGamesPlacesIsLandOrSeaAsTheyNeed) {
  struct Row {
    Place place;
    double low, high;
  };
  const Row rows[] = {
      {{"default start on the beach", 379.08, 338.82}, 0.05, 0.6},  // dry land, and camera below 1: the shore sound plays
      {{"buoy in the sea", 472.31, 368}, -100, -0.4},
      {{"boat at the water's edge", 408.18, 328.47}, -100, 0.05},
      {{"boat landing", 407.021, 324.839}, 0.05, 100},
      {{"stable", 380, 339}, 0.05, 100},
      {{"field tent", 373.5, 334.056}, 0.05, 100},
      {{"battery", 467.69, 351.81}, 0.05, 100},
      {{"fortifications", 673.399, 546.944}, 0.05, 100},
      {{"kindling field", 197.269, 114.397}, 0.05, 100},
      {{"wild dog field", 123.096, 512.404}, 0.05, 100},
      {{"south sheep field", 393.97, 316.09}, 0.05, 100},
      {{"rocks of the hideout", 305.35, 432.52}, 0.05, 100},
  };
  const auto& probe = TerrainProbe::instance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.place.name);
    const auto h = probe.ground(row.place.x, row.place.y);
    ASSERT_TRUE(h.has_value());
    EXPECT_GE(*h, row.low);
    EXPECT_LE(*h, row.high);
  }
  // The walkable world has ground everywhere.
  for (double x = 0; x <= 698; x += 7) {
    for (double y = 0; y <= 650; y += 6.5) {
      ASSERT_TRUE(probe.ground(x, y).has_value()) << x << ", " << y;
    }
  }
}

TEST(TerrainModel, acropolisRisesMoreThanThreeAboveTheTown) {
  const auto& probe = TerrainProbe::instance();
  const double town = *probe.ground(380.0, 262.0);
  const Place high[] = {{"walkway", 438.84, 280.25}, {"stoa", 431.06, 273.42}, {"Propylaea", 431.09, 267.41},
                        {"Stoa of Psithyros", 427.39, 261.71}, {"plateau centre", 436, 271}};
  for (const Place& place : high) {
    SCOPED_TRACE(place.name);
    EXPECT_GT(*probe.ground(place.x, place.y), town + 3);
  }
}

TEST(TerrainModel, groundIsGentleEnoughToWalkAndRide) {
  // A fall is a drop of 2.5 within a heartbeat: walking (6 units a second) needs slopes under 0.4, and on the
  // acropolis a ridden horse (about 12.5 units a second) needs under 0.15. Steeper faces must be walls.
  const auto& probe = TerrainProbe::instance();
  int surfaces = 0;
  for (const Triangle& t : probe.triangles) {
    if (t.piece.find("surface") == std::string::npos) continue;
    ++surfaces;
    const double slope = slopeOf(t);
    const double cx = (t.corners[0].x + t.corners[1].x + t.corners[2].x) / 3;
    const double cy = (t.corners[0].y + t.corners[1].y + t.corners[2].y) / 3;
    const bool acropolis = cx >= 404 && cx <= 457 && cy >= 253 && cy <= 288;
    ASSERT_LT(slope, acropolis ? 0.15 : 0.4) << t.piece << " at " << cx << ", " << cy;
  }
  EXPECT_GT(surfaces, 1000);
}

TEST(TerrainModel, streetsAndCourtyardsAreOpenAndAboveTheShore) {
  const auto& probe = TerrainProbe::instance();
  // Under a roof or not, ground in the walled town stands at 0.7 or more, so the shore sound stays by the sea.
  for (double x = 357; x <= 404; x += 0.5) {
    for (double y = 195; y <= 311; y += 0.5) {
      const auto h = probe.ground(x, y);
      ASSERT_TRUE(h.has_value()) << x << ", " << y;
      ASSERT_GE(*h, 0.7) << x << ", " << y;
    }
  }
  for (const Place& yard : kCourtyards) {
    SCOPED_TRACE(yard.name);
    const double h = *probe.ground(yard.x, yard.y);
    EXPECT_FALSE(probe.roofAbove(yard.x, yard.y, h + 0.35));
  }
}

// 2D wall segments from the vertical wall faces.
std::vector<std::array<double, 4>> wallSegments(const TerrainProbe& probe) {
  std::vector<std::array<double, 4>> segments;
  for (const Triangle& t : probe.triangles) {
    if (t.piece.find("wall") == std::string::npos) continue;
    const auto& c = t.corners;
    // The two far-apart corners in plan give the wall's footprint.
    double best = -1;
    std::array<double, 4> segment{};
    for (int i = 0; i < 3; ++i) {
      for (int j = i + 1; j < 3; ++j) {
        const double d = std::hypot(c[i].x - c[j].x, c[i].y - c[j].y);
        if (d > best) {
          best = d;
          segment = {c[i].x, c[i].y, c[j].x, c[j].y};
        }
      }
    }
    if (best > 0) segments.push_back(segment);
  }
  return segments;
}

double distanceToSegment(double px, double py, const std::array<double, 4>& s) {
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  const double t = std::clamp(((px - s[0]) * dx + (py - s[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (s[0] + t * dx), py - (s[1] + t * dy));
}

TEST(TerrainModel, everyIndoorRoomIsRoofedAndHasAWayOut) {
  const auto& probe = TerrainProbe::instance();
  const auto walls = wallSegments(probe);
  ASSERT_FALSE(walls.empty());
  for (const Place& room : kIndoorRooms) {
    SCOPED_TRACE(room.name);
    const auto ground = probe.ground(room.x, room.y);
    ASSERT_TRUE(ground.has_value());
    // The camera stands 0.35 above the ground; the roof test casts up from there.
    EXPECT_TRUE(probe.roofAbove(room.x, room.y, *ground + 0.35));

    // Flood fill on a fine grid around the room: a person (kept 0.2 from any wall) must reach open sky.
    std::vector<std::array<double, 4>> near;
    for (const auto& wall : walls) {
      if (distanceToSegment(room.x, room.y, wall) < 5) near.push_back(wall);
    }
    constexpr double step = 0.125;
    constexpr int half = 28;
    constexpr int size = 2 * half + 1;
    auto free = [&](int i, int j) {
      const double x = room.x + (i - half) * step, y = room.y + (j - half) * step;
      return std::none_of(near.begin(), near.end(), [&](const auto& wall) { return distanceToSegment(x, y, wall) < 0.2; });
    };
    std::vector<char> seen(size * size, 0);
    std::queue<std::pair<int, int>> open;
    open.push({half, half});
    seen[half * size + half] = 1;
    bool outside = false;
    while (!open.empty() && !outside) {
      const auto [i, j] = open.front();
      open.pop();
      const double x = room.x + (i - half) * step, y = room.y + (j - half) * step;
      if (!probe.roofAbove(x, y, *probe.ground(x, y) + 0.35)) {
        outside = true;
        break;
      }
      const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& move : moves) {
        const int ni = i + move[0], nj = j + move[1];
        if (ni < 0 || nj < 0 || ni >= size || nj >= size || seen[nj * size + ni]) continue;
        seen[nj * size + ni] = 1;
        if (free(ni, nj)) open.push({ni, nj});
      }
    }
    EXPECT_TRUE(outside) << "no way out of the room that keeps clear of the walls";
  }
}

}  // namespace
