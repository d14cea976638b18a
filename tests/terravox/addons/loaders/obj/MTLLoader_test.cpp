/*
 * Tests for the MTL loader and the material creator it returns. Library text is parsed against the
 * models folder of the fixture's root, which the constructor fills with one-pixel-high PNGs of
 * distinct widths, so widthOf can tell which file a texture came from. Most cases go through
 * created(), which parses a library and asks the creator for one material. Other cases load .mtl
 * files through loadAsync, with a path and a loading manager, and then call preload. Captured
 * console output shows that unusable textures print exactly one line. Faulty values fail with a
 * message naming the material and, when read from a file, the file as well.
 */
#include "terravox/addons/loaders/MTLLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "platform/Console.h"
#include "support/ImageFiles.h"
#include "support/LoopbackServer.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/textures/ImageElement.h"

namespace terravox::addons {
namespace {

using engine::Material;

// A PNG `width` pixels wide and one high, so a test can tell which file a texture came from.
std::vector<uint8_t> pngOfWidth(uint32_t width) {
  terravox_test::PngFile file;
  file.width = width;
  file.height = 1;
  // Three bytes per pixel in a single row; the checks read only the width, never the pixel values.
  file.rows.assign(static_cast<size_t>(width) * 3, 200);
  return terravox_test::writePng(file);
}

int widthOf(const std::shared_ptr<engine::Texture>& texture) {
  // Gives 0 for a missing texture, and also when the image variant holds no ImageElement or a null
  // one. A test can therefore compare against a width without first asserting that the map exists.
  if (!texture) return 0;
  const auto* image = std::get_if<std::shared_ptr<engine::ImageElement>>(&texture->image());
  return image != nullptr && *image ? (*image)->width : 0;
}

class MTLLoaderTest : public ObjLoaderFixture {
 protected:
  // Widths 2 to 6 each mark one file. "my rock.png" serves the case of a name with blanks, and
  // sub/dir/inner.png the backslash case. x.png sits one level above models/, so the refusals in
  // the reporting test are refusals by path and not by a missing file.
  MTLLoaderTest() {
    root.write("models/rock.png", pngOfWidth(2));
    root.write("models/relief.png", pngOfWidth(3));
    root.write("models/my rock.png", pngOfWidth(4));
    root.write("models/sub/dir/inner.png", pngOfWidth(5));
    root.write("x.png", pngOfWidth(6));
  }

  // Ends in a slash, so relative texture names from a library resolve inside models/.
  std::string base() const { return root.path().string() + "/models/"; }

  // The material `name` of the library text, made with texture names taken from the models folder.
  platform::Future<std::shared_ptr<Material>> created(const std::string& mtl, const std::string& name = "m") {
    // A fresh loader for each call, so no material carries over between cases. The creator is not
    // kept here, so a test that needs its materials map does the parse itself.
    auto creator = MTLLoader().parse(mtl, base());
    return creator->create(name);
  }
};

// Each case parses a one-material library and runs its checks on the created material. The
// expected opacities follow d as the opacity and Tr as one minus it: Tr 0.25 gives 1 - 0.25 =
// 0.75. Both d 1 and Tr 0 leave the material opaque and not transparent.
TEST_F(MTLLoaderTest, RecordsBecomePhongMaterials) {
  struct Case {
    const char* name;
    std::string mtl;
    std::function<void(const Material&)> check;
  };
  const std::vector<Case> cases = {
      {"keys in any letter case and the colour exactly as written", "NEWMTL m\nKD 0.8 0.6 0.4\nkS 0.1 0.2 0.3\n",
       [](const Material& m) {
         EXPECT_EQ(m.type, "MeshPhongMaterial");
         EXPECT_EQ(m.name, "m");
         EXPECT_EQ(m.color->r, 0.8);
         EXPECT_EQ(m.color->g, 0.6);
         EXPECT_EQ(m.color->b, 0.4);
         // Written as "kS" in the text, so the specular colour also shows that keys match in any
         // letter case.
         EXPECT_EQ(m.specular()->b, 0.3);
       }},
      {"d 1 leaves it opaque", "newmtl m\nd 1\n",
       [](const Material& m) {
         EXPECT_EQ(m.opacity, 1);
         EXPECT_FALSE(m.transparent);
       }},
      {"d 0.5 makes it half transparent", "newmtl m\nd 0.5\n",
       [](const Material& m) {
         EXPECT_EQ(m.opacity, 0.5);
         EXPECT_TRUE(m.transparent);
       }},
      {"Tr 0.25 leaves three quarters", "newmtl m\nTr 0.25\n",
       [](const Material& m) {
         EXPECT_EQ(m.opacity, 0.75);
         EXPECT_TRUE(m.transparent);
       }},
      {"Tr 0 changes nothing", "newmtl m\nTr 0\nNs 12.5\n",
       [](const Material& m) {
         EXPECT_EQ(m.opacity, 1);
         EXPECT_FALSE(m.transparent);
         EXPECT_EQ(m.shininess, 12.5);
       }},
      {"-s sets the repeat and drops its third value", "newmtl m\nmap_Kd -s 2 2 1 rock.png\n",
       [](const Material& m) {
         ASSERT_TRUE(m.map);
         EXPECT_EQ(widthOf(m.map), 2);
         EXPECT_EQ(m.map->repeat.x, 2);
         EXPECT_EQ(m.map->repeat.y, 2);
         EXPECT_EQ(m.map->offset.x, 0);
         EXPECT_EQ(m.map->wrapS, engine::RepeatWrapping);
         EXPECT_EQ(m.map->wrapT, engine::RepeatWrapping);
         EXPECT_TRUE(m.map->flipY);
       }},
      {"-o sets the offset", "newmtl m\nmap_Kd -o 0.5 0 0 rock.png\n",
       [](const Material& m) {
         ASSERT_TRUE(m.map);
         EXPECT_EQ(m.map->offset.x, 0.5);
         EXPECT_EQ(m.map->offset.y, 0);
         EXPECT_EQ(m.map->repeat.x, 1);
       }},
      {"-bm sets the bump scale although the bump map is not drawn", "newmtl m\nbump -bm 0.3 relief.png\n",
       [](const Material& m) {
         // The scale is read even though bumpMap stays empty; the reporting test below shows that
         // bump maps are refused for MeshPhongMaterial.
         EXPECT_EQ(m.bumpScale, 0.3);
         EXPECT_FALSE(m.bumpMap);
       }},
      {"a file name with blanks stays whole", "newmtl m\nmap_Kd my rock.png\n",
       [](const Material& m) { EXPECT_EQ(widthOf(m.map), 4); }},
      {"a second map_Kd replaces the first", "newmtl m\nmap_Kd relief.png\nmap_Kd rock.png\n",
       [](const Material& m) { EXPECT_EQ(widthOf(m.map), 2); }},
      {"backslashes read as slashes", "newmtl m\nmap_Kd .\\sub\\dir\\inner.png\nmap_d sub/dir/../../rock.png\n",
       [](const Material& m) {
         // The ".." steps in the map_d name climb back only as far as models/, so this name stays
         // inside the folder and loads rock.png (width 2). Setting an alpha map also makes the
         // material transparent.
         EXPECT_EQ(widthOf(m.map), 5);
         EXPECT_EQ(widthOf(m.alphaMap), 2);
         EXPECT_TRUE(m.transparent);
       }},
      {"a later block of the same name replaces the earlier one", "newmtl m\nKd 1 0 0\nnewmtl m\nd 0.5\n",
       [](const Material& m) {
         // The second block starts over from the defaults, so the Kd 1 0 0 of the first block is
         // gone and green is back at white's 1.
         EXPECT_EQ(m.color->g, 1) << "the default white";
         EXPECT_EQ(m.opacity, 0.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Capture keeps each case quiet; its text is not checked here.
    platform::Console::Capture quiet;
    auto future = settled(created(c.mtl));
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    c.check(*future.get());
  }
}

// A name the library lacks still gives a material, with the defaults of white, front side and no
// map. The creator stores that very object in materials under the requested name.
TEST_F(MTLLoaderTest, AMaterialOutsideTheLibraryHasOnlyItsNameAndSide) {
  auto creator = MTLLoader().parse("newmtl other\nKd 1 0 0\n", base());
  auto future = settled(creator->create("missing"));
  ASSERT_FALSE(future.hasError()) << errorOf(future);
  const Material& material = *future.get();
  EXPECT_EQ(material.name, "missing");
  EXPECT_EQ(material.side, engine::FrontSide);
  EXPECT_EQ(material.color->r, 1);
  EXPECT_EQ(material.color->g, 1);
  EXPECT_FALSE(material.map);
  EXPECT_EQ(creator->materials.at("missing").get(), &material);
}

// Unusable texture statements each print one line and load nothing; the material is made all the same.
TEST_F(MTLLoaderTest, TexturesThatCannotBeUsedAreReportedOnce) {
  // Counts the requests that reach the loopback server; the closing check that it is still 0 shows
  // the web address is refused before any fetch.
  std::atomic<int> requests = 0;
  terravox_test::LoopbackServer server([&](httplib::Server& routes) {
    routes.Get(".*", [&](const httplib::Request&, httplib::Response& reply) {
      ++requests;
      // An empty body; the content never matters as long as no request arrives.
      reply.set_content(std::string(), "image/png");
    });
  });
  // The scheme is written in capitals, and the case still expects the address to be refused.
  const std::string web = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/x.png";
  struct Case {
    const char* name;
    std::string statement;
    std::string printed;
  };
  // The absolute-path case checks only the end of its message, because the printed path depends on
  // where the temporary root lies.
  const std::vector<Case> cases = {
      {"a web address", "map_Kd " + web, "the texture \"" + web + "\" is not loaded"},
      {"a name that leaves the folder", "map_Kd ../../../x.png", "the texture \"../../../x.png\" is not loaded"},
      {"one folder up is outside as well", "map_Kd ../x.png", "the texture \"../x.png\" is not loaded"},
      {"an absolute path", "map_Kd " + (root.path() / "x.png").string(), "is not loaded"},
      {"a missing file", "map_Kd none.png", "none.png\" could not be loaded"},
      {"a specular map", "map_Ks rock.png", "\"map_ks\" is not drawn by MeshPhongMaterial; \"rock.png\" is not loaded"},
      {"a bump map", "bump relief.png", "\"bump\" is not drawn by MeshPhongMaterial"},
      {"a map_Bump", "map_Bump relief.png", "\"map_bump\" is not drawn by MeshPhongMaterial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Console::Capture capture;
    // Kd 0 1 0 comes before the statement under test, so the checks below show that the rest of
    // the material is still built: green stays 1 while the map stays empty.
    auto future = settled(created("newmtl m\nKd 0 1 0\n" + c.statement + "\n"));
    ASSERT_FALSE(future.hasError()) << errorOf(future);
    EXPECT_FALSE(future.get()->map);
    EXPECT_EQ(future.get()->color->g, 1);
    // Exactly one console line per statement, prefixed with the loader and the quoted material
    // name.
    ASSERT_EQ(capture.lines().size(), 1u) << capture.text();
    EXPECT_TRUE(capture.lines()[0].starts_with("ENGINE.MTLLoader: material \"m\": ")) << capture.text();
    EXPECT_NE(capture.text().find(c.printed), std::string::npos) << capture.text();
  }
  EXPECT_EQ(requests, 0);
}

// Unlike unusable textures, malformed option values or numbers fail the whole material future. "-s
// 2 x 1" shows that every value of an option is checked, and "3.1+e2" shows that a misplaced
// exponent sign is rejected rather than read in part.
TEST_F(MTLLoaderTest, FaultyValuesFailTheMaterialWithAClearMessage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"map_Kd -s", "the \"-s\" option lacks its values"},
      {"map_Kd rock.png -s 2", "the \"-s\" option lacks its values"},
      {"map_Kd -o 1", "the \"-o\" option lacks its values"},
      {"bump -bm", "the \"-bm\" option lacks its values"},
      {"map_Kd -s 2 x 1 rock.png", "\"x\" is not a number"},
      {"Ns shiny", "the \"ns\" value \"shiny\" is not a number"},
      {"d 3.1+e2", "\"3.1+e2\" is not a number"},
  };
  for (const auto& [statement, message] : cases) {
    SCOPED_TRACE(statement);
    const std::string error = errorOf(created("newmtl m\n" + statement + "\n"));
    EXPECT_TRUE(error.starts_with("ENGINE.MTLLoader: material \"m\": ")) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

TEST_F(MTLLoaderTest, PreloadFailsNamingTheLibraryFileAndTheMaterial) {
  // The -o option comes after the file name and has no values. The fault shows up only when the
  // "bad" material is made, not when the file is read.
  root.write("models/faulty.mtl", "newmtl good\nKd 1 1 1\nnewmtl bad\nmap_Kd rock.png -o\n");
  MTLLoader loader;
  loader.setPath(base());
  auto loaded = settled(loader.loadAsync("faulty.mtl"));
  ASSERT_FALSE(loaded.hasError()) << errorOf(loaded);
  // The error comes from preload, not from loadAsync, so a library holding a faulty material still
  // loads. The message puts the library file name ahead of the material name.
  const std::string error = errorOf(loaded.get()->preload());
  EXPECT_TRUE(error.starts_with("ENGINE.MTLLoader: faulty.mtl: material \"bad\": ")) << error;
  EXPECT_NE(error.find("the \"-o\" option lacks its values"), std::string::npos) << error;
  EXPECT_TRUE(loaded.get()->materials.contains("good")) << "materials before the faulty one are made";
}

TEST_F(MTLLoaderTest, ColourLinesWithoutThreeNumbersFailTheLoad) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Kd 0.5 0.5", "line 3: a \"kd\" line needs three values, it has 2"},
      {"Ka 0.5 zero 0.5", "line 3: the \"ka\" value \"zero\" is not a number"},
      {"Ke", "line 3: a \"ke\" line needs three values, it has 0"},
  };
  for (const auto& [statement, message] : cases) {
    SCOPED_TRACE(statement);
    root.write("models/bad.mtl", "# colours\nnewmtl m\n" + statement + "\n");
    MTLLoader loader;
    // Colour lines are checked while the file is read, so loadAsync itself fails. No setPath is
    // given, so the full path is loaded and also appears in the message prefix.
    const std::string error = errorOf(loader.loadAsync(base() + "bad.mtl"));
    EXPECT_TRUE(error.starts_with("ENGINE.MTLLoader: " + base() + "bad.mtl: ")) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// The world assembly's sequence: a loader on its own manager with a path, then preload before use.
TEST_F(MTLLoaderTest, PreloadMakesEveryMaterialThroughTheLoadersPathAndManager) {
  // A blank line separates the two blocks; both materials must still come out, each texture
  // resolved through the base given by setPath.
  root.write("models/town.mtl", "newmtl a\nmap_Kd rock.png\n\nnewmtl b\nmap_Kd relief.png\nKd 0 0 1\n");
  auto manager = std::make_shared<engine::LoadingManager>();
  MTLLoader loader(manager);
  loader.setPath(base());
  auto loaded = settled(loader.loadAsync("town.mtl"));
  ASSERT_FALSE(loaded.hasError()) << errorOf(loaded);
  const auto creator = loaded.get();
  EXPECT_EQ(creator->baseUrl, base());
  EXPECT_EQ(creator->manager, manager);
  auto preloaded = settled(creator->preload());
  ASSERT_FALSE(preloaded.hasError()) << errorOf(preloaded);
  ASSERT_EQ(creator->materials.size(), 2u);
  EXPECT_EQ(widthOf(creator->materials.at("a")->map), 2);
  EXPECT_EQ(widthOf(creator->materials.at("b")->map), 3);
  // Every item the manager counted has finished once preload has settled.
  EXPECT_EQ(manager->itemsLoaded, manager->itemsTotal);
}

TEST_F(MTLLoaderTest, ConvertAppliesTheColourOptions) {
  // Built directly rather than through a loader, so the options map can be given; setMaterials
  // applies the conversion to the parsed records.
  MaterialCreator creator("", platform::ValueMap{{"normalizeRGB", true}, {"ignoreZeroRGBs", true}});
  const auto library = MTLLoader().parse("newmtl m\nKd 255 51 0\nKa 0 0 0\nKe 255 0 0\n", "")->materialsInfo;
  creator.setMaterials(library);
  const auto& record = creator.materialsInfo.at("m").asMap();
  // Kd 255 51 0 normalised by 255 gives 51 / 255 = 0.2 for green.
  EXPECT_EQ(record.at("kd").asList().at(1).asDouble(), 0.2);
  // Ka 0 0 0 is dropped from the record under ignoreZeroRGBs.
  EXPECT_FALSE(record.contains("ka"));
  EXPECT_EQ(record.at("ke").asList().at(0).asDouble(), 255) << "the emissive colour is not normalised";
}

}  // namespace
}  // namespace terravox::addons
