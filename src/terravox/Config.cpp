/*
 * Loads assets/config.json into `config` and builds scene objects from it. `getObjects3d` turns
 * each part of a named definition into a template node, using the installed picture and fire
 * makers. `createClone` copies a template. `createStaticObjectsByName` places copies at every
 * static position of that name, combining scale and turn from the template's part and the place.
 * The builders are coroutines, and every lookup goes back to `config` after a wait. Building a
 * sprite, a plane or a fire without its maker installed throws std::logic_error.
 */
#include "terravox/Config.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/AssetBundle.h"
#include "platform/Console.h"
#include "platform/JsonNesting.h"
#include "platform/Promise.h"
#include "terravox/Camera.h"
#include "terravox/ColorLib.h"
#include "terravox/Light.h"
#include "terravox/Math.h"
#include "terravox/Model.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Plane.h"
#include "terravox/Space.h"
#include "terravox/Sprite.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Updateables.h"
#include "terravox/detail/ConfigFormat.h"
#include "terravox/engine/lights/PointLight.h"
#include "terravox/engine/objects/Group.h"

namespace terravox {

using detail::flagOr;
using detail::numberAt;
using detail::numberOr;
using detail::textOr;

namespace {

// `getObjects3d` stores the part map under this key. Any other node is rejected.
const platform::ValueMap& partOf(const engine::Object3D& templateNode) {
  const platform::Value* part = templateNode.extra.find(ObjectExtra::object);
  if (part == nullptr || !part->isMap()) {
    throw std::invalid_argument("Config: the node is no template (it has no \"object\")");
  }
  return part->asMap();
}

// An empty maker fails with the kind of part named, instead of failing later on the call.
template <typename Maker>
const Maker& needMaker(const Maker& maker, const char* what) {
  if (!maker) throw std::logic_error(std::string("Config: no maker for ") + what + " is installed");
  return maker;
}

// The height goes to the first child, leaving the group's own position free for placing copies.
void raiseFirstChild(engine::Object3D& group, const platform::ValueMap& part) {
  const auto z = numberAt(part, "z");
  if (z && !group.children().empty()) group.children().front()->position.y += *z;
}

// The list under the key; an empty one (a new one each time) when there is none.
platform::ValueList& listIn(platform::ValueMap& map, const char* key) {
  // On a miss, the same per-thread list is handed back and emptied each time.
  platform::Value* value = map.find(key);
  if (value == nullptr || !value->isList()) {
    thread_local platform::ValueList none;
    none.clear();
    return none;
  }
  return value->asList();
}

}  // namespace

// Binds the makers to Sprite and Plane. The text plane's colours, font size and width go through
// the options.
Config::PictureMakers Config::gamePictures() {
  PictureMakers makers;
  makers.loadSprite = [](std::string texture, double width, double height, bool ambient,
                         bool flipx) -> platform::Future<Pointer> {
    co_return co_await Sprite::loadSprite(std::move(texture), width, height, ambient, {.flipx = flipx});
  };
  makers.cloneSprite = [](const Pointer& group) -> Pointer { return Sprite::cloneSprite(*group); };
  makers.loadPlane = [](std::string texture, double width, double height, bool ambient) -> platform::Future<Pointer> {
    co_return co_await Plane::loadPlane(std::move(texture), width, height, ambient);
  };
  makers.makeTextPlane = [](std::string text, uint32_t color, double backgroundopacity, uint32_t backgroundcolor,
                            double fontSize, double width) -> platform::Future<Pointer> {
    co_return co_await Plane::makeTextPlane(std::move(text), color, backgroundopacity,
                                            {.backgroundcolor = backgroundcolor, .fontSize = fontSize, .width = width});
  };
  return makers;
}

// Errors from reading, parsing or checking become a failed future rather than an exception.
// `config` is replaced only after the check passes, so a failure leaves the previous one in place.
platform::Future<void> Config::loadconfig() {
  try {
    constexpr const char* path = "assets/config.json";
    const std::string text = platform::AssetBundle::shared()->loadString(path);
    platform::Value decoded;
    try {
      decoded = platform::Value::fromJson(text, platform::JsonNesting::outsideLimit);
    } catch (const std::exception& error) {
      // The parser's reason alone (an offset, a byte) does not say which file it was.
      throw std::runtime_error(std::string(path) + ": " + error.what());
    }
    detail::checkConfigFormat(decoded);
    config = std::move(decoded.asMap());
  } catch (...) {
    return platform::makeFailedFuture<void>(std::current_exception());
  }
  return platform::makeReadyFuture();
}

// Returns the first definition with this name that is not ignored. The pointer points into
// `config` and holds only until it changes.
platform::Value* Config::getObjectByName(const std::string& name) {
  for (platform::Value& definition : listIn(config, "objects")) {
    const platform::ValueMap& map = definition.asMap();
    if (textOr(map, "name", "") == name && !flagOr(map, "ignore", false)) return &definition;
  }
  return nullptr;
}

// An unknown name gives no templates. Each part that is neither ignored nor of an unknown type
// gives one template.
platform::Future<std::vector<Config::Pointer>> Config::getObjects3d(std::string name) {
  std::vector<Pointer> templates;
  platform::Value* definition = getObjectByName(name);
  if (definition == nullptr) co_return templates;
  // By index, re-reading the definition after each wait: the loads in between must not hold on to references.
  const size_t partCount = listIn(definition->asMap(), "object").size();
  for (size_t i = 0; i < partCount; ++i) {
    // A wait may replace or reset `config`. If the definition is gone or has shrunk, the templates
    // built so far are returned.
    definition = getObjectByName(name);
    if (definition == nullptr) break;
    platform::ValueList& parts = listIn(definition->asMap(), "object");
    if (i >= parts.size()) break;
    platform::ValueMap& part = parts[i].asMap();
    if (flagOr(part, "ignore", false)) continue;
    const std::string type = textOr(part, "type", "");

    Pointer node;
    if (type == "sprite") {
      // Defaults are written into the configuration itself, so later readers such as `setScale`
      // and `getTurn` see them.
      if (!part.contains("s")) part.set("s", 1.0);
      const std::string texture = textOr(part, "texture", "");
      const double width = numberOr(part, "width", 0);
      const double height = numberOr(part, "height", 0);
      const bool ambient = flagOr(part, "ambient", true);
      // A mirrored sprite loads a second, flipped copy for `createClone` to choose at random.
      // Otherwise the entry is set to null.
      const bool mirror = flagOr(part, "randommirroru", false);
      const auto z = numberAt(part, "z");
      const auto& load = needMaker(pictures.loadSprite, "sprites");
      node = co_await load(texture, width, height, ambient, false);
      if (z && !node->children().empty()) node->children().front()->position.y += *z;
      if (mirror) {
        Pointer flipped = co_await load(texture, width, height, ambient, true);
        if (z && !flipped->children().empty()) flipped->children().front()->position.y += *z;
        node->extra.set(ObjectExtra::spriteFlip, flipped);
      } else {
        node->extra.set(ObjectExtra::spriteFlip, nullptr);
      }
      node->extra.set(ObjectExtra::randomMirror, mirror);
    } else if (type == "plane") {
      if (!part.contains("s")) part.set("s", 1.0);
      if (!part.contains("t")) part.set("t", 0);
      // A copy, because the part reference may not survive the wait below.
      const platform::ValueMap snapshot = part;
      // Text that is present and not null makes a text plane. The defaults are white text on black
      // at opacity 1, font size 20 and width 200.
      if (snapshot.contains("text") && !snapshot.at("text").isNull()) {
        const auto& make = needMaker(pictures.makeTextPlane, "text planes");
        node = co_await make(textOr(snapshot, "text", ""), detail::opaqueColor(textOr(snapshot, "color", "#FFFFFF")),
                             numberOr(snapshot, "backgroundopacity", 1),
                             detail::opaqueColor(textOr(snapshot, "backgroundcolor", "#000000")),
                             numberOr(snapshot, "fontsize", 20), numberOr(snapshot, "w", 200));
      } else {
        const auto& load = needMaker(pictures.loadPlane, "planes");
        node = co_await load(textOr(snapshot, "texture", ""), numberOr(snapshot, "width", 0),
                             numberOr(snapshot, "height", 0), flagOr(snapshot, "ambient", true));
      }
      raiseFirstChild(*node, snapshot);
    } else if (type == "model") {
      if (!part.contains("s")) part.set("s", 1.0);
      if (!part.contains("t")) part.set("t", 0);
      const platform::ValueMap snapshot = part;
      std::optional<std::string> texture;
      // A texture that is not a string is ignored.
      if (snapshot.contains("texture") && snapshot.at("texture").isString()) texture = snapshot.at("texture").asString();
      node = co_await Model::createModel(textOr(snapshot, "filename", ""), texture);
      if (snapshot.contains("emissive") && snapshot.at("emissive").isString()) {
        Texture::setEmissive(*node, ColorLib::colorFromHexString(snapshot.at("emissive").asString()));
      }
      // Raises the template only: copies are placed absolutely.
      if (const auto z = numberAt(snapshot, "z")) node->position.y += *z;
    } else if (type == "pointlight") {
      // Lights and fires get an empty template node: the real light or fire is made per copy in
      // `createClone`.
      if (!part.contains("color")) part.set("color", "#FFFFFF");
      node = std::make_shared<engine::Object3D>();
    } else if (type == "fire") {
      node = std::make_shared<engine::Object3D>();
    } else {
      // An unknown type is reported and yields no template.
      platform::Console::print("config unknown part type " + type + " in " + name + ", skipped");
      continue;
    }

    // Written after the waits: the part map is read again from the configuration, with its defaults.
    definition = getObjectByName(name);
    if (definition != nullptr && i < listIn(definition->asMap(), "object").size()) {
      // The part stored here carries the defaults written above.
      node->extra.set(ObjectExtra::object, listIn(definition->asMap(), "object")[i]);
    }
    node->extra.set(ObjectExtra::configName, name);
    templates.push_back(node);
  }
  co_return templates;
}

platform::Future<Config::Pointer> Config::createClone(Pointer templateNode) {
  if (!templateNode) throw std::invalid_argument("Config.createClone: no template");
  const platform::ValueMap part = partOf(*templateNode);
  const std::string type = textOr(part, "type", "");
  Pointer copy;
  if (type == "sprite") {
    Pointer source = templateNode;
    // A mirrored template uses its flipped twin for about half the copies, when there is one.
    if (ObjectExtra::isTrue(*templateNode, ObjectExtra::randomMirror) && Math::random() > 0.5) {
      if (auto flipped = ObjectExtra::getNode(*templateNode, ObjectExtra::spriteFlip)) source = flipped;
    }
    copy = needMaker(pictures.cloneSprite, "sprite copies")(source);
    // A template that yields no sprite stops the copy.
    if (!copy) throw std::runtime_error("Config.createClone: the sprite template holds no sprite");
  } else if (type == "plane" || type == "model") {
    copy = templateNode->clone(true);
  } else if (type == "pointlight") {
    // Each copy gets its own light. Intensity and distance change only when the part gives them.
    auto light = std::make_shared<engine::PointLight>(ColorLib::colorFromHexString(textOr(part, "color", "#FFFFFF")));
    if (const auto intensity = numberAt(part, "intensity")) light->intensity = *intensity;
    if (const auto distance = numberAt(part, "distance")) light->distance = *distance;
    if (flagOr(part, "flicker", false)) Light::addFlicker(light);
    if (flagOr(part, "nightonly", false)) Light::addNightOnly(light);
    copy = light;
  } else if (type == "fire") {
    // Each copy makes its own fire for the camera, which must be initialised. `init` is awaited
    // before the mesh is read. The copy is returned without the link back to its template.
    auto fire = needMaker(makeFire, "fires")(Camera::camera());
    co_await fire->init();
    const auto mesh = fire->mesh();
    if (const auto s = numberAt(part, "s")) mesh->scale.set(*s, *s, *s);
    // Sets the mesh height outright rather than adding to it.
    if (const auto z = numberAt(part, "z")) mesh->position.y = *z;
    Updateables::add(fire);
    auto group = std::make_shared<engine::Group>();
    group->add(mesh);
    co_return group;
  } else {
    throw std::invalid_argument("Config.createClone: no copies of part type \"" + type + "\"");
  }
  // Links the copy back to its template.
  copy->extra.set(ObjectExtra::object3d, templateNode);
  co_return copy;
}

// Collects the places named `name` that are not ignored, from positions.staticpositions. The
// result is always {"positions": [...]}, empty when there are none.
platform::ValueMap Config::getStaticPositionByName(const std::string& name) {
  platform::ValueList found;
  platform::Value* positions = config.find("positions");
  if (positions != nullptr && positions->isMap()) {
    for (const platform::Value& place : listIn(positions->asMap(), "staticpositions")) {
      const platform::ValueMap& map = place.asMap();
      if (textOr(map, "name", "") == name && !flagOr(map, "ignore", false)) found.push_back(place);
    }
  }
  return platform::ValueMap{{"positions", std::move(found)}};
}

platform::Future<void> Config::createStaticObjectsByName(std::string name, Pointer scene) {
  const int64_t start = System::currentMilliseconds();
  const platform::ValueList places = getStaticPositionByName(name).at("positions").asList();
  if (!places.empty()) {
    const std::vector<Pointer> templates = co_await getObjects3d(name);
    for (const Pointer& templateNode : templates) {
      const platform::ValueMap part = partOf(*templateNode);
      for (const platform::Value& entry : places) {
        const platform::ValueMap& place = entry.asMap();
        if (flagOr(place, "ignore", false)) continue;
        // Copies are made while count < n: n = 2.5 gives 3 copies, n = 0 gives none.
        const double copies = numberOr(place, "n", 1);
        for (int64_t count = 0; static_cast<double>(count) < copies; ++count) {
          Pointer copy = co_await createClone(templateNode);
          copy->extra.set(ObjectExtra::configName, name);
          // Scale and turn are set before the copy is placed on the surface.
          setScaleTurn(*templateNode, place, *copy);
          // `p` must hold at least two numbers; the height defaults to 0.
          const platform::ValueList& p = place.at("p").asList();
          double x = p[0].asDouble();
          double y = p[1].asDouble();
          double z = p.size() > 2 ? p[2].asDouble() : 0.0;
          // The part's x and y offsets shift every copy of that part.
          if (const auto dx = numberAt(part, "x")) x += *dx;
          if (const auto dy = numberAt(part, "y")) y += *dy;
          // The jitter is random·r − r/2. With r = 4 and a random of 0.75, that adds 1.
          if (const auto r = numberAt(place, "rx")) x += Math::random() * *r - *r / 2;
          if (const auto r = numberAt(place, "ry")) y += Math::random() * *r - *r / 2;
          if (const auto r = numberAt(place, "rz")) z += Math::random() * *r - *r / 2;
          // When the place gives `d`, it is passed to the hiding variant of surface placement.
          if (const auto d = numberAt(place, "d")) {
            Space::worldToLocalSurfaceObjHide(copy, x, y, z, *d);
          } else {
            Space::worldToLocalSurfaceObj(copy, x, y, z);
          }
          // Without a scene, copies are built but never added.
          if (scene) scene->add(copy);
        }
      }
    }
  }
  const double seconds = static_cast<double>(System::currentMilliseconds() - start) / 1000.0;
  platform::Console::print("config time to load " + name + " " + platform::formatDouble(seconds));
}

platform::Future<void> Config::createAllObjects(Pointer scene) {
  std::vector<std::string> names;
  // Names are collected first, so the loop below keeps no reference into `config` across its
  // waits. Objects are built one after another.
  for (const platform::Value& definition : listIn(config, "objects")) {
    const platform::ValueMap& map = definition.asMap();
    if (!flagOr(map, "ignore", false)) names.push_back(textOr(map, "name", ""));
  }
  for (const std::string& name : names) co_await createStaticObjectsByName(name, scene);
}

void Config::setScale(const engine::Object3D& templateNode, const platform::ValueMap& place, engine::Object3D& node) {
  const platform::ValueMap& part = partOf(templateNode);
  const double base = numberOr(part, "s", 1.0);
  double sx = numberOr(part, "sx", base);
  double sy = numberOr(part, "sy", base);
  double sz = numberOr(part, "sz", base);
  const auto placeScale = numberAt(place, "s");
  auto factor = [&](const char* axis) { return numberAt(place, axis).value_or(placeScale.value_or(1.0)); };
  sx *= factor("sx");
  sy *= factor("sy");
  sz *= factor("sz");
  if (const auto rs = numberAt(place, "rs")) {
    const double random = 1 + Math::random() * *rs - *rs / 2;
    sx *= random;
    sy *= random;
    sz *= random;
  }
  // World x and y span the ground; the node's local y is the height.
  node.scale.set(sx, sz, sy);
}

// The part's t, plus random jitter of width `rt`, plus the place's t.
double Config::getTurn(const engine::Object3D& templateNode, const platform::ValueMap& place) {
  double turn = numberOr(partOf(templateNode), "t", 0);
  if (const auto rt = numberAt(place, "rt")) turn += Math::random() * *rt - *rt / 2;
  if (const auto t = numberAt(place, "t")) turn += *t;
  return turn;
}

double Config::getPitch(const engine::Object3D& templateNode, const platform::ValueMap& place) {
  return numberOr(partOf(templateNode), "pitch", 0) + numberOr(place, "pitch", 0);
}

double Config::getRoll(const engine::Object3D& templateNode, const platform::ValueMap& place) {
  return numberOr(partOf(templateNode), "roll", 0) + numberOr(place, "roll", 0);
}

// Lights and fires are neither scaled nor turned. Sprites are scaled, but turn only by the place's
// t: the part's t and the jitter are not applied to them.
void Config::setScaleTurn(const engine::Object3D& templateNode, const platform::ValueMap& place,
                          engine::Object3D& node) {
  const std::string type = textOr(partOf(templateNode), "type", "");
  if (type == "pointlight" || type == "fire") return;
  setScale(templateNode, place, node);
  if (type == "sprite") {
    if (const auto t = numberAt(place, "t")) Space::objTurn(node, *t);
    return;
  }
  const double turn = getTurn(templateNode, place);
  Space::setTurnPitchRoll(node, turn, getPitch(templateNode, place), getRoll(templateNode, place));
}

// NaN compares unequal to any number, itself included. The picture and fire makers are kept.
void Config::reset() {
  config.clear();
  poolObjects.clear();
  lastpoolx = std::numeric_limits<double>::quiet_NaN();
  lastpooly = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace terravox
