// The pack holds every file the game names, nothing half-written, and comes out the same on every run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "PackFiles.h"
#include "support/TempFolder.h"

namespace {

using namespace assetpack_test;
namespace fs = std::filesystem;

std::vector<std::string> expand(const std::string& folder, const std::string& names, const std::string& extension) {
  std::vector<std::string> paths;
  std::istringstream in(names);
  std::string name;
  while (in >> name) paths.push_back(folder + name + (name.find('.') == std::string::npos ? extension : ""));
  return paths;
}

// Every file the game loads from the pack, by group.
const std::vector<std::string>& namedFiles() {
  // Built once and returned by reference, so callers that pair namedFiles().begin() with
  // namedFiles().end() get iterators into the same vector.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> all = {"assets/config.json",
                                    "assets/models/kelvara/kelvara.obj",
                                    "assets/models/kelvara/kelvara.mtl",
                                    "assets/models/kelvara/detailaerial.png",
                                    "assets/models/kelvara/detailmap.png",
                                    "assets/models/kelvara/detailbeach.png",
                                    "assets/models/cannonfired.png",
                                    "assets/models/cannonsplash.png"};
    // Each group is appended after the eight fixed files, in the order listed; in the sounds group
    // "burp.wav" keeps its own extension while "bag" becomes "bag.mp3".
    const std::vector<std::vector<std::string>> groups = {
        expand("assets/actors/",
               "armourer bankmanager butcher child citizen citizen2 citizen3 citizen4 citizen5 citizen6 citizen7 citizenf "
               "citizenf2 citizenf3 citizenf4 citizenf5 knight knight2 knight3 shopkeeper shoveler smithy storeman trixie "
               "weaponer crab fish dog sheep wilddog rat cat horse",
               ".glb"),
        expand("assets/actors/",
               "citizen12 citizen13 citizen22 citizen23 citizen24 citizen25 citizen3h4 citizen42 citizen43 citizen52 citizen53 "
               "citizen62 citizenf42 citizenf43 knight13 knight15 knight22 knight32 sarah shoveler2 trixie3",
               ".jpg"),
        expand("assets/models/",
               "applepie bag banner barrel battleaxe bed board boat2 book bottle bread broom bucket cannon cannonballs card "
               "cheese clothes corpse flamingbrand flute guide hammer hat hauberk helmet kindling knife lolly meat meat3 money "
               "newspapers opium rock saddle sign soupbowl sword torch tree2",
               ".glb"),
        expand("assets/textures/",
               "armourer.png beggarsign.jpg bottleshop.png buoy.png candle.png clock.png clouds.png coatarms.png "
               "deadparrot.png grass2.png kindling.png lady.jpg newsroommessage.jpg parrot.png playingcards.png quill.png "
               "realestate.jpg realestate4.jpg realestate5.jpg rosary.png sheperdsbaah.jpg weaponer.png whistle.png wood.jpg "
               "fire/nzw.png fire/firetex.png flares/lensflare0.png flares/lensflare2.jpg water/Water_1_M_Normal.jpg "
               "water/Water_2_M_Normal.jpg",
               ""),
        expand("assets/maps/", "world.jpg marenta.jpg acropolis.jpg marker.png", ""),
        expand("icons/",
               "battleaxe book bottle broom bucket card card2 coins corpse dagger fist flute hauberk helmet horse opium sword "
               "sword2 torch",
               ".png"),
        expand("icons/", "kelvara3d.jpg kelvara3d2.jpg", ""),
        expand("assets/sounds/",
               "acropolis church courtyard crowd field fire home shop surf underwater writing wind rain horseclop starjump "
               "asteriarose asteriarose2 bag bah bark burp.wav burp2.wav cannon catfight cheer clap dice die eat fart.wav fart2 "
               "flute fly god groan hey horse jump laugh.wav laugh2.wav meow punch rat shotgun slash smithyhammer struck "
               "trixie whistle yelp",
               ".mp3"),
    };
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
  }();
  return files;
}

// Every regular file below root, relative, with its size.
std::map<std::string, std::uintmax_t> listPack(const fs::path& root) {
  // A std::map keeps paths sorted, so two listings compare equal regardless of the order in which
  // the directory iterator visits files.
  std::map<std::string, std::uintmax_t> files;
  // Only the assets and icons trees are listed; a missing tree is skipped, so an empty folder
  // yields an empty map rather than an exception.
  for (const char* top : {"assets", "icons"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      // Keys are relative to root with forward slashes, such as
      // "assets/models/kelvara/kelvara.obj", which matches the spelling in namedFiles().
      if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = entry.file_size();
    }
  }
  return files;
}

TEST(AssetPackManifest, holdsEveryNamedFileAndTheFont) {
  // Pinning the count catches a name added or dropped by accident, and the set check catches a
  // duplicate because a set keeps only one copy of it.
  ASSERT_EQ(namedFiles().size(), 208u);
  ASSERT_EQ(std::set<std::string>(namedFiles().begin(), namedFiles().end()).size(), 208u) << "a name is listed twice";
  for (const std::string& path : namedFiles()) {
    SCOPED_TRACE(path);
    const fs::path file = packRoot() / path;
    // ASSERT ends the test at the first missing file, before fs::file_size would throw on it.
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_GT(fs::file_size(file), 0u);
  }
  // The 209th asset comes from the fonts-nanum package and is loaded by file.
  EXPECT_TRUE(fs::is_regular_file("/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf"));
}

// The texture files that the terrain's material library names.
std::set<std::string> materialTextures(const fs::path& root) {
  const std::string mtl = readText(root / "assets/models/kelvara/kelvara.mtl");
  // Matches each line whose first word, after optional leading whitespace, starts with "map_" in
  // any case, and captures the rest of that line: "map_Kd detailmap.png" captures "detailmap.png".
  const std::regex map(R"((^|\n)\s*map_\w+\s+([^\n]+))", std::regex::icase);
  std::set<std::string> names;
  // The set keeps a texture once even when several materials name it.
  for (auto it = std::sregex_iterator(mtl.begin(), mtl.end(), map); it != std::sregex_iterator(); ++it) names.insert((*it)[2]);
  return names;
}

TEST(AssetPackManifest, holdsTheTexturesTheTerrainMaterialsName) {
  // Counting the names guards against a regex that matches nothing, which would let the loop pass
  // without checking anything.
  int maps = 0;
  for (const std::string& name : materialTextures(packRoot())) {
    SCOPED_TRACE(name);
    // Plain names relative to the library's folder: no folders, no web addresses.
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(':'), std::string::npos);
    // A name is resolved against the library's own folder, the same way the library names it.
    EXPECT_TRUE(fs::is_regular_file(packRoot() / "assets/models/kelvara" / name));
    ++maps;
  }
  EXPECT_GT(maps, 0);
}

TEST(AssetPackManifest, isSmallAndHasNoLeftOverFiles) {
  std::uintmax_t total = 0;
  for (const auto& [path, size] : listPack(packRoot())) {
    SCOPED_TRACE(path);
    // Any path that contains ".partial" anywhere fails the test.
    EXPECT_EQ(path.find(".partial"), std::string::npos) << "a file was not renamed into place";
    total += size;
  }
  // The limit is 30 MiB, which is 31,457,280 bytes, summed over every regular file under assets
  // and icons.
  EXPECT_LE(total, 30u * 1024 * 1024);
}

TEST(AssetPackManifest, twoRunsIntoEmptyFoldersGiveTheSameBytes) {
  terravox_test::TempFolder first;
  terravox_test::TempFolder second;
  // Each slot stays -1 until its run's exit status is stored; std::system gives 0 for a clean
  // exit.
  int results[2] = {-1, -1};
  // Both runs at once: on two cores this costs one run's time.
  std::thread other([&] { results[1] = std::system((std::string(TV_MAKE_ASSET_PACK) + " " + second.path().string() + " >/dev/null").c_str()); });
  results[0] = std::system((std::string(TV_MAKE_ASSET_PACK) + " " + first.path().string() + " >/dev/null").c_str());
  // The join must come before results[1] is read and before the temporary folders are destroyed at
  // the end of the scope.
  other.join();
  ASSERT_EQ(results[0], 0);
  ASSERT_EQ(results[1], 0);
  const auto a = listPack(first.path());
  const auto b = listPack(second.path());
  // Equal sizes, plus every path of a being found in b below, mean both runs made the same set of
  // paths.
  ASSERT_EQ(a.size(), b.size());
  // Exactly the named files and the terrain's textures: nothing missing, nothing else.
  std::set<std::string> expected(namedFiles().begin(), namedFiles().end());
  // Texture names are taken from the first run's library and given the library's folder as a
  // prefix, which makes them comparable with listPack keys.
  for (const std::string& name : materialTextures(first.path())) expected.insert("assets/models/kelvara/" + name);
  std::set<std::string> made;
  for (const auto& entry : a) made.insert(entry.first);
  // Comparing whole sets reports missing and extra files in one failure.
  EXPECT_EQ(made, expected);
  for (const auto& [path, size] : a) {
    SCOPED_TRACE(path);
    // ASSERT stops before readBytes would throw on a path that is missing from the second run.
    ASSERT_TRUE(b.count(path));
    // Whole contents are compared byte for byte, so a difference anywhere inside a file fails the
    // test, not just a difference in size.
    EXPECT_EQ(readBytes(first.path() / path), readBytes(second.path() / path));
  }
}

}  // namespace
