/*
 * Builds picture boards and text boards as groups that each hold one turned plane mesh. loadPlane
 * and makeTextPlane only start the asset work and pass its future to pictureOf or boardOf, which
 * await it, build a transparent standard material on the texture, shape a mesh through planeMesh
 * and wrap it in a new group. Pictures take the size and flags given; text boards take their
 * height from the drawn text.
 */
#include "terravox/Plane.h"

#include <utility>

#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/objects/Mesh.h"

namespace terravox {

namespace {

constexpr double kPlaneHeading = -90;

// A unit plane, its texture repeated upside down (image rows run top first) so the picture stands upright.
std::shared_ptr<engine::Mesh> planeMesh(const std::shared_ptr<engine::Material>& material, engine::Texture& texture) {
  // The negative vertical repeat mirrors the picture, and it is set together with repeat wrapping
  // on T.
  texture.wrapT = engine::RepeatWrapping;
  texture.repeat.y = -1;
  return std::make_shared<engine::Mesh>(std::make_shared<engine::PlaneGeometry>(1, 1), material);
}

platform::Future<std::shared_ptr<engine::Group>> pictureOf(platform::Future<std::shared_ptr<engine::Texture>> loading,
                                                           double width, double height, bool ambient,
                                                           bool doublesided) {
  const std::shared_ptr<engine::Texture> texture = co_await loading;
  auto material = std::make_shared<engine::MeshStandardMaterial>(
      platform::ValueMap{{"map", platform::Value(texture)}, {"transparent", true}});
  if (doublesided) material->side = engine::DoubleSide;
  // Takes the ambient light's colour only when such a light exists; the ambient tag below is set
  // either way.
  if (ambient && Time::ambient) material->color = Time::ambient->color;
  auto mesh = planeMesh(material, *texture);
  // The unit plane is scaled to the requested size, so 2 x 3 gives a board two units wide and
  // three high.
  mesh->scale.set(width, height, 1);
  Space::objTurn(*mesh, kPlaneHeading);
  auto group = std::make_shared<engine::Group>();
  group->add(mesh);
  // Only the group is tagged; the mesh inside carries no tag.
  ObjectExtra::setBool(*group, ObjectExtra::isPlane, true);
  if (ambient) ObjectExtra::setBool(*group, ObjectExtra::ambient, true);
  co_return group;
}

platform::Future<std::shared_ptr<engine::Group>> boardOf(platform::Future<TextTexture> drawing) {
  const TextTexture text = co_await drawing;
  auto material = std::make_shared<engine::MeshStandardMaterial>(
      platform::ValueMap{{"map", platform::Value(text.texture)}, {"transparent", true}, {"sizeAttenuation", true}});
  auto mesh = planeMesh(material, *text.texture);
  // Keeps the drawn proportions at one unit wide: a 200 x 50 text gives scale 1 x 0.25, and a zero
  // width gives height 0 instead of a division by zero.
  mesh->scale.set(1, text.width > 0 ? text.height / text.width : 0, 1);
  Space::objTurn(*mesh, kPlaneHeading);
  mesh->position.y = 0;
  auto group = std::make_shared<engine::Group>();
  group->add(mesh);
  co_return group;
}

}  // namespace

platform::Future<std::shared_ptr<engine::Group>> Plane::loadPlane(std::string path, double width, double height,
                                                                  bool ambient, const PlaneLoadOptions& options) {
  engine::TextureLoader loader;
  // The load starts here; its future is awaited inside pictureOf.
  return pictureOf(loader.loadAsync(std::move(path)), width, height, ambient, options.doublesided);
}

platform::Future<std::shared_ptr<engine::Group>> Plane::makeTextPlane(std::string text, uint32_t color,
                                                                      double backgroundOpacity,
                                                                      const TextPlaneOptions& options) {
  // The false argument asks for plain, not bold, text.
  return boardOf(Texture::makeText(std::move(text), color, options.backgroundcolor, backgroundOpacity, false,
                                   options.fontSize, options.width));
}

}  // namespace terravox
