#include "Terrain.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "Numbers.h"

namespace assetpack {

namespace {

constexpr double kWorldWidth = 700;
constexpr double kWorldDepth = 650;
constexpr double kGridStep = 2.5;

// Building grid: 0.5-unit cells over the part of the town that has houses.
constexpr double kBuildX0 = 355, kBuildY0 = 225, kCellSize = 0.5;
constexpr int kBuildColumns = 120, kBuildRows = 180;

// The acropolis plateau and the slope of the ground that leads up to it on every side.
constexpr double kPlateauX0 = 426, kPlateauX1 = 447, kPlateauY0 = 258, kPlateauY1 = 285;
constexpr double kPlateauHeight = 4.3;
constexpr double kAcropolisSlope = 0.11;
// The box the acropolis piece and its detail picture cover.
constexpr double kAcropolisX0 = 404, kAcropolisX1 = 457, kAcropolisY0 = 253, kAcropolisY1 = 288;
// The walled town.
constexpr double kTownX0 = 357, kTownX1 = 404, kTownY0 = 195, kTownY1 = 311;

struct Point {
  double x, y;
};

// The sea: the bay north of the town and the open water to the north-east, as a polygon (world x, y). Land
// west of the bay reaches north to the bandits' hideout; the shore runs past the beach, the boat landing, the
// battery and the new fortifications in the far east.
const Point kSea[] = {{352, 660},   {352, 400},   {360, 352}, {395, 349}, {404, 331}, {408, 327.6}, {420, 327},
                      {445, 339},   {466, 361},   {485, 364}, {560, 432}, {660, 548}, {710, 575}, {710, 660}};

// Points of the rooms that are indoors: each stands under a roof, inside walls with a door to the street.
const Point kIndoorRooms[] = {
    {384.26, 264.9},   {364.01, 246.39}, {375.4, 254.8},   {364.31, 247.71}, {375.64, 267.14},  {373.351, 241.526},
    {389.52, 245.9},   {365.82, 279.45}, {374.846, 272.103}, {380.48, 258.71}, {383.968, 251.565}, {396.51, 240.98},
    {399.82, 233.65},  {396.61, 302.11}, {384.037, 286.318}, {378.26, 281.06}, {376.17, 281.29},  {365.77, 273.56},
    {407.11, 308},     {368.479, 281.857}, {368.98, 280.33}, {381.65, 254.19}, {392.83, 300.0},   {381.064, 239.75},
    {383.85, 257.93},  {386.73, 243.16}, {383.71, 270.59},  {394.9, 296.43},
};

// Courtyards stay open to the sky.
const Point kCourtyards[] = {{373.936, 267.67}, {372.2, 269.8}, {365.66, 231.75}};

// People who stand inside a room close to its side: the room reaches at least kStandingClearance past each, so
// no wall cuts through a body.
const Point kIndoorStandingPoints[] = {
    {376.44, 267.14},  // the bottle-shop owner
    {390.52, 245.9},   // the butcher
    {379.58, 258.71},  // the hardware storeman
    {383.71, 271.49},  // the weaponer
    {393.93, 299.85},  // a guest at the Smelly Bottle's table
    {394.0, 299.38},   // the Smelly Bottle's seat, where the sea gazer and a dining player sit
};
constexpr double kStandingClearance = 0.3;

// Each shop's sign or counter and the seller behind it. The walls the line between them crosses stay open, with
// their neighbours along the same wall, so the player sees who sells from where the sign is seen.
struct Sightline {
  Point sign, seller;
};
const Sightline kShopSightlines[] = {
    {{378, 267.6}, {376.44, 267.14}},      // bottle shop
    {{390.04, 246.33}, {390.52, 245.9}},   // butcher
    {{380.34, 259.14}, {379.58, 258.71}},  // hardware store
    {{384.14, 285.03}, {384.69, 284.81}},  // trading store
    {{385.15, 264}, {384.96, 264.4}},      // armour shop
    {{383.45, 272.4}, {383.71, 271.49}},   // weapons shop
};

constexpr double kRoomHalfSize = 1.1;
constexpr double kCourtyardClearance = 0.9;
constexpr double kRoofAboveGround = 0.65;

// Whether the segments a-b and c-d meet, touching ends included.
bool segmentsMeet(Point a, Point b, Point c, Point d) {
  constexpr double kTouch = 1e-9;
  auto side = [](Point p, Point q, Point r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  auto within = [](Point p, Point q, Point r) {
    return std::min(p.x, q.x) - kTouch <= r.x && r.x <= std::max(p.x, q.x) + kTouch &&
           std::min(p.y, q.y) - kTouch <= r.y && r.y <= std::max(p.y, q.y) + kTouch;
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  if (((d1 > kTouch && d2 < -kTouch) || (d1 < -kTouch && d2 > kTouch)) &&
      ((d3 > kTouch && d4 < -kTouch) || (d3 < -kTouch && d4 > kTouch))) {
    return true;
  }
  return (std::abs(d1) <= kTouch && within(c, d, a)) || (std::abs(d2) <= kTouch && within(c, d, b)) ||
         (std::abs(d3) <= kTouch && within(a, b, c)) || (std::abs(d4) <= kTouch && within(a, b, d));
}

double distanceToPlateau(double x, double y) {
  const double dx = std::max({kPlateauX0 - x, 0.0, x - kPlateauX1});
  const double dy = std::max({kPlateauY0 - y, 0.0, y - kPlateauY1});
  return std::hypot(dx, dy);
}

bool inBox(double x, double y, double x0, double x1, double y0, double y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// Scene-space vertex text of a world point.
std::string vertexLine(double x, double y, double h) {
  return "v " + formatRounded(x, 3) + " " + formatRounded(h, 4) + " " + formatRounded(-y, 3) + "\n";
}

std::string uvLine(double u, double v) { return "vt " + formatRounded(u, 5) + " " + formatRounded(v, 5) + "\n"; }

double smoothNoise(double x, double y, double phaseX, double phaseY) {
  return 0.5 + 0.25 * (std::sin(x / 37.0 + phaseX) * std::sin(y / 43.0 + phaseY)) +
         0.25 * std::sin((x + y) / 71.0 + phaseX * 0.5);
}

}  // namespace

Terrain::Terrain(Random& random) : hillPhaseX_(random.range(0, 6.283)), hillPhaseY_(random.range(0, 6.283)) {
  planBuildings();
}

double Terrain::seaDistance(double x, double y) {
  const std::size_t count = std::size(kSea);
  double nearest = 1e30;
  bool inside = false;
  for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
    const Point& a = kSea[i];
    const Point& b = kSea[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
    nearest = std::min(nearest, ex * ex + ey * ey);
  }
  return inside ? std::sqrt(nearest) : -std::sqrt(nearest);
}

double Terrain::baseHeight(double x, double y) const {
  const double inland = -seaDistance(x, y);
  if (inland < 0) return std::max(0.1 * inland, -4.0);
  // A beach rising 0.04 per unit for 15 units, then a bank up to the town's level of 1.
  double h = inland < 15 ? 0.04 * inland : std::min(0.6 + 0.08 * (inland - 15), 1.0);
  // Gentle hills away from the town and the shore; their steepest slope stays well under a walker's limit.
  const double fromTown = std::sqrt((x - 385) * (x - 385) + (y - 265) * (y - 265));
  const double weight = std::clamp((fromTown - 110) / 70, 0.0, 1.0) * std::clamp((inland - 30) / 40, 0.0, 1.0);
  h += weight * 4.0 * smoothNoise(x, y, hillPhaseX_, hillPhaseY_);
  return h;
}

double Terrain::height(double x, double y) const {
  const double mound = kPlateauHeight - kAcropolisSlope * distanceToPlateau(x, y);
  return std::max(baseHeight(x, y), mound);
}

bool Terrain::indoorCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= kBuildColumns || row >= kBuildRows) return false;
  return indoor_[static_cast<std::size_t>(row * kBuildColumns + column)];
}

bool Terrain::roofed(double x, double y) const {
  const int column = static_cast<int>(std::floor((x - kBuildX0) / kCellSize));
  const int row = static_cast<int>(std::floor((y - kBuildY0) / kCellSize));
  return indoorCell(column, row);
}

void Terrain::planBuildings() {
  indoor_.assign(static_cast<std::size_t>(kBuildColumns * kBuildRows), false);
  roofHeight_.assign(indoor_.size(), 0);
  for (int row = 0; row < kBuildRows; ++row) {
    for (int column = 0; column < kBuildColumns; ++column) {
      const double cx = kBuildX0 + (column + 0.5) * kCellSize;
      const double cy = kBuildY0 + (row + 0.5) * kCellSize;
      bool inside = false;
      for (const Point& room : kIndoorRooms) {
        inside = inside || (std::abs(cx - room.x) <= kRoomHalfSize && std::abs(cy - room.y) <= kRoomHalfSize);
      }
      for (const Point& person : kIndoorStandingPoints) {
        const double reach = kCellSize / 2 + kStandingClearance;
        inside = inside || (std::abs(cx - person.x) < reach && std::abs(cy - person.y) < reach);
      }
      for (const Point& yard : kCourtyards) {
        if (std::abs(cx - yard.x) <= kCourtyardClearance && std::abs(cy - yard.y) <= kCourtyardClearance) inside = false;
      }
      const std::size_t index = static_cast<std::size_t>(row * kBuildColumns + column);
      indoor_[index] = inside;
      roofHeight_[index] = height(cx, cy) + kRoofAboveGround;
    }
  }
  // The edges of indoor cells that face open cells, each as (column, row, side) of its indoor cell.
  enum Side { south, north, west, east };
  struct CellEdge {
    int column, row;
    Side side;
    Edge edge;
  };
  std::vector<CellEdge> edges;
  for (int row = 0; row < kBuildRows; ++row) {
    for (int column = 0; column < kBuildColumns; ++column) {
      if (!indoorCell(column, row)) continue;
      const double x0 = kBuildX0 + column * kCellSize, x1 = x0 + kCellSize;
      const double y0 = kBuildY0 + row * kCellSize, y1 = y0 + kCellSize;
      if (!indoorCell(column, row - 1)) edges.push_back({column, row, south, {x0, y0, x1, y0}});
      if (!indoorCell(column, row + 1)) edges.push_back({column, row, north, {x0, y1, x1, y1}});
      if (!indoorCell(column - 1, row)) edges.push_back({column, row, west, {x0, y0, x0, y1}});
      if (!indoorCell(column + 1, row)) edges.push_back({column, row, east, {x1, y0, x1, y1}});
    }
  }
  // Edges left open: an opening is an edge and its two neighbours along the same wall line.
  std::set<std::tuple<int, int, int>> open;
  auto opening = [&open](int column, int row, Side side) {
    const bool across = side == south || side == north;
    for (int k = -1; k <= 1; ++k) open.insert({column + (across ? k : 0), row + (across ? 0 : k), side});
  };
  // Doors: from every room point straight south to the first open cell.
  for (const Point& room : kIndoorRooms) {
    const int column = static_cast<int>(std::floor((room.x - kBuildX0) / kCellSize));
    int row = static_cast<int>(std::floor((room.y - kBuildY0) / kCellSize));
    while (indoorCell(column, row - 1)) --row;
    opening(column, row, south);
  }
  // Shop fronts: where the line from a sign to its seller meets a wall.
  for (const Sightline& sight : kShopSightlines) {
    for (const CellEdge& e : edges) {
      if (segmentsMeet(sight.sign, sight.seller, {e.edge.x0, e.edge.y0}, {e.edge.x1, e.edge.y1})) {
        opening(e.column, e.row, e.side);
      }
    }
  }
  for (const CellEdge& e : edges) {
    if (!open.count({e.column, e.row, e.side})) walls_.push_back(e.edge);
  }
}

std::string Terrain::objText() const {
  std::string out;
  out.reserve(8 << 20);
  out += "# Kelvara terrain: world (x, y, h) written as (x, h, -y)\nmtllib kelvara.mtl\n";
  const int columns = static_cast<int>(kWorldWidth / kGridStep) + 1;
  const int rows = static_cast<int>(kWorldDepth / kGridStep) + 1;
  // Ground vertices with their world texture coordinates (same index), then acropolis coordinates.
  std::vector<double> heights(static_cast<std::size_t>(columns * rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double x = c * kGridStep, y = r * kGridStep;
      heights[static_cast<std::size_t>(r * columns + c)] = height(x, y);
      out += vertexLine(x, y, heights[static_cast<std::size_t>(r * columns + c)]);
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) out += uvLine(c * kGridStep / kWorldWidth, r * kGridStep / kWorldDepth);
  }
  const int groundUvs = columns * rows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double x = c * kGridStep, y = r * kGridStep;
      out += uvLine((x - kAcropolisX0) / (kAcropolisX1 - kAcropolisX0), (y - kAcropolisY0) / (kAcropolisY1 - kAcropolisY0));
    }
  }

  // Each grid cell is two triangles; a triangle belongs to the piece its centre falls in.
  enum Piece { land, beach, seabed, town, acropolis, pieceCount };
  const char* names[pieceCount] = {"surface_land", "surface_beach", "surface_seabed", "surface_marenta", "surface_acropolis"};
  const char* materials[pieceCount] = {"ground", "ground", "ground", "ground", "acropolis"};
  std::string faces[pieceCount];
  auto classify = [&](double x, double y, double h) {
    if (inBox(x, y, kAcropolisX0, kAcropolisX1, kAcropolisY0, kAcropolisY1)) return acropolis;
    if (inBox(x, y, kTownX0, kTownX1, kTownY0, kTownY1)) return town;
    if (h < -0.3) return seabed;
    if (h < 0.6) return beach;
    return land;
  };
  auto corner = [&](int index, Piece piece) {
    const int uv = piece == acropolis ? groundUvs + index : index;
    return std::to_string(index + 1) + "/" + std::to_string(uv + 1);
  };
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      const int triangles[2][3] = {{a, b, e}, {a, e, d}};
      for (const auto& t : triangles) {
        double cx = 0, cy = 0, ch = 0;
        for (int k : t) {
          cx += (k % columns) * kGridStep / 3;
          cy += (k / columns) * kGridStep / 3;
          ch += heights[static_cast<std::size_t>(k)] / 3;
        }
        const Piece piece = classify(cx, cy, ch);
        faces[piece] += "f " + corner(t[0], piece) + " " + corner(t[1], piece) + " " + corner(t[2], piece) + "\n";
      }
    }
  }
  for (int piece = 0; piece < pieceCount; ++piece) {
    if (faces[piece].empty()) continue;
    out += "o ";
    out += names[piece];
    out += "\nusemtl ";
    out += materials[piece];
    out += "\n";
    out += faces[piece];
  }

  // Buildings: walls and roofs, both faces of each so rays from inside and outside find them.
  int nextVertex = columns * rows + 1;
  int nextUv = 2 * groundUvs + 1;
  out += uvLine(0, 0) + uvLine(1, 0) + uvLine(1, 1) + uvLine(0, 1);
  const int quadUv = nextUv;
  nextUv += 4;
  auto quad = [&](std::string& text, const double (&p)[4][3]) {
    for (const auto& corner : p) text += vertexLine(corner[0], corner[1], corner[2]);
    const int v = nextVertex;
    nextVertex += 4;
    auto ref = [&](int i) { return std::to_string(v + i) + "/" + std::to_string(quadUv + i); };
    text += "f " + ref(0) + " " + ref(1) + " " + ref(2) + " " + ref(3) + "\n";
    text += "f " + ref(0) + " " + ref(3) + " " + ref(2) + " " + ref(1) + "\n";
  };
  std::string walls = "o wall_buildings\nusemtl walls\n";
  for (const Edge& edge : walls_) {
    const double mx = (edge.x0 + edge.x1) / 2, my = (edge.y0 + edge.y1) / 2;
    // The wall reaches from below the lower side of the ground to the roof.
    const double bottom = std::min(height(edge.x0, edge.y0), height(edge.x1, edge.y1)) - 0.1;
    const double top = height(mx, my) + kRoofAboveGround;
    const double corners[4][3] = {{edge.x0, edge.y0, bottom}, {edge.x1, edge.y1, bottom}, {edge.x1, edge.y1, top}, {edge.x0, edge.y0, top}};
    quad(walls, corners);
  }
  std::string roofs = "o roof_buildings\nusemtl roofs\n";
  for (int row = 0; row < kBuildRows; ++row) {
    for (int column = 0; column < kBuildColumns; ++column) {
      if (!indoorCell(column, row)) continue;
      const double x0 = kBuildX0 + column * kCellSize, x1 = x0 + kCellSize;
      const double y0 = kBuildY0 + row * kCellSize, y1 = y0 + kCellSize;
      const double h = roofHeight_[static_cast<std::size_t>(row * kBuildColumns + column)];
      const double corners[4][3] = {{x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}};
      quad(roofs, corners);
    }
  }
  out += walls;
  out += roofs;
  return out;
}

std::string Terrain::mtlText() const {
  return "# Kelvara terrain materials\n"
         "newmtl ground\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nNs 1\nd 1\nillum 1\nmap_Kd kelvaraground.jpg\n\n"
         "newmtl acropolis\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nNs 1\nd 1\nillum 1\nmap_Kd acropolisground.jpg\n\n"
         "newmtl walls\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nNs 1\nd 1\nillum 1\nmap_Kd walls.jpg\n\n"
         "newmtl roofs\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nNs 1\nd 1\nillum 1\nmap_Kd roofs.jpg\n";
}

Rgba Terrain::groundColour(double x, double y, double h, double slopeX, double slopeY) const {
  const Rgba deep{0.12, 0.25, 0.4, 1}, shallow{0.3, 0.5, 0.55, 1}, sand{0.85, 0.78, 0.58, 1}, grass{0.38, 0.52, 0.25, 1},
      hill{0.5, 0.5, 0.32, 1}, paving{0.62, 0.58, 0.52, 1}, stone{0.78, 0.74, 0.66, 1};
  Rgba colour;
  if (h < 0) {
    colour = mix(shallow, deep, std::clamp(-h / 2.0, 0.0, 1.0));
  } else if (h < 0.6) {
    colour = sand;
  } else if (inBox(x, y, kTownX0, kTownX1, kTownY0, kTownY1)) {
    colour = paving;
  } else if (distanceToPlateau(x, y) < 1.0) {
    colour = stone;
  } else {
    colour = mix(grass, hill, std::clamp((h - 1.0) / 4.0, 0.0, 1.0));
  }
  // A light from the north-west shades the slopes.
  return shade(colour, std::clamp(1.0 - 1.6 * slopeX + 1.6 * slopeY, 0.6, 1.3));
}

Image Terrain::topDown(int width, int height, double x0, double x1, double y0, double y1) const {
  Image image(width, height);
  const Rgba roof{0.6, 0.25, 0.18, 1};
  const double stepX = (x1 - x0) / width, stepY = (y1 - y0) / height;
  // Heights at the pixel centres with a one-pixel border, each computed once.
  std::vector<double> heights(static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2));
  auto at = [&](int px, int py) -> double& {
    return heights[static_cast<std::size_t>(py + 1) * static_cast<std::size_t>(width + 2) + static_cast<std::size_t>(px + 1)];
  };
  for (int py = -1; py <= height; ++py) {
    for (int px = -1; px <= width; ++px) at(px, py) = this->height(x0 + stepX * (px + 0.5), y0 + stepY * (py + 0.5));
  }
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const double x = x0 + stepX * (px + 0.5);
      const double y = y0 + stepY * (py + 0.5);
      const double slopeX = (at(px + 1, py) - at(px - 1, py)) / (2 * std::abs(stepX));
      // Image rows run against or along world y depending on the picture; slopeY is per unit of world y.
      const double slopeY = (at(px, py + 1) - at(px, py - 1)) / (2 * stepY);
      image.set(px, py, roofed(x, y) ? roof : groundColour(x, y, at(px, py), slopeX, slopeY));
    }
  }
  return image;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Terrain::materialTextures() const {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  // Texture row 0 is the top of the picture, which the MTL's flipped loading puts at v = 1 (north).
  files.emplace_back("kelvaraground.jpg", topDown(1024, 1024, 0, kWorldWidth, kWorldDepth, 0).jpeg(80));
  files.emplace_back("acropolisground.jpg",
                     topDown(512, 512, kAcropolisX0, kAcropolisX1, kAcropolisY1, kAcropolisY0).jpeg(85));
  Image walls(128, 128, {0.78, 0.72, 0.6, 1});
  for (int row = 0; row < 8; ++row) {
    walls.fillRect(0, row * 16, 128, row * 16 + 2, {0.55, 0.5, 0.42, 1});
    for (int column = 0; column < 4; ++column) {
      const double x = column * 32 + (row % 2) * 16;
      walls.fillRect(x, row * 16, x + 2, row * 16 + 16, {0.55, 0.5, 0.42, 1});
    }
  }
  files.emplace_back("walls.jpg", walls.jpeg(85));
  Image roofs(128, 128, {0.62, 0.26, 0.18, 1});
  for (int row = 0; row < 8; ++row) roofs.fillRect(0, row * 16 + 13, 128, row * 16 + 16, {0.42, 0.16, 0.1, 1});
  files.emplace_back("roofs.jpg", roofs.jpeg(85));
  return files;
}

}  // namespace assetpack
