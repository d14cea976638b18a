// The pictures, decoded with libpng and libjpeg: sizes and aspects the game shows them at, alpha where they are
// drawn over something, and maps that agree with the terrain they show.

#include <gtest/gtest.h>

#include <cmath>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;

// One picture's expectations: a minimum of 1 only asks that the file decodes.
struct Row {
  const char* path;
  int minWidth, minHeight;
  double aspect;  // width / height the game shows it at, 0 for any
  bool alpha;     // must carry an alpha channel with see-through pixels
};

// A row with alpha true only passes for a PNG, because decodeJpeg never sets fileHasAlpha.
const Row kPictures[] = {
    {"assets/maps/world.jpg", 700, 650, 700.0 / 650, false},
    {"assets/maps/marenta.jpg", 211, 434, 0, false},
    {"assets/maps/acropolis.jpg", 172, 174, 0, false},
    {"assets/maps/marker.png", 1, 1, 0, true},
    {"icons/kelvara3d.jpg", 1, 1, 0, false},
    {"icons/kelvara3d2.jpg", 1600, 1, 0, false},
    {"assets/textures/armourer.png", 1, 1, 0.6 / 0.32, false},
    {"assets/textures/beggarsign.jpg", 1, 1, 1, false},
    {"assets/textures/bottleshop.png", 1, 1, 0.5 / 0.32, false},
    {"assets/textures/buoy.png", 1, 1, 1, true},
    {"assets/textures/candle.png", 1, 1, 0.015 / 0.08, true},
    {"assets/textures/clock.png", 1, 1, 0.1 / 0.4, false},
    {"assets/textures/clouds.png", 64, 64, 1, true},
    {"assets/textures/coatarms.png", 1, 1, 0.18 / 0.2, false},
    {"assets/textures/deadparrot.png", 1, 1, 0.09 / 0.16, true},
    {"assets/textures/grass2.png", 1, 1, 0.4 / 0.25, true},
    {"assets/textures/kindling.png", 1, 1, 0.3 / 0.2, true},
    {"assets/textures/lady.jpg", 1, 1, 6.0 / 18.0, false},
    {"assets/textures/newsroommessage.jpg", 1, 1, 1, false},
    {"assets/textures/parrot.png", 1, 1, 0.15 / 0.09, true},
    {"assets/textures/playingcards.png", 1, 1, 0.08 / 0.13, false},
    {"assets/textures/quill.png", 1, 1, 0.02 / 0.1, true},
    {"assets/textures/realestate.jpg", 1, 1, 1, false},
    {"assets/textures/realestate4.jpg", 1, 1, 0.25 / 0.2, false},
    {"assets/textures/realestate5.jpg", 1, 1, 0.25 / 0.15, false},
    {"assets/textures/rosary.png", 1, 1, 1, true},
    {"assets/textures/sheperdsbaah.jpg", 1, 1, 0.3 / 0.47, false},
    {"assets/textures/weaponer.png", 1, 1, 0.6 / 0.32, false},
    {"assets/textures/whistle.png", 1, 1, 1, true},
    {"assets/textures/wood.jpg", 64, 64, 0, false},
    {"assets/textures/fire/nzw.png", 61, 61, 1, false},
    {"assets/textures/fire/firetex.png", 16, 16, 0, false},
    {"assets/textures/flares/lensflare0.png", 32, 32, 1, true},
    {"assets/textures/flares/lensflare2.jpg", 32, 32, 1, false},
    {"assets/textures/water/Water_1_M_Normal.jpg", 64, 64, 1, false},
    {"assets/textures/water/Water_2_M_Normal.jpg", 64, 64, 1, false},
    {"assets/models/kelvara/detailaerial.png", 16, 16, 1, true},
    {"assets/models/kelvara/detailmap.png", 16, 16, 1, true},
    {"assets/models/kelvara/detailbeach.png", 16, 16, 1, true},
    {"assets/models/cannonfired.png", 16, 16, 0, true},
    {"assets/models/cannonsplash.png", 16, 16, 0, true},
};

// Checks every fourth byte starting at index 3, which is each pixel's alpha, and returns true at
// the first value below 255; an empty picture gives false.
bool seeThrough(const Picture& picture) {
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
    if (picture.rgba[i] < 255) return true;
  }
  return false;
}

TEST(Pictures, sizesAspectsAndAlphaSuitTheirUse) {
  for (const Row& row : kPictures) {
    SCOPED_TRACE(row.path);
    // A picture that fails to decode throws, and gtest then fails the test without checking the
    // rest of the rows.
    const Picture picture = decodePicture(packRoot() / row.path);
    EXPECT_GE(picture.width, row.minWidth);
    EXPECT_GE(picture.height, row.minHeight);
    if (row.aspect > 0) {
      // The tolerance is 2% of the expected ratio: candle's 0.015 / 0.08 = 0.1875 allows ±0.00375,
      // so a 48 × 256 picture passes.
      EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, row.aspect, row.aspect * 0.02);
    }
    if (row.alpha) {
      EXPECT_TRUE(picture.fileHasAlpha);
      EXPECT_TRUE(seeThrough(picture));
    }
  }
  // The world map's exact size matters because its calibration below spans pixels 0 to 700 across
  // and 650 to 0 down.
  EXPECT_EQ(decodePicture(packRoot() / "assets/maps/world.jpg").width, 700);
  EXPECT_EQ(decodePicture(packRoot() / "assets/maps/world.jpg").height, 650);
  EXPECT_EQ(decodePicture(packRoot() / "icons/kelvara3d2.jpg").width, 1600);
}

TEST(Pictures, fireProfileIsHotAtTheBaseOfTheAxisAndDarkAtTheRim) {
  // The fire looks the profile up at (distance from its axis, height), with the picture loaded flipped: the bottom
  // row is the flame's base. Distances beyond the picture clamp to its right edge.
  const Picture profile = decodePicture(packRoot() / "assets/textures/fire/firetex.png");
  // Column 0 is the axis and row height − 1 is the base, so base, tip and rim are three corners of
  // the picture.
  const auto base = profile.at(0, profile.height - 1);
  const auto tip = profile.at(0, 0);
  const auto rim = profile.at(profile.width - 1, profile.height - 1);
  EXPECT_GT(base[0], 200) << "bright at the base of the axis";
  // Red plus green at the base must exceed red plus green at the tip by more than 100.
  EXPECT_GT(base[0] + base[1], tip[0] + tip[1] + 100) << "fading towards the tip";
  EXPECT_LT(rim[0] + rim[1] + rim[2], 60) << "dark at the rim";
}

TEST(Pictures, iconsAreSquareWithAClearBackground) {
  // These are the same names as the .png icons listed in the manifest.
  for (const char* icon : {"battleaxe", "book", "bottle", "broom", "bucket", "card", "card2", "coins", "corpse", "dagger", "fist",
                           "flute", "hauberk", "helmet", "horse", "opium", "sword", "sword2", "torch"}) {
    SCOPED_TRACE(icon);
    const Picture picture = decodePicture(packRoot() / "icons" / (std::string(icon) + ".png"));
    EXPECT_EQ(picture.width, picture.height);
    EXPECT_GE(picture.width, 60);
    EXPECT_TRUE(picture.fileHasAlpha);
    // Pixel (0, 0) is the top-left corner.
    EXPECT_EQ(picture.at(0, 0)[3], 0) << "the corner is see-through";
  }
}

TEST(Pictures, mapsShowTheSeaAndTheTownWhereTheGameMapsThem) {
  // The game maps world points to map pixels linearly between two calibration pairs per map.
  struct Map {
    const char* path;
    // px0 and px1 are the pixel x values for world x wx0 and wx1, and py and wy pair the same way
    // along y.
    double px0, px1, py0, py1, wx0, wx1, wy0, wy1;
  };
  // The world map is the identity along x and flipped along y: world y 0 falls on pixel row 650,
  // and world y 650 on row 0.
  const Map world{"assets/maps/world.jpg", 0, 700, 650, 0, 0, 700, 0, 650};
  const Map marenta{"assets/maps/marenta.jpg", 119, 247, 387, 151, 368.14, 418.2, 213.8, 309.6};
  // Interpolates linearly and truncates to whole pixels: world (472.31, 368) on the world map
  // gives pixel x 472 and pixel y 650 − 368 = 282.
  auto pixel = [](const Map& map, const Picture& picture, double x, double y) {
    const double px = map.px0 + (x - map.wx0) * (map.px1 - map.px0) / (map.wx1 - map.wx0);
    const double py = map.py0 + (y - map.wy0) * (map.py1 - map.py0) / (map.wy1 - map.wy0);
    return picture.at(static_cast<int>(px), static_cast<int>(py));
  };
  const Picture worldPicture = decodePicture(packRoot() / world.path);
  const auto sea = pixel(world, worldPicture, 472.31, 368);
  // Blue must exceed red by more than 20.
  EXPECT_GT(sea[2], sea[0] + 20) << "the buoy floats on blue sea";
  const auto land = pixel(world, worldPicture, 197.269, 114.397);
  EXPECT_GT(land[1], land[2]) << "the kindling field is green land";
  const Picture town = decodePicture(packRoot() / marenta.path);
  // On marenta, x 384.26 gives 119 + 16.12 × 128 / 50.06 ≈ 160.2, and y 264.9 gives 387 − 51.1 ×
  // 236 / 95.8 ≈ 261.1, so pixel (160, 261) is read.
  const auto roof = pixel(marenta, town, 384.26, 264.9);  // the armour shop
  EXPECT_GT(roof[0], roof[2] + 40) << "roofs are drawn red over the rooms";
  const auto yard = pixel(marenta, town, 373.936, 267.67);  // the beggar's courtyard
  // The channels are ints, so the difference can go negative before std::abs is applied.
  EXPECT_LT(std::abs(yard[0] - yard[2]), 60) << "courtyards show the grey paving";
}

}  // namespace
