/*
 * Builds camera-facing sprites in two ways. Text goes through Texture::makeText and becomes a bare
 * sprite scaled to the text's pixel size. An image loaded from a path becomes a sprite inside a
 * new group. Both helpers are coroutines that finish once their texture future resolves, so the
 * sizes and flags travel as their arguments. cloneSprite copies such a group without loading
 * again.
 */
#include "terravox/Sprite.h"

#include <utility>

#include "terravox/ObjectExtra.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/SpriteMaterial.h"

namespace terravox {

namespace {

// The text texture's rows run top first; repeating it upside down makes it stand upright.
void standUpright(engine::Texture& texture) {
  texture.wrapT = engine::RepeatWrapping;
  texture.repeat.y = -1;
}

std::shared_ptr<engine::SpriteMaterial> pictureMaterial(const std::shared_ptr<engine::Texture>& texture) {
  return std::make_shared<engine::SpriteMaterial>(
      platform::ValueMap{{"map", platform::Value(texture)}, {"transparent", true}, {"sizeAttenuation", true}});
}

platform::Future<std::shared_ptr<engine::Sprite>> spriteOf(platform::Future<TextTexture> drawing, double z) {
  const TextTexture text = co_await drawing;
  // No standUpright here: the text texture already repeats with repeat.y -1 from
  // Texture::makeText.
  auto sprite = std::make_shared<engine::Sprite>(pictureMaterial(text.texture));
  sprite->scale.set(text.width, text.height, 1);
  sprite->position.y = z;
  co_return sprite;
}

platform::Future<std::shared_ptr<engine::Group>> groupOf(platform::Future<std::shared_ptr<engine::Texture>> loading,
                                                         double width, double height, bool ambient, bool flipx) {
  const std::shared_ptr<engine::Texture> texture = co_await loading;
  auto material = pictureMaterial(texture);
  // The colour is taken only when ambient is asked for and a light is recorded in Time; the group
  // below is marked ambient even without a light.
  if (ambient && Time::ambient) material->color = Time::ambient->color;
  auto sprite = std::make_shared<engine::Sprite>(material);
  standUpright(*texture);
  if (flipx) {
    texture->wrapS = engine::RepeatWrapping;
    texture->repeat.x = -1;
  }
  sprite->scale.set(width, height, 1);
  // The sprite is centred on its position, so lifting it by half its height puts its lower edge on
  // the group origin: height 2 gives y 1, spanning 0 to 2.
  sprite->position.y = height / 2;
  auto group = std::make_shared<engine::Group>();
  group->add(sprite);
  if (ambient) ObjectExtra::setBool(*group, ObjectExtra::ambient, true);
  co_return group;
}

}  // namespace

platform::Future<std::shared_ptr<engine::Sprite>> Sprite::makeTextSprite(std::string text, uint32_t color,
                                                                         double backgroundOpacity, double width,
                                                                         const TextSpriteOptions& options) {
  return spriteOf(Texture::makeText(std::move(text), color, 0xFF000000u, backgroundOpacity, options.bold, 20, width),
                  options.z);
}

platform::Future<std::shared_ptr<engine::Group>> Sprite::loadSprite(std::string path, double width, double height,
                                                                    bool ambient, const SpriteLoadOptions& options) {
  engine::TextureLoader loader;
  return groupOf(loader.loadAsync(std::move(path)), width, height, ambient, options.flipx);
}

std::shared_ptr<engine::Group> Sprite::cloneSprite(const engine::Object3D& group) {
  if (group.children().empty()) return nullptr;
  const auto& source = group.children().front();
  const auto& material = source->material.single();
  // A first child that is not an engine sprite, or that has no single material, yields null, the
  // same as an empty group.
  if (!material || dynamic_cast<const engine::Sprite*>(source.get()) == nullptr) return nullptr;
  auto sprite = std::make_shared<engine::Sprite>(material);
  sprite->scale.set(source->scale.x, source->scale.y, 1);
  sprite->position.y = source->position.y;
  // Reapplies the same upright repeat to the shared map; setting it a second time changes nothing.
  if (material->map) standUpright(*material->map);
  auto copy = std::make_shared<engine::Group>();
  copy->add(sprite);
  // The copy inherits the source group's ambient mark.
  if (ObjectExtra::isTrue(group, ObjectExtra::ambient)) ObjectExtra::setBool(*copy, ObjectExtra::ambient, true);
  return copy;
}

}  // namespace terravox
