/*
 * Builds small prop models from a table in which each row pairs a PropSpec with a recipe. A recipe
 * registers materials and adds boxes, cylinders, ellipsoids and cards to a MeshBuilder. propSpecs
 * exposes the specs in table order. propModel finds a row by name and runs its recipe. It then
 * rescales the vertex positions so the largest extent, times the spec's placementScale, equals its
 * intendedSize, and hands mesh and materials to writeModel for the encoded bytes. The kindling and
 * tree2 recipes draw from the Random passed in, so their output depends on the stream's state.
 */
#include "Props.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "Image.h"
#include "ModelWriter.h"

namespace assetpack {

namespace {

using Axis = MeshBuilder::Axis;

const Rgba kWood{0.5, 0.33, 0.18, 1};
const Rgba kDarkWood{0.33, 0.2, 0.1, 1};
const Rgba kIron{0.45, 0.46, 0.5, 1};
const Rgba kSteel{0.75, 0.77, 0.8, 1};
const Rgba kCloth{0.7, 0.62, 0.45, 1};
const Rgba kRed{0.65, 0.12, 0.1, 1};
const Rgba kGold{0.85, 0.7, 0.2, 1};
const Rgba kPaper{0.92, 0.9, 0.82, 1};
const Rgba kStone{0.55, 0.53, 0.5, 1};
const Rgba kFood{0.78, 0.55, 0.25, 1};
const Rgba kGreen{0.2, 0.45, 0.18, 1};

// Collects the materials a recipe uses. The index each add call returns is that material's
// position in list, and recipes pass it to the mesh calls as the material of the geometry they
// add.
struct Materials {
  std::vector<MaterialSpec> list;
  int add(const std::string& name, Rgba colour) {
    list.push_back({name, colour, {}, {}, false});
    return static_cast<int>(list.size()) - 1;
  }
  int addPicture(const std::string& name, const Image& picture) {
    // A picture material gets a white base colour so the picture shows unchanged, plus the PNG
    // bytes with their MIME type, and true where add passes false.
    list.push_back({name, {1, 1, 1, 1}, picture.png(true), "image/png", true});
    return static_cast<int>(list.size()) - 1;
  }
};

Image leavesPicture(Random& random) {
  Image image(64, 64, {0, 0, 0, 0});
  // Ninety leaf discs centred between 8 and 56 with radius 3 to 7 stay within the 64-pixel square,
  // since 56 + 7 = 63. Brightness varies from 0.7 to 1.3 of the base green.
  for (int i = 0; i < 90; ++i) {
    // One draw per statement: the order in which a call's arguments are evaluated differs between compilers.
    const double x = 8 + random.uniform() * 48;
    const double y = 8 + random.uniform() * 48;
    const double radius = 3 + random.uniform() * 4;
    const double brightness = 0.7 + 0.6 * random.uniform();
    image.fillDisc(x, y, radius, shade(kGreen, brightness));
  }
  return image;
}

// A 64 x 96 flag: a solid red panel down to row 80, a tapering tail below it, and a white cross.
Image flagPicture() {
  Image image(64, 96, {0, 0, 0, 0});
  image.fillRect(0, 0, 64, 80, kRed);
  // A swallow-tailed end: the cut-out is what needs the alpha channel.
  for (int y = 80; y < 96; ++y) {
    // half shrinks from 32 at row 80 to 2 at row 95. The two red strips leave a growing gap in the
    // middle, which forms the notch between the two tails.
    const double half = 32.0 * (96 - y) / 16.0;
    image.fillRect(0, y, half, y + 1, kRed);
    image.fillRect(64 - half, y, 64, y + 1, kRed);
  }
  image.fillRect(26, 10, 38, 60, {1, 1, 1, 1});
  image.fillRect(14, 26, 50, 38, {1, 1, 1, 1});
  return image;
}

// Legs run from z = −34 to 0, the torso from 0 to 18 and the head from 18 to 25, with the arms
// beside the torso. All boxes rest on y = 0.
void person(MeshBuilder& m, int cloth, int skin) {
  // A figure lying along z (the corpse).
  m.box({-5, 0, -34}, {5, 6, 0}, cloth);
  m.box({-6, 0, 0}, {6, 7, 18}, cloth);
  m.box({-3.5, 0, 18}, {3.5, 7, 25}, skin);
  m.box({-9, 0, 0}, {-6, 3, 16}, cloth);
  m.box({6, 0, 0}, {9, 3, 16}, cloth);
}

using Recipe = std::function<void(MeshBuilder&, Materials&, Random&)>;

// One table entry: the spec returned by propSpecs and the recipe that propModel runs for it.
struct Row {
  PropSpec prop;
  Recipe build;
};

// Built once on first use. Rows are kept in alphabetical order of name, and that order is the
// order propSpecs returns. Names must be distinct, because propModel uses the first row whose name
// matches.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {{"applepie", 0.003, 0.06}, [](MeshBuilder& m, Materials& k, Random&) {
         const int crust = k.add("crust", kFood);
         m.cylinder({0, 0, 0}, Axis::y, 4, 10, 9, 12, crust);
       }},
      {{"bag", 0.015, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         const int cloth = k.add("sacking", kCloth);
         m.ellipsoid({0, 2, 0}, {2, 2, 2}, cloth);
         m.cylinder({0, 3.6, 0}, Axis::y, 1.4, 0.8, 1.1, 8, cloth);
       }},
      {{"banner", 0.005, 0.35}, [](MeshBuilder& m, Materials& k, Random&) {
         const int pole = k.add("pole", kDarkWood);
         const int flag = k.addPicture("banner.png", flagPicture());
         m.cylinder({0, 0, 0}, Axis::y, 70, 0.8, 0.8, 8, pole);
         m.card({1, 34, 0}, {30, 68, 0}, flag);
       }},
      {{"barrel", 0.005, 0.12}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("staves", kWood);
         const int hoop = k.add("hoops", kIron);
         // Two 12-unit sections whose radii run from 8 to 9 and back give the staves their bulge.
         // The two hoops sit at y = 5 and y = 18.
         m.cylinder({0, 0, 0}, Axis::y, 12, 8, 9, 12, wood);
         m.cylinder({0, 12, 0}, Axis::y, 12, 9, 8, 12, wood);
         m.cylinder({0, 5, 0}, Axis::y, 1, 8.9, 8.9, 12, hoop);
         m.cylinder({0, 18, 0}, Axis::y, 1, 8.9, 8.9, 12, hoop);
       }},
      {{"battleaxe", 0.01, 0.15}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("haft", kWood);
         const int steel = k.add("blade", kSteel);
         m.cylinder({0, 0, 0}, Axis::y, 15, 0.4, 0.4, 8, wood);
         m.box({0.3, 11, -0.15}, {3.5, 14.5, 0.15}, steel);
       }},
      {{"bed", 0.0017, 0.35}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("frame", kWood);
         const int linen = k.add("linen", kPaper);
         m.box({-50, 0, -100}, {50, 30, 100}, wood);
         m.box({-48, 30, -98}, {48, 42, 98}, linen);
         m.box({-50, 30, 96}, {50, 70, 100}, wood);
       }},
      {{"board", 0.005, 0.25}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("boardframe", kWood);
         const int slate = k.add("slate", {0.12, 0.13, 0.12, 1});
         m.box({-20, 10, -1}, {20, 50, 1}, wood);
         m.box({-18, 12, -1.2}, {18, 48, 1.2}, slate);
         m.box({-18, 0, -1}, {-15, 10, 1}, wood);
         m.box({15, 0, -1}, {18, 10, 1}, wood);
       }},
      {{"boat2", 0.03, 0.6}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("hull", kWood);
         const int sail = k.add("sail", kPaper);
         m.box({-3, 0, -9}, {3, 2, 9}, wood);
         m.box({-3.5, 1.5, -9}, {-3, 3, 9}, wood);
         m.box({3, 1.5, -9}, {3.5, 3, 9}, wood);
         m.cylinder({0, 2, 0}, Axis::y, 14, 0.3, 0.25, 6, wood);
         m.card({0, 5, -5}, {0.01, 15, 0}, sail);
       }},
      {{"book", 0.004, 0.04}, [](MeshBuilder& m, Materials& k, Random&) {
         const int cover = k.add("cover", kRed);
         const int pages = k.add("pages", kPaper);
         m.box({-3.5, 0, -5}, {3.5, 0.4, 5}, cover);
         m.box({-3.3, 0.4, -4.8}, {3.3, 1.8, 4.8}, pages);
         m.box({-3.5, 1.8, -5}, {3.5, 2.2, 5}, cover);
       }},
      {{"bottle", 0.04, 0.05}, [](MeshBuilder& m, Materials& k, Random&) {
         const int glass = k.add("glass", {0.2, 0.45, 0.25, 1});
         m.cylinder({0, 0, 0}, Axis::y, 0.8, 0.3, 0.3, 10, glass);
         m.cylinder({0, 0.8, 0}, Axis::y, 0.45, 0.3, 0.1, 10, glass);
       }},
      {{"bread", 0.003, 0.05}, [](MeshBuilder& m, Materials& k, Random&) {
         m.ellipsoid({0, 4, 0}, {6, 4, 9}, k.add("crust", kFood));
       }},
      {{"broom", 0.01, 0.35}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("handle", kWood);
         const int straw = k.add("straw", {0.8, 0.7, 0.35, 1});
         m.cylinder({0, 6, 0}, Axis::y, 29, 0.4, 0.4, 8, wood);
         m.cylinder({0, 0, 0}, Axis::y, 6, 3, 0.6, 10, straw);
       }},
      {{"bucket", 0.005, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("bucket", kWood);
         m.cylinder({0, 0, 0}, Axis::y, 16, 6, 7.5, 12, wood);
       }},
      {{"cannon", 0.005, 0.3}, [](MeshBuilder& m, Materials& k, Random&) {
         const int iron = k.add("barrel", {0.2, 0.2, 0.22, 1});
         const int wood = k.add("carriage", kDarkWood);
         m.cylinder({0, 8, -26}, Axis::z, 60, 4.5, 3, 12, iron);
         m.box({-6, 2, -24}, {6, 8, 10}, wood);
         m.cylinder({-7, 5, -16}, Axis::x, 2, 5, 5, 12, wood);
         m.cylinder({5, 5, -16}, Axis::x, 2, 5, 5, 12, wood);
         m.cylinder({-7, 5, 4}, Axis::x, 2, 5, 5, 12, wood);
         m.cylinder({5, 5, 4}, Axis::x, 2, 5, 5, 12, wood);
       }},
      {{"cannonballs", 0.01, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         const int iron = k.add("shot", {0.18, 0.18, 0.2, 1});
         m.ellipsoid({-2, 2, -1.2}, {2, 2, 2}, iron);
         m.ellipsoid({2, 2, -1.2}, {2, 2, 2}, iron);
         m.ellipsoid({0, 2, 2.3}, {2, 2, 2}, iron);
         m.ellipsoid({0, 5.2, 0}, {2, 2, 2}, iron);
       }},
      {{"card", 0.007, 0.03}, [](MeshBuilder& m, Materials& k, Random&) {
         m.box({-1.6, 0, -2.2}, {1.6, 0.05, 2.2}, k.add("card", kPaper));
       }},
      {{"cheese", 0.005, 0.04}, [](MeshBuilder& m, Materials& k, Random&) {
         m.cylinder({0, 0, 0}, Axis::y, 3, 4, 4, 10, k.add("cheese", {0.95, 0.8, 0.3, 1}));
       }},
      {{"clothes", 0.005, 0.15}, [](MeshBuilder& m, Materials& k, Random&) {
         const int a = k.add("shirt", {0.3, 0.35, 0.6, 1});
         const int b = k.add("skirt", {0.6, 0.3, 0.3, 1});
         m.box({-15, 0, -10}, {15, 3, 10}, a);
         m.box({-12, 3, -8}, {12, 6, 8}, b);
       }},
      {{"corpse", 0.005, 0.4}, [](MeshBuilder& m, Materials& k, Random&) {
         const int cloth = k.add("rags", {0.4, 0.35, 0.3, 1});
         const int skin = k.add("pale", {0.75, 0.7, 0.62, 1});
         // Adds one more long box from z = −80 to −34 to the shared figure.
         person(m, cloth, skin);
         m.box({-5, 0, -80}, {5, 4, -34}, cloth);
       }},
      {{"flamingbrand", 0.012, 0.1}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("brand", kDarkWood);
         const int flame = k.add("embers", {1, 0.55, 0.1, 1});
         m.cylinder({0, 0, 0}, Axis::y, 6.5, 0.35, 0.45, 8, wood);
         m.cylinder({0, 6.5, 0}, Axis::y, 1.8, 0.8, 0.1, 8, flame);
       }},
      {{"flute", 0.01, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         m.cylinder({-4, 0, 0}, Axis::x, 8, 0.3, 0.3, 8, k.add("flute", kWood));
       }},
      {{"guide", 0.015, 0.15}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("stand", kWood);
         const int paper = k.add("leaflets", kPaper);
         m.box({-4, 0, -2}, {4, 1, 2}, wood);
         m.box({-3.5, 1, -0.5}, {3.5, 10, 0.5}, paper);
       }},
      {{"hammer", 0.2, 12}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("handle", kWood);
         const int iron = k.add("head", kIron);
         m.cylinder({0, 0, 0}, Axis::y, 50, 1.5, 1.5, 8, wood);
         m.box({-10, 50, -3.5}, {10, 60, 3.5}, iron);
       }},
      {{"hat", 0.3, 9}, [](MeshBuilder& m, Materials& k, Random&) {
         const int felt = k.add("felt", {0.15, 0.12, 0.1, 1});
         m.cylinder({0, 0, 0}, Axis::y, 1, 15, 15, 14, felt);
         m.cylinder({0, 1, 0}, Axis::y, 10, 9, 8, 14, felt);
       }},
      {{"hauberk", 0.009, 0.2}, [](MeshBuilder& m, Materials& k, Random&) {
         const int mail = k.add("mail", kIron);
         m.box({-8, 0, -3}, {8, 22, 3}, mail);
         m.box({-13, 12, -2.5}, {-8, 21, 2.5}, mail);
         m.box({8, 12, -2.5}, {13, 21, 2.5}, mail);
       }},
      {{"helmet", 0.005, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         const int steel = k.add("helm", kSteel);
         m.cylinder({0, 0, 0}, Axis::y, 9, 7.5, 7, 12, steel);
         m.cylinder({0, 9, 0}, Axis::y, 5, 7, 1, 12, steel);
         m.cylinder({0, 0, 0}, Axis::y, 0.8, 8, 8, 12, steel);
       }},
      {{"kindling", 0.04, 0.15}, [](MeshBuilder& m, Materials& k, Random& random) {
         const int wood = k.add("sticks", kWood);
         // Six sticks in two rows of three (i % 3 is the column, i / 3 the row). Each stick's z
         // start is shifted by up to 0.2 from the Random stream.
         for (int i = 0; i < 6; ++i) {
           m.cylinder({-0.5 + 0.2 * (i % 3), 0.15 + 0.2 * (i / 3), -1.8 + 0.2 * random.uniform()}, Axis::z, 3.5, 0.1, 0.1, 6, wood);
         }
       }},
      {{"knife", 0.01, 0.05}, [](MeshBuilder& m, Materials& k, Random&) {
         m.box({-0.3, 0, -0.15}, {0.3, 1.8, 0.15}, k.add("grip", kDarkWood));
         m.box({-0.35, 1.8, -0.05}, {0.35, 5, 0.05}, k.add("blade", kSteel));
       }},
      {{"lolly", 0.0015, 0.03}, [](MeshBuilder& m, Materials& k, Random&) {
         m.cylinder({0, 0, 0}, Axis::y, 12, 0.6, 0.6, 6, k.add("stick", kPaper));
         m.cylinder({0, 14, -1}, Axis::z, 2, 8, 8, 14, k.add("sugar", {0.9, 0.2, 0.5, 1}));
       }},
      {{"meat", 0.04, 0.06}, [](MeshBuilder& m, Materials& k, Random&) {
         m.ellipsoid({0, 0.35, 0}, {0.75, 0.35, 0.5}, k.add("meat", {0.6, 0.15, 0.12, 1}));
       }},
      {{"meat3", 0.2, 0.3}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("block", kWood);
         const int meat = k.add("carcass", {0.62, 0.18, 0.14, 1});
         m.box({-0.75, 0, -0.4}, {0.75, 0.45, 0.4}, wood);
         m.ellipsoid({0, 0.6, 0}, {0.6, 0.15, 0.3}, meat);
       }},
      {{"money", 0.004, 0.03}, [](MeshBuilder& m, Materials& k, Random&) {
         const int gold = k.add("coins", kGold);
         for (int i = 0; i < 4; ++i) m.cylinder({0.3 * i, 0.5 * i, 0}, Axis::y, 0.5, 3, 3, 12, gold);
       }},
      {{"newspapers", 0.005, 0.08}, [](MeshBuilder& m, Materials& k, Random&) {
         const int paper = k.add("newsprint", kPaper);
         m.box({-8, 0, -5.5}, {8, 2, 5.5}, paper);
         m.box({-7.5, 2, -5}, {7.5, 4, 5}, paper);
       }},
      {{"opium", 0.002, 0.03}, [](MeshBuilder& m, Materials& k, Random&) {
         m.cylinder({0, 0, 0}, Axis::y, 11, 5, 5, 10, k.add("jar", {0.5, 0.35, 0.5, 1}));
         m.cylinder({0, 11, 0}, Axis::y, 4, 3, 3, 10, k.add("lid", kDarkWood));
       }},
      {{"rock", 0.007, 0.3}, [](MeshBuilder& m, Materials& k, Random&) {
         m.ellipsoid({0, 12, 0}, {21, 14, 16}, k.add("rock", kStone));
       }},
      {{"saddle", 0.65, 14}, [](MeshBuilder& m, Materials& k, Random&) {
         const int leather = k.add("leather", {0.4, 0.22, 0.1, 1});
         m.box({-9, 0, -11}, {9, 2, 11}, leather);
         m.box({-4, 2, 8}, {4, 6, 11}, leather);
         m.box({-4, 2, -11}, {4, 4, -8}, leather);
       }},
      {{"sign", 0.015, 0.3}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("signpost", kWood);
         const int paint = k.add("signboard", kPaper);
         m.cylinder({0, 0, 0}, Axis::y, 20, 0.6, 0.6, 8, wood);
         m.box({-6, 12, 0.6}, {6, 18, 1.2}, paint);
       }},
      {{"soupbowl", 0.005, 0.04}, [](MeshBuilder& m, Materials& k, Random&) {
         m.cylinder({0, 0, 0}, Axis::y, 3, 2.5, 4, 12, k.add("bowl", {0.9, 0.88, 0.8, 1}));
         m.cylinder({0, 2.9, 0}, Axis::y, 0.1, 3.7, 3.7, 12, k.add("soup", {0.6, 0.4, 0.2, 1}));
       }},
      {{"sword", 0.002, 0.2}, [](MeshBuilder& m, Materials& k, Random&) {
         const int steel = k.add("blade", kSteel);
         const int hilt = k.add("hilt", kGold);
         m.box({-1.5, 0, -6}, {1.5, 20, 6}, hilt);
         m.box({-2, 20, -15}, {2, 24, 15}, hilt);
         m.box({-1, 24, -4}, {1, 100, 4}, steel);
       }},
      {{"torch", 0.007, 0.13}, [](MeshBuilder& m, Materials& k, Random&) {
         const int wood = k.add("torchwood", kDarkWood);
         const int pitch = k.add("pitch", {0.1, 0.08, 0.06, 1});
         m.cylinder({0, 0, 0}, Axis::x, 15, 0.7, 1, 8, wood);
         m.cylinder({15, 0, 0}, Axis::x, 3.5, 1.4, 1.2, 8, pitch);
       }},
      {{"tree2", 0.015, 2.0}, [](MeshBuilder& m, Materials& k, Random& random) {
         const int bark = k.add("bark", kDarkWood);
         const int leaves = k.addPicture("leaves.png", leavesPicture(random));
         m.cylinder({0, 0, 0}, Axis::y, 70, 6, 3.5, 8, bark);
         // Six layers of two crossed leaf cards each, starting at y = 50 and rising 13 per layer.
         // Their half-width shrinks from 40 to 15.
         for (int i = 0; i < 6; ++i) {
           const double y = 50 + 13 * i;
           const double half = 40 - 5 * i;
           m.card({-half, y, -half * 0.3}, {half, y + 30, half * 0.3}, leaves);
           m.card({-half * 0.3, y, half}, {half * 0.3, y + 30, -half}, leaves);
         }
       }},
  };
  return table;
}

}  // namespace

const std::vector<PropSpec>& propSpecs() {
  // Copies the specs out of the rows once, keeping the table order.
  static const std::vector<PropSpec> specs = [] {
    std::vector<PropSpec> list;
    for (const Row& row : rows()) list.push_back(row.prop);
    return list;
  }();
  return specs;
}

std::vector<std::uint8_t> propModel(const PropSpec& prop, Random& random) {
  // Linear search by name. Only the name of the passed spec selects the recipe, but its
  // intendedSize and placementScale set the scale.
  const auto found = std::find_if(rows().begin(), rows().end(), [&](const Row& row) { return row.prop.name == prop.name; });
  if (found == rows().end()) throw std::invalid_argument("no prop " + prop.name);
  Materials materials;
  MeshBuilder mesh(8);
  // The recipe fills mesh and materials. Random draws happen here for the recipes that use them.
  found->build(mesh, materials, random);
  // Scale the recipe so its largest extent times the placement scale is the intended size.
  float low[3] = {1e30f, 1e30f, 1e30f};
  float high[3] = {-1e30f, -1e30f, -1e30f};
  // Positions are stored flat as x, y, z triples, so i % 3 picks the axis that each value updates
  // in the bounding box.
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    low[i % 3] = std::min(low[i % 3], mesh.positions[i]);
    high[i % 3] = std::max(high[i % 3], mesh.positions[i]);
  }
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  // For example, intendedSize 0.3, placementScale 0.01 and extent 60 give factor 0.5. The largest
  // extent becomes 30, and 30 × 0.01 = 0.3.
  const double factor = prop.intendedSize / prop.placementScale / extent;
  for (float& value : mesh.positions) value = static_cast<float>(value * factor);
  // Gives slotIndices one entry per material, matching the materials list passed to writeModel.
  mesh.slotIndices.resize(materials.list.size());

  ModelSpec model;
  model.rootName = prop.name;
  // The model has a root node named after the prop and a child mesh node named with a "_mesh"
  // suffix.
  model.childName = prop.name + "_mesh";
  model.mesh = std::move(mesh);
  model.materials = std::move(materials.list);
  return writeModel(model);
}

}  // namespace assetpack
