#include "terravox/objects/Flares.h"

#include <cstdint>

#include "platform/Value.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/materials/SpriteMaterial.h"
#include "terravox/engine/objects/Sprite.h"
#include "terravox/objects/detail/LoadEffectTexture.h"

namespace terravox {

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace flares_detail {

enum class Kind { A, B, AR, BR };

struct Flare {
  Kind kind;
  double size;
  int x;
  int y;
  int z;
};

// Sizes and offsets in whole units of the group's frame (one unit = 0.02), in the order the sprites are added.
constexpr Flare flareTable[] = {
    {Kind::A, 0.06, 47, 38, 120},    {Kind::A, 0.06, 40, 38, 120},    {Kind::A, 0.06, 32, 38, 122},
    {Kind::B, 0.15, 47, 38, 120},    {Kind::B, 0.15, 40, 38, 120},    {Kind::B, 0.15, 32, 38, 122},
    {Kind::A, 0.06, -47, 38, 120},   {Kind::A, 0.06, -40, 38, 120},   {Kind::A, 0.06, -32, 38, 122},
    {Kind::B, 0.15, -47, 38, 120},   {Kind::B, 0.15, -40, 38, 120},   {Kind::B, 0.15, -32, 38, 122},
    {Kind::AR, 0.06, 22, 50, -123},  {Kind::AR, 0.06, 32, 49, -123},  {Kind::BR, 0.15, 22, 50, -123},
    {Kind::BR, 0.15, 32, 49, -123},  {Kind::AR, 0.06, -22, 50, -123}, {Kind::AR, 0.06, -32, 49, -123},
    {Kind::BR, 0.15, -22, 50, -123}, {Kind::BR, 0.15, -32, 49, -123}};

constexpr double unit = 0.02;
constexpr double pixelsPerSize = 128;

}  // namespace flares_detail
using namespace flares_detail;

platform::Future<std::shared_ptr<engine::Group>> Flares::createFlares() {
  const auto glow = co_await detail::loadEffectTexture(glowPath, "Flares");
  const auto halo = co_await detail::loadEffectTexture(haloPath, "Flares");

  auto group = std::make_shared<engine::Group>();
  for (const Flare& flare : flareTable) {
    const bool small = flare.kind == Kind::A || flare.kind == Kind::AR;
    const bool red = flare.kind == Kind::AR || flare.kind == Kind::BR;
    auto material = std::make_shared<engine::SpriteMaterial>(
        platform::ValueMap{{"transparent", true}, {"color", int64_t{0xFFFFFF}}, {"fog", true}});
    material->setValues(platform::ValueMap{{"map", platform::Value(small ? glow : halo)},
                                           {"color", int64_t{red ? 0xFF0000 : 0xFFFFFF}},
                                           {"blending", int64_t{engine::AdditiveBlending}}});
    auto sprite = std::make_shared<engine::Sprite>(material);
    sprite->scale.set(flare.size * pixelsPerSize, flare.size * pixelsPerSize, flare.size);
    sprite->position.set(flare.x * unit, flare.y * unit, flare.z * unit);
    group->add(sprite);
  }
  co_return group;
}

}  // namespace terravox
