/*
 * Loads a glTF file into its scene group, can replace every mesh material with one textured
 * material, then marks standard materials whose name contains ".png" as transparent. createModel
 * awaits the loader, then setTexture, then walks the tree; setTexture can also be called alone on
 * any node.
 */
#include "terravox/Model.h"

#include <stdexcept>
#include <utility>

#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFLoader.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {

platform::Future<Model::Pointer> Model::createModel(std::string path, std::optional<std::string> texture) {
  platform::Console::print("model path" + path);
  addons::GLTFLoader loader;
  const addons::GLTFResult result = co_await loader.loadAsync(path);
  // A file that parses but has no scene is an error, not an empty model.
  if (!result.scene) throw std::runtime_error("Model.createModel: " + path + " has no scene");
  Pointer model = result.scene;
  if (texture) co_await setTexture(model, *texture);

  model->traverse([](engine::Object3D& node) {
    // Nodes that are not meshes, and meshes whose slot holds a list of materials, are left alone;
    // only a single-material slot is inspected.
    if (!dynamic_cast<engine::Mesh*>(&node) || node.material.isList()) return;
    auto* material = dynamic_cast<engine::MeshStandardMaterial*>(node.material.single().get());
    if (material != nullptr && material->name.find(".png") != std::string::npos) material->transparent = true;
  });
  co_return model;
}

platform::Future<void> Model::setTexture(Pointer node, std::string path) {
  if (!node) throw std::invalid_argument("Model.setTexture: no node");
  engine::TextureLoader loader;
  const auto image = co_await loader.loadAsync(path);
  auto material = std::make_shared<engine::MeshStandardMaterial>();
  material->map = image;
  material->setNeedsUpdate(true);
  node->traverse([&material](engine::Object3D& child) {
    // Every mesh gets the same material object, so a later change to it shows on all of them.
    if (dynamic_cast<engine::Mesh*>(&child)) child.material = engine::MaterialSlot(material);
  });
}

}  // namespace terravox
