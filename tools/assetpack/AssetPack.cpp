/*
 * Generates every file of the pack from code and writes each through one PackWriter, which also
 * records the paths in writing order. writeAssetPack builds the terrain once and hands it to the
 * terrain and icon writers, which both render top-down pictures from it. The other writers work
 * from spec lists and fixed tables. Each file, and each outfit, gets its own generator from
 * randomFor, so reordering the writers only reorders the returned list. Within one generator,
 * though, the number and order of draws fixes every later value.
 */
#include "AssetPack.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "Animals.h"
#include "Image.h"
#include "PackWriter.h"
#include "People.h"
#include "Pictures.h"
#include "Props.h"
#include "Random.h"
#include "SceneConfig.h"
#include "Sounds.h"
#include "Terrain.h"

namespace assetpack {

namespace {

// Mixed into every per-name seed; changing it changes every generated file.
constexpr std::uint64_t kSeed = 1522;

// Each file draws from its own generator, seeded by its name, so a file's bytes do not depend on which files
// were made before it.
Random randomFor(const std::string& name) {
  // A 64-bit xor-then-multiply hash over the name's bytes, wrapping on overflow. unsigned char
  // keeps bytes above 127 from sign-extending. The same name always yields the same seed, so two
  // files given one name would share one sequence.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  return Random(kSeed ^ hash);
}

// Jitters each channel independently by up to plus or minus spread, clamps it to 0..1 and keeps
// alpha opaque. The three draws go r, g, b, because a braced initialiser evaluates its elements
// left to right, unlike call arguments. Example: base 0.5 with spread 0.3 gives a channel in
// 0.2..0.8.
Rgba colour(Random& random, Rgba base, double spread) {
  return {std::clamp(base.r + random.range(-spread, spread), 0.0, 1.0), std::clamp(base.g + random.range(-spread, spread), 0.0, 1.0),
          std::clamp(base.b + random.range(-spread, spread), 0.0, 1.0), 1};
}

// Uses a generator of its own, keyed by "outfit:" plus the name, so the colours take no draws from
// the generator the caller seeds with the bare name. The same name therefore gets the same outfit
// whether it is written as a model or as a reskin.
Outfit outfitFor(const std::string& name) {
  Random random = randomFor("outfit:" + name);
  const Rgba skins[] = {{0.93, 0.76, 0.62, 1}, {0.8, 0.6, 0.45, 1}, {0.6, 0.42, 0.3, 1}};
  const Rgba hairs[] = {{0.15, 0.1, 0.06, 1}, {0.45, 0.3, 0.12, 1}, {0.8, 0.65, 0.3, 1}, {0.6, 0.6, 0.6, 1}};
  Outfit outfit;
  outfit.skin = skins[random.below(3)];
  outfit.hair = hairs[random.below(4)];
  const bool knight = name.starts_with("knight");
  // Knights take a fixed shirt and trim and skip those draws, so for them the trousers get the
  // values a shirt would otherwise have drawn. starts_with also matches knight2, knight13 and the
  // like.
  outfit.shirt = knight ? Rgba{0.85, 0.85, 0.88, 1} : colour(random, {0.5, 0.4, 0.35, 1}, 0.3);
  outfit.trousers = colour(random, {0.3, 0.28, 0.25, 1}, 0.15);
  outfit.shoes = colour(random, {0.2, 0.14, 0.1, 1}, 0.08);
  outfit.trim = knight ? Rgba{0.75, 0.1, 0.1, 1} : colour(random, {0.7, 0.6, 0.3, 1}, 0.25);
  return outfit;
}

// Three groups: people written as models with their texture embedded as JPEG bytes, people written
// as a texture alone, and the animals of animalSpecs, whose models are made here from the spec and
// a generator only.
void writePeople(PackWriter& pack) {
  const char* humans[] = {"armourer", "bankmanager", "butcher", "child", "citizen", "citizen2", "citizen3", "citizen4", "citizen5",
                          "citizen6", "citizen7", "citizenf", "citizenf2", "citizenf3", "citizenf4", "citizenf5", "knight",
                          "knight2", "knight3", "shopkeeper", "shoveler", "smithy", "storeman", "trixie", "weaponer"};
  for (const char* human : humans) {
    Random random = randomFor(human);
    // The JPEG is encoded first because personModel takes the finished bytes. The generator seeded
    // with the bare name is used only by personTexture.
    const std::vector<std::uint8_t> texture = personTexture(outfitFor(human), random).jpeg(85);
    pack.write("assets/actors/" + std::string(human) + ".glb", personModel(human, texture));
  }
  const char* reskins[] = {"citizen12", "citizen13", "citizen22", "citizen23", "citizen24", "citizen25", "citizen3h4",
                           "citizen42", "citizen43", "citizen52", "citizen53", "citizen62", "citizenf42", "citizenf43",
                           "knight13", "knight15", "knight22", "knight32", "sarah", "shoveler2", "trixie3"};
  // Only a .jpg is written for these names, coloured by the outfit their own name picks.
  for (const char* reskin : reskins) {
    Random random = randomFor(reskin);
    pack.write("assets/actors/" + std::string(reskin) + ".jpg", personTexture(outfitFor(reskin), random).jpeg(85));
  }
  for (const AnimalSpec& animal : animalSpecs()) {
    Random random = randomFor(animal.name);
    pack.write("assets/actors/" + animal.name + ".glb", animalModel(animal, random));
  }
}

void writeProps(PackWriter& pack) {
  for (const PropSpec& prop : propSpecs()) {
    Random random = randomFor(prop.name);
    pack.write("assets/models/" + prop.name + ".glb", propModel(prop, random));
  }
  pack.write("assets/models/cannonfired.png", glowPicture(128, {1, 0.6, 0.2, 1}, true).png(true));
  Random splashRandom = randomFor("cannonsplash");
  // Forty translucent drops on a clear canvas, with centres at x 24..104 and y 40..120 and radii
  // of 3..10 pixels. Later drops blend over earlier ones.
  Image splash(128, 128, {0, 0, 0, 0});
  for (int i = 0; i < 40; ++i) {
    // One draw per statement: the order in which a call's arguments are evaluated differs between compilers.
    const double x = 64 + splashRandom.range(-40, 40);
    const double y = 40 + splashRandom.range(0, 80);
    const double radius = splashRandom.range(3, 10);
    const double alpha = splashRandom.range(0.4, 0.9);
    splash.fillDisc(x, y, radius, {0.9, 0.95, 1, alpha});
  }
  pack.write("assets/models/cannonsplash.png", splash.png(true));
}

void writeTerrain(PackWriter& pack, const Terrain& terrain) {
  pack.write("assets/models/kelvara/kelvara.obj", terrain.objText());
  pack.write("assets/models/kelvara/kelvara.mtl", terrain.mtlText());
  for (const auto& [name, bytes] : terrain.materialTextures()) pack.write("assets/models/kelvara/" + name, bytes);
  // One generator feeds both noise tiles. The beach tile's values come after the aerial tile's
  // draws, so changing the aerial call changes the beach tile too.
  Random random = randomFor("detail");
  pack.write("assets/models/kelvara/detailaerial.png",
             tileableNoise(128, 16, random, {0.25, 0.3, 0.15, 1}, {0.75, 0.7, 0.5, 1}, 0.2, 0.8).png(true));
  Image detailMap(256, 256, {0, 0, 0, 0});
  // The acropolis overlay: paths and the outlines of the stoas, drawn over the rock.
  detailMap.frame(100, 40, 230, 150, 6, {0.35, 0.3, 0.25, 0.8});
  detailMap.drawLine(10, 200, 120, 150, 10, {0.6, 0.55, 0.45, 0.7});
  // Eight dots in a row at y 60, with centres from x 110 to 215 and radius 4.
  for (int i = 0; i < 8; ++i) detailMap.fillDisc(110 + 15 * i, 60, 4, {0.9, 0.88, 0.8, 0.9});
  pack.write("assets/models/kelvara/detailmap.png", detailMap.png(true));
  pack.write("assets/models/kelvara/detailbeach.png",
             tileableNoise(128, 32, random, {0.8, 0.72, 0.5, 1}, {0.95, 0.9, 0.75, 1}, 0.1, 0.7).png(true));

  // The extent arguments run x 0..700 and y 650..0 on a 700 by 650 picture: one world unit per
  // pixel, with world y growing upward.
  pack.write("assets/maps/world.jpg", terrain.topDown(700, 650, 0, 700, 650, 0).jpeg(85));
  // marenta.jpg: pixel x 119..247 is world x 368.14..418.2, pixel y 387..151 is world y 213.8..309.6.
  const double mx = (418.2 - 368.14) / (247 - 119), my = (309.6 - 213.8) / (151 - 387);
  pack.write("assets/maps/marenta.jpg",
             terrain.topDown(256, 448, 368.14 - 119 * mx, 368.14 + (256 - 119) * mx, 213.8 - 387 * my, 213.8 + (448 - 387) * my).jpeg(85));
  // acropolis.jpg: pixel x 76..171 is world x 426.72..439.58, pixel y 6..173 is world y 285.64..263.76.
  const double ax = (439.58 - 426.72) / (171 - 76), ay = (263.76 - 285.64) / (173 - 6);
  pack.write("assets/maps/acropolis.jpg",
             terrain.topDown(300, 256, 426.72 - 76 * ax, 426.72 + (300 - 76) * ax, 285.64 - 6 * ay, 285.64 + (256 - 6) * ay).jpeg(85));
  // A map pin: a red head, a stem down to y 48, then a white dot drawn last so it lands on top of
  // the head.
  Image marker(40, 50, {0, 0, 0, 0});
  marker.fillDisc(20, 18, 14, {0.85, 0.1, 0.1, 1});
  marker.drawLine(20, 30, 20, 48, 5, {0.85, 0.1, 0.1, 1});
  marker.fillDisc(20, 18, 6, {1, 1, 1, 1});
  pack.write("assets/maps/marker.png", marker.png(true));
}

void writeTextures(PackWriter& pack) {
  struct Sign {
    const char* file;
    int width, height;
    Rgba board, ink;
  };
  const Rgba parchment{0.92, 0.86, 0.7, 1}, wood{0.55, 0.38, 0.2, 1}, dark{0.15, 0.1, 0.05, 1}, gold{0.85, 0.7, 0.2, 1};
  // Sizes follow the width : height the game shows each picture at.
  const Sign signs[] = {
      {"armourer.png", 300, 160, wood, gold},          {"beggarsign.jpg", 128, 128, parchment, dark},
      {"bottleshop.png", 250, 160, wood, gold},        {"buoy.png", 128, 128, {0.85, 0.2, 0.1, 1}, {1, 1, 1, 1}},
      {"candle.png", 24, 128, {0.95, 0.92, 0.8, 1}, {1, 0.7, 0.2, 1}}, {"clock.png", 64, 256, wood, parchment},
      {"coatarms.png", 144, 160, {0.7, 0.1, 0.1, 1}, {1, 1, 1, 1}},  {"deadparrot.png", 72, 128, {0.2, 0.6, 0.25, 1}, {0.9, 0.8, 0.1, 1}},
      {"grass2.png", 128, 80, {0.3, 0.55, 0.2, 1}, {0.2, 0.4, 0.15, 1}}, {"kindling.png", 96, 64, wood, dark},
      {"lady.jpg", 64, 192, {0.5, 0.3, 0.35, 1}, {0.9, 0.75, 0.6, 1}}, {"newsroommessage.jpg", 128, 128, parchment, dark},
      {"parrot.png", 120, 72, {0.15, 0.65, 0.25, 1}, {0.95, 0.8, 0.1, 1}}, {"playingcards.png", 64, 104, {1, 1, 1, 1}, {0.8, 0.1, 0.1, 1}},
      {"quill.png", 32, 160, {0.95, 0.95, 0.9, 1}, dark},  {"realestate.jpg", 128, 128, parchment, dark},
      {"realestate4.jpg", 160, 128, parchment, dark},   {"realestate5.jpg", 160, 96, parchment, dark},
      {"rosary.png", 128, 128, {0.4, 0.25, 0.15, 1}, gold}, {"sheperdsbaah.jpg", 150, 235, wood, parchment},
      {"weaponer.png", 300, 160, wood, {0.8, 0.8, 0.85, 1}}, {"whistle.png", 64, 64, {0.7, 0.7, 0.75, 1}, dark},
  };
  // Each sign is seeded by its file name, so adding, removing or reordering entries leaves the
  // other pictures unchanged.
  for (const Sign& sign : signs) {
    Random random = randomFor(sign.file);
    const std::string name = sign.file;
    const bool png = name.ends_with(".png");
    // signPicture is called for sprites too, so its draws happen before the sprite's own and shift
    // them. The board it returns is then thrown away.
    Image picture = signPicture(sign.width, sign.height, sign.board, sign.ink, random, png);
    // Any listed name not handled by name below (parrot, deadparrot, quill, rosary, buoy, whistle)
    // becomes a board-coloured disc with a smaller ink disc above the centre.
    if (name == "grass2.png" || name == "candle.png" || name == "parrot.png" || name == "deadparrot.png" || name == "quill.png" ||
        name == "rosary.png" || name == "buoy.png" || name == "kindling.png" || name == "whistle.png") {
      // Sprites: a shape cut out of a clear background rather than a full board.
      Image cut(sign.width, sign.height, {0, 0, 0, 0});
      const double w = sign.width, h = sign.height;
      if (name == "grass2.png") {
        // Forty blades rooted on the bottom row. Their tips sit 10% to 60% of the height from the
        // top, lean up to 10 pixels either way, and are shaded 0.7 to 1.2 times the board colour.
        for (int i = 0; i < 40; ++i) {
          const double x = random.range(4, w - 4);
          const double lean = random.range(-10, 10);
          const double top = random.range(h * 0.1, h * 0.6);
          const double brightness = random.range(0.7, 1.2);
          cut.drawLine(x, h, x + lean, top, 2.5, shade(sign.board, brightness));
        }
      } else if (name == "candle.png") {
        // For the 24 by 128 candle: a wax body from x 6 to 18 and from y 38.4 down, and a flame
        // disc of radius 5.28 centred at (12, 23.04).
        cut.fillRect(w * 0.25, h * 0.3, w * 0.75, h, sign.board);
        cut.fillDisc(w / 2, h * 0.18, w * 0.22, sign.ink);
      } else if (name == "kindling.png") {
        // Six sticks, each from x 8 to 88 in the 96-wide picture. Stick i runs from y 20 + 6i to
        // 14 + 7i and is shaded 0.8 + 0.05i of the board colour.
        for (int i = 0; i < 6; ++i) cut.drawLine(8, 20 + 6 * i, w - 8, 14 + 7 * i, 5, shade(sign.board, 0.8 + 0.05 * i));
      } else {
        cut.fillDisc(w / 2, h / 2, std::min(w, h) * 0.45, sign.board);
        cut.fillDisc(w / 2, h * 0.4, std::min(w, h) * 0.15, sign.ink);
      }
      picture = cut;
    }
    // The extension picks the encoder. PNGs keep alpha so sprite backgrounds stay clear.
    pack.write("assets/textures/" + name, png ? picture.png(true) : picture.jpeg(85));
  }
  Random cloudRandom = randomFor("clouds");
  pack.write("assets/textures/clouds.png", tileableNoise(256, 8, cloudRandom, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0, 0.9).png(true));
  Random woodRandom = randomFor("wood");
  Image woodGrain = tileableNoise(256, 4, woodRandom, {0.45, 0.28, 0.14, 1}, {0.62, 0.42, 0.22, 1});
  // Sixteen one-pixel dark lines, one every 16 rows, blended at 60% alpha over the grain noise.
  for (int y = 0; y < 256; y += 16) woodGrain.fillRect(0, y, 256, y + 1, {0.3, 0.18, 0.08, 0.6});
  pack.write("assets/textures/wood.jpg", woodGrain.jpeg(85));

  // Fire: per-texel random red and green (61 texels, the shader's period), and the flame profile.
  Random noiseRandom = randomFor("nzw");
  // Red is drawn before green for each texel, row by row, and blue is 0. The file is written
  // without alpha.
  Image nzw(61, 61);
  for (int y = 0; y < 61; ++y) {
    for (int x = 0; x < 61; ++x) nzw.set(x, y, {noiseRandom.uniform(), noiseRandom.uniform(), 0, 1});
  }
  pack.write("assets/textures/fire/nzw.png", nzw.png(false));
  // Looked up at (distance from the flame's axis, height), both 0..1 across the picture; distances up to 1.4
  // clamp to the dark right edge. Loaded flipped, so the bottom row is height 0.
  Image profile(64, 64);
  // heat reaches 0 where radial equals 1 - 0.6 times height, so the flame narrows from the full
  // width at the bottom to 0.4 at the top. Its peak fades by 70% upward. Example: the bottom-left
  // texel has radial and height 1/128 and heat ≈ 0.987, so red and green clamp to 1 and blue ≈
  // 0.77.
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double radial = (x + 0.5) / 64, height = 1.0 - (y + 0.5) / 64;
      const double heat = std::clamp(1.0 - radial / (1.0 - 0.6 * height), 0.0, 1.0) * (1.0 - 0.7 * height);
      profile.set(x, y, {std::clamp(heat * 1.6, 0.0, 1.0), std::clamp(heat * heat * 1.3, 0.0, 1.0), heat * heat * heat * 0.8, 1});
    }
  }
  pack.write("assets/textures/fire/firetex.png", profile.png(true));
  pack.write("assets/textures/flares/lensflare0.png", glowPicture(128, {1, 0.9, 0.7, 1}, true).png(true));
  pack.write("assets/textures/flares/lensflare2.jpg", glowPicture(128, {0.8, 0.9, 1, 1}, false).jpeg(90));
  Random water1 = randomFor("Water_1_M_Normal");
  pack.write("assets/textures/water/Water_1_M_Normal.jpg", waterNormalPicture(256, water1, 6).jpeg(90));
  Random water2 = randomFor("Water_2_M_Normal");
  pack.write("assets/textures/water/Water_2_M_Normal.jpg", waterNormalPicture(256, water2, 9).jpeg(90));
}

void writeIcons(PackWriter& pack, const Terrain& terrain) {
  const char* icons[] = {"battleaxe", "book", "bottle", "broom", "bucket", "card", "card2", "coins", "corpse", "dagger",
                         "fist", "flute", "hauberk", "helmet", "horse", "opium", "sword", "sword2", "torch"};
  for (const char* icon : icons) pack.write("icons/" + std::string(icon) + ".png", iconPicture(icon, 64).png(true));
  // Splash and loading pictures: the town and the acropolis from above, with a title band.
  for (const auto& [file, width, height] : {std::tuple{"icons/kelvara3d.jpg", 1024, 576}, std::tuple{"icons/kelvara3d2.jpg", 1600, 900}}) {
    // The window is 150 world units wide from x 330 and drops from y 340 by 150 times
    // height/width, so its aspect matches the picture. Both sizes have the same ratio (576/1024 =
    // 900/1600 = 0.5625), so both show x 330..480 and y 340 down to 255.625.
    Image picture = terrain.topDown(width, height, 330, 480, 340, 340 - 150.0 * height / width);
    // A translucent dark band over the middle 16% of the height, then a gold bar across the middle
    // 40% of the width and 4% of the height.
    picture.fillRect(0, height * 0.42, width, height * 0.58, {0.05, 0.05, 0.1, 0.6});
    picture.fillRect(width * 0.3, height * 0.48, width * 0.7, height * 0.52, {0.95, 0.85, 0.5, 0.9});
    pack.write(file, picture.jpeg(82));
  }
}

}  // namespace

// The terrain is built once, from its own generator, and shared by the terrain files and the
// splash pictures.
std::vector<std::string> writeAssetPack(const std::filesystem::path& root) {
  PackWriter pack(root);
  Random terrainRandom = randomFor("terrain");
  const Terrain terrain(terrainRandom);
  writeTerrain(pack, terrain);
  writePeople(pack);
  writeProps(pack);
  writeTextures(pack);
  writeIcons(pack, terrain);
  // Each sound takes a generator keyed by its file name, like every picture and model.
  for (const SoundSpec& sound : soundSpecs()) {
    Random random = randomFor(sound.file);
    writeSound(pack, sound, random);
  }
  pack.write("assets/config.json", sceneConfigText());
  // The paths in the order write was called.
  return pack.written();
}

}  // namespace assetpack
