/*
 * Builds the scenery configuration as one JSON value and returns its text. Named object
 * definitions come first, each an array of parts. Placements then refer to those definitions by
 * name, either at fixed positions or grouped into pools. The value is serialised by toJsonText
 * with a newline appended, so the output depends only on the literals here and on that serialiser.
 */
#include "SceneConfig.h"

#include "Numbers.h"

namespace assetpack {

std::string sceneConfigText() {
  Json objects = Json::array();
  // Each definition pairs a name with an "object" array of parts. A definition with several parts,
  // like the brazier below, keeps them in the order they are pushed.
  objects.push_back({{"name", "grass"},
                     {"object", Json::array({Json{{"type", "sprite"}, {"texture", "assets/textures/grass2.png"}, {"width", 0.4},
                                                  {"height", 0.25}, {"ambient", true}, {"randommirroru", true}}})}});
  // A plain board stands for the textured planes: the town's own signs are placed by the town, with their menus.
  objects.push_back({{"name", "noticeboard"},
                     {"object", Json::array({Json{{"type", "plane"}, {"texture", "assets/textures/wood.jpg"}, {"width", 0.6},
                                                  {"height", 0.32}, {"ambient", false}, {"z", 0.45}, {"t", 90.0}}})}});
  // A plane can carry text instead of a texture, with its own colours, font size and the extra "w"
  // key.
  objects.push_back({{"name", "welcome"},
                     {"object", Json::array({Json{{"type", "plane"}, {"text", "Welcome to Marenta"}, {"color", "#FFFFFF"},
                                                  {"backgroundcolor", "#402818"}, {"backgroundopacity", 0.7}, {"fontsize", 20.0},
                                                  {"w", 200.0}, {"width", 0.5}, {"height", 0.12}, {"z", 0.5}, {"s", 1.0}}})}});
  // Model parts name a .glb under assets/models and a scale "s". The rock below also names a
  // texture of its own, the same jpg the noticeboard uses.
  objects.push_back({{"name", "barrel"},
                     {"object", Json::array({Json{{"type", "model"}, {"filename", "assets/models/barrel.glb"}, {"s", 0.005}}})}});
  // The brazier stacks three parts in one definition: a model with an emissive colour, a point
  // light and a fire.
  objects.push_back({{"name", "brazier"},
                     {"object", Json::array({Json{{"type", "model"}, {"filename", "assets/models/bucket.glb"}, {"s", 0.005},
                                                  {"emissive", "#301000"}},
                                             Json{{"type", "pointlight"}, {"color", "#FFB060"}, {"intensity", 1.0},
                                                  {"distance", 3.0}, {"flicker", true}, {"nightonly", true}},
                                             Json{{"type", "fire"}, {"s", 0.15}, {"z", 0.1}}})}});
  objects.push_back({{"name", "tree"},
                     {"object", Json::array({Json{{"type", "model"}, {"filename", "assets/models/tree2.glb"}, {"s", 0.015}}})}});
  objects.push_back({{"name", "rock"},
                     {"object", Json::array({Json{{"type", "model"}, {"filename", "assets/models/rock.glb"},
                                                  {"texture", "assets/textures/wood.jpg"}, {"s", 0.007}}})}});
  objects.push_back({{"name", "oldsign"}, {"ignore", true},
                     {"object", Json::array({Json{{"type", "model"}, {"filename", "assets/models/sign.glb"}, {"s", 0.015}}})}});

  Json statics = Json::array();
  // Each placement names an object defined above. "p" appears with two or three numbers, and the
  // other keys are written as given.
  statics.push_back({{"name", "barrel"}, {"p", {378.5, 262.2}}, {"n", 2}, {"rx", 0.3}, {"ry", 0.3}, {"d", 20.0}});
  statics.push_back({{"name", "barrel"}, {"p", {386.2, 268.4, 0.0}}, {"rt", 90.0}});
  statics.push_back({{"name", "noticeboard"}, {"p", {352.0, 300.0}}, {"d", 15.0}});
  statics.push_back({{"name", "welcome"}, {"p", {379.5, 300.0}}, {"t", 180.0}});
  statics.push_back({{"name", "brazier"}, {"p", {378.0, 276.0}}});
  statics.push_back({{"name", "grass"}, {"p", {360.0, 330.0}}, {"n", 4}, {"rx", 3.0}, {"ry", 3.0}, {"rs", 0.3}});
  statics.push_back({{"name", "tree"}, {"p", {350.0, 300.0}}, {"rs", 0.2}, {"rt", 360.0}});

  Json treePlaces = Json::array();
  // Twelve fixed spots, each turned into one tree entry with the same "rx", "ry", "rs" and "rt"
  // keys and a third coordinate of 0.0.
  const double treeSpots[][2] = {{320, 280}, {330, 240}, {300, 200}, {280, 260}, {250, 300}, {340, 180},
                                 {420, 220}, {450, 200}, {300, 330}, {270, 180}, {230, 240}, {350, 150}};
  for (const auto& spot : treeSpots) {
    treePlaces.push_back({{"name", "tree"}, {"p", {spot[0], spot[1], 0.0}}, {"rx", 4.0}, {"ry", 4.0}, {"rs", 0.25}, {"rt", 360.0}});
  }
  Json grassPlaces = Json::array();
  // Eight grass entries along y = 320, spaced 6 apart: x runs 340, 346, ..., 382.
  for (int i = 0; i < 8; ++i) {
    grassPlaces.push_back({{"name", "grass"}, {"p", {340.0 + 6 * i, 320.0, 0.0}}, {"n", 2}, {"rx", 2.0}, {"ry", 2.0}});
  }
  // The rock is appended to grassPlaces, so it is served by the second pool rather than placed
  // statically.
  grassPlaces.push_back({{"name", "rock"}, {"p", {305.0, 430.0, 0.05}}, {"s", 1.2}, {"rt", 360.0}});
  Json pools = Json::array();
  // The first pool has poolsize 4 over the twelve tree entries. The second has poolsize 6 over the
  // nine grass and rock entries.
  pools.push_back({{"poolsize", 4}, {"maxdistance", 0.0}, {"positions", treePlaces}});
  pools.push_back({{"poolsize", 6}, {"maxdistance", 60.0}, {"positions", grassPlaces}});

  Json config = {{"objects", objects}, {"positions", {{"staticpositions", statics}, {"poolpositions", pools}}}};
  return toJsonText(config) + "\n";
}

}  // namespace assetpack
