/*
 * Holds one game world's shared state and undoes its wiring. Three detail-layer materials are made
 * once and laid over terrain meshes by name. Listener registrations are kept for `close` to
 * remove, and work queued for after the next drawn frame runs once. The destructor calls `close`,
 * so a world dropped without an explicit close still unhooks its listeners.
 */
#include "kelvara3d/world/World.h"

#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/addons/controls/PointerLockControls.h"
#include "terravox/engine/constants.h"

namespace kelvara3d {

using terravox::engine::MeshBasicMaterial;
using terravox::engine::Texture;

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Changes the texture passed in, not a copy. A repeat of 64 tiles the picture 64 times along each
// UV axis of the mesh.
std::shared_ptr<MeshBasicMaterial> detailLayer(const std::shared_ptr<Texture>& texture, double repeat, double opacity) {
  auto material = std::make_shared<MeshBasicMaterial>(platform::ValueMap{{"map", texture}, {"transparent", true}});
  texture->wrapS = terravox::engine::RepeatWrapping;
  texture->wrapT = terravox::engine::RepeatWrapping;
  texture->repeat.set(repeat, repeat);
  texture->setNeedsUpdate(true);
  material->opacity = opacity;
  return material;
}

}  // namespace

World::World() = default;

World::~World() {
  close();
}

void World::makeDetailLayers(const std::shared_ptr<Texture>& aerial, const std::shared_ptr<Texture>& map,
                             const std::shared_ptr<Texture>& beach) {
  aerialLayer = detailLayer(aerial, 64, 0.5);
  mapLayer = detailLayer(map, 1, 0.4);
  beachLayer = detailLayer(beach, 64, 1);
}

void World::applyDetailLayers(terravox::engine::Object3D& node) const {
  if (node.type != "Mesh" && node.type != "SkinnedMesh") return;
  // A node that already holds a list is skipped, so a second pass over the same mesh does not
  // stack another layer on top.
  if (node.material.isList() || node.material.isNull()) return;
  const auto own = node.material.single();
  if (own->alphaMap) {
    own->alphaMap = nullptr;
    own->setNeedsUpdate(true);
  }
  own->shininess = 0;
  if (own->emissive) own->emissive->setHex(0x000000);
  const std::string& name = node.name;
  // The first match wins in this order: "beach_surface" gets the beach layer, "surface_marenta"
  // gets none, and a mesh matching no name keeps only its plain material.
  if (contains(name, "acropolis")) {
    node.material = terravox::engine::MaterialSlot::List{own, mapLayer};
  } else if (contains(name, "beach")) {
    node.material = terravox::engine::MaterialSlot::List{own, beachLayer};
    platform::Console::print("found beach" + name);
  } else if (contains(name, "surface") && !contains(name, "marenta")) {
    node.material = terravox::engine::MaterialSlot::List{own, aerialLayer};
    platform::Console::print("found surface" + name);
  }
}

void World::listen(const std::shared_ptr<terravox::engine::EventDispatcher>& target, const std::string& type,
                   terravox::engine::EventDispatcher::Listener listener) {
  // A null target is neither wired nor remembered.
  if (!target) return;
  const auto id = target->addEventListener(type, std::move(listener));
  listeners_.push_back({target, type, id});
}

void World::afterNextFrame(std::function<void()> work) {
  afterNextFrame_.push_back(std::move(work));
}

void World::frameDrawn() {
  if (afterNextFrame_.empty()) return;
  // The queue is swapped out before it runs, so work queued from inside a callback waits for the
  // following frame.
  auto waiting = std::exchange(afterNextFrame_, {});
  for (auto& work : waiting) work();
}

World::Pointer World::templateOf(const std::string& key) const {
  const auto found = templates.find(key);
  // An entry that is present but null counts as missing too.
  if (found == templates.end() || !found->second) {
    throw std::runtime_error("the template \"" + key + "\" is missing (the district that makes it was not placed)");
  }
  return found->second;
}

void World::close() {
  closed = true;
  // Targets are held weakly, so a dispatcher that is already gone is skipped rather than kept
  // alive by the world.
  for (const auto& registration : listeners_) {
    if (auto target = registration.target.lock()) target->removeEventListener(registration.type, registration.id);
  }
  listeners_.clear();
  afterNextFrame_.clear();
  // Its destructor takes its listeners off the view's adapter, when the adapter is still there.
  controls.reset();
  templates.clear();
  scripts.clear();
  defaultRoom.reset();
  terrain.reset();
  sun.reset();
  sky.reset();
  skyMaterial.reset();
  ambientLight.reset();
  cloudLayer.reset();
  sea.reset();
}

}  // namespace kelvara3d
