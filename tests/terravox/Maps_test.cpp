// The map lookup: the calibration of the three pictures of the pack, their sizes read from the real files, the
// most detailed (last registered) picture winning, points outside every picture, and pictures that are missing or
// do not decode.
#include "terravox/Maps.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "support/TempFolder.h"
#include "terravox/world/WorldTestSupport.h"

namespace terravox {
namespace {

using Items = std::vector<std::shared_ptr<MapItem>>;

// The pack's pictures, calibrated as the world assembly registers them.
std::shared_ptr<MapItem> worldMap() {
  return std::make_shared<MapItem>("assets/maps/world.jpg", 0, 700, 650, 0, 0, 700, 0, 650);
}
std::shared_ptr<MapItem> townMap() {
  return std::make_shared<MapItem>("assets/maps/marenta.jpg", 119, 247, 387, 151, 368.14, 418.2, 213.8, 309.6);
}
std::shared_ptr<MapItem> acropolisMap() {
  return std::make_shared<MapItem>("assets/maps/acropolis.jpg", 76, 171, 6, 173, 426.72, 439.58, 285.64, 263.76);
}

class MapsTest : public terravox_test::WorldTest {
 protected:
  void init(const Items& items) { valueOf(Maps::init(items)); }

  // The name of the picture that answers (x, y), "none" when none does; the pixel goes to `at`.
  static std::string lookup(double x, double y, std::array<double, 2>* at = nullptr) {
    const auto hit = Maps::getMapFromWorldcoords(x, y);
    if (!hit) return "none";
    if (at) *at = hit->imagepos;
    return hit->map->filename;
  }
};

TEST_F(MapsTest, TheCalibrationPlacesKnownPointsOnEachPicture) {
  struct Case {
    std::shared_ptr<MapItem> item;
    double x, y, px, py, tolerance;
  };
  // The reference points themselves come back exactly; the others are the two-decimal values measured on the
  // pictures.
  const Case cases[] = {
      {worldMap(), 350, 325, 350, 325, 0},
      {worldMap(), 0, 650, 0, 0, 0},
      {worldMap(), 700, 0, 700, 650, 0},
      {townMap(), 350, 325, 72.62, 113.06, 0.005},
      {townMap(), 368.14, 213.8, 119, 387, 1e-9},
      {townMap(), 418.2, 309.6, 247, 151, 1e-9},
      {acropolisMap(), 430, 275, 100.23, 87.21, 0.005},
      {acropolisMap(), 426.72, 285.64, 76, 6, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item->filename + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    const auto [px, py] = c.item->getImageCoordsFromWorldCoords(c.x, c.y);
    EXPECT_NEAR(px, c.px, c.tolerance);
    EXPECT_NEAR(py, c.py, c.tolerance);
  }
}

TEST_F(MapsTest, InitReadsThePixelSizeOfEachPictureOfThePack) {
  const Items items = {worldMap(), townMap(), acropolisMap()};
  EXPECT_EQ(items[0]->width, 0);
  platform::Console::Capture console;
  init(items);
  EXPECT_EQ(console.lines(), std::vector<std::string>{});
  ASSERT_EQ(Maps::maplist, items);
  const int sizes[][2] = {{700, 650}, {256, 448}, {300, 256}};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->filename);
    EXPECT_EQ(items[i]->width, sizes[i][0]);
    EXPECT_EQ(items[i]->height, sizes[i][1]);
  }
}

TEST_F(MapsTest, TheLastRegisteredPictureThatHoldsThePointAnswers) {
  std::array<double, 2> at{};
  init({worldMap()});
  EXPECT_EQ(lookup(350, 325, &at), "assets/maps/world.jpg");
  EXPECT_EQ(at[0], 350);
  EXPECT_EQ(at[1], 325);

  init({worldMap(), townMap(), acropolisMap()});
  struct Case {
    double x, y;
    std::string map;
  };
  const Case cases[] = {
      {350, 325, "assets/maps/marenta.jpg"},
      {430, 275, "assets/maps/acropolis.jpg"},
      {100, 100, "assets/maps/world.jpg"},
      // The left and top edges are inside, the right and bottom ones outside.
      {0, 650, "assets/maps/world.jpg"},
      {0, 0, "none"},
      {700, 325, "none"},
      {700, 650, "none"},
      {-1, 325, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(lookup(c.x, c.y), c.map);
  }

  // Registered the other way round, the whole island covers the town and the acropolis.
  init({acropolisMap(), townMap(), worldMap()});
  EXPECT_EQ(lookup(430, 275), "assets/maps/world.jpg");
  EXPECT_EQ(lookup(350, 325), "assets/maps/world.jpg");
}

TEST_F(MapsTest, TheAcropolisAnswersWhenLargeEnoughWhateverTheOthersHold) {
  // Acropolis pixel (100.23, 87.21): a picture of 101 x 88 holds it, one pixel less on either side does not.
  struct Case {
    int width, height;
    std::string map;
  };
  const Case cases[] = {
      {101, 88, "assets/maps/acropolis.jpg"},
      {100, 88, "assets/maps/marenta.jpg"},
      {101, 87, "assets/maps/marenta.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Maps::maplist = {worldMap(), townMap(), acropolisMap()};
    for (const auto& item : Maps::maplist) item->width = item->height = 10000;
    Maps::maplist[2]->width = c.width;
    Maps::maplist[2]->height = c.height;
    std::array<double, 2> at{};
    EXPECT_EQ(lookup(430, 275, &at), c.map);
    if (c.map == "assets/maps/acropolis.jpg") {
      EXPECT_NEAR(at[0], 100.23, 0.005);
      EXPECT_NEAR(at[1], 87.21, 0.005);
    }
  }
}

TEST_F(MapsTest, APictureThatIsMissingOrDoesNotDecodeIsEmptyNamedOnceAndNeverAnswers) {
  terravox_test::TempFolder folder;
  const auto pack = platform::AssetBundle::shared();
  const auto world = pack->load("assets/maps/world.jpg");
  const auto town = pack->load("assets/maps/marenta.jpg");
  folder.write("assets/maps/world.jpg", world);
  // The town picture cut off after its first bytes; the acropolis picture is not there at all.
  folder.write("assets/maps/marenta.jpg", std::vector<uint8_t>(town.begin(), town.begin() + 100));
  platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(folder.path()));

  const Items items = {worldMap(), townMap(), acropolisMap()};
  for (const auto& item : items) item->width = item->height = 1;
  platform::Console::Capture console;
  init(items);

  EXPECT_EQ(items[0]->width, 700);
  EXPECT_EQ(items[0]->height, 650);
  for (const size_t i : {1u, 2u}) {
    SCOPED_TRACE(items[i]->filename);
    EXPECT_EQ(items[i]->width, 0);
    EXPECT_EQ(items[i]->height, 0);
  }
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 2u) << console.text();
  EXPECT_NE(lines[0].find("assets/maps/marenta.jpg"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("assets/maps/acropolis.jpg"), std::string::npos) << lines[1];

  // Points on the town and the acropolis fall through to the island.
  EXPECT_EQ(lookup(350, 325), "assets/maps/world.jpg");
  EXPECT_EQ(lookup(430, 275), "assets/maps/world.jpg");
}

}  // namespace
}  // namespace terravox
