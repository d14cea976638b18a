/*
 * Builds the lights uniform group from the lights of one render call. `setup` moves shadow casters
 * first and rewrites each light's cached record with colour, range, cone and shadow data. It
 * places the records in the state's per-kind lists and sums ambient lights into one colour. It
 * resizes the lists and takes a new version only when the counts differ from the last call.
 * `setupView` runs afterwards for a camera, walking the lights in the order `setup` left them, and
 * rewrites only view-space positions and directions. The lists share the cached records, so both
 * passes write the same objects in place.
 */
#include "terravox/engine/renderers/webgl/WebGLLights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/lights/Light.h"
#include "terravox/engine/lights/LightShadow.h"
#include "terravox/engine/renderers/RenderTarget.h"

namespace terravox::engine {

namespace {

// One counter for every light state of the process: a version recorded by a material from one state can never be
// mistaken for a later change of another.
int64_t nextLightStateVersion = 0;

// Entry `index` of `list` becomes `value`: replaced below the length, appended at it.
void writeAt(UniformList& list, size_t index, UniformValue value) {
  if (index < list.size()) {
    list[index] = std::move(value);
  } else {
    list.push_back(std::move(value));
  }
}

void setColor(UniformRecord& record, const Light& light) {
  // Intensity 2 with colour (0.5, 0, 0) gives about (3.14, 0, 0).
  const double scale = light.intensity * std::numbers::pi;
  record["color"].color()->copy(*light.color).multiplyScalar(scale);
}

double numberOr(const std::optional<Number>& value, double fallback) {
  return value ? value->toDouble() : fallback;
}

}  // namespace

WebGLLights::WebGLLights(WebGLCapabilities* /*capabilities*/) {
  // Nine probe vectors are allocated once; `setup` zeroes them on each call instead of rebuilding
  // them.
  for (int i = 0; i < 9; ++i) state.probe->push_back(Vector3());
}

std::shared_ptr<UniformRecord> WebGLLights::uniformsFor(const Light& light) {
  // operator[] creates an empty slot for a new id, which is filled below. An existing record is
  // returned as it is, whatever the light's type is now.
  auto& record = cache_[light.id];
  if (record) return record;
  if (light.type == "DirectionalLight") {
    record = std::make_shared<UniformRecord>(UniformRecord{{"direction", Vector3()}, {"color", Color(0, 0, 0)}});
  } else if (light.type == "SpotLight") {
    record = std::make_shared<UniformRecord>(UniformRecord{{"position", Vector3()},
                                                           {"direction", Vector3()},
                                                           {"color", Color(0, 0, 0)},
                                                           {"distance", 0.0},
                                                           {"coneCos", 0.0},
                                                           {"penumbraCos", 0.0},
                                                           {"decay", 0.0}});
  } else if (light.type == "PointLight") {
    record = std::make_shared<UniformRecord>(
        UniformRecord{{"position", Vector3()}, {"color", Color(1, 1, 1)}, {"distance", 0.0}, {"decay", 0.0}});
  } else {
    // Any other type gets an empty record.
    record = std::make_shared<UniformRecord>();
  }
  return record;
}

std::shared_ptr<UniformRecord> WebGLLights::shadowUniformsFor(const Light& light) {
  auto& record = shadowCache_[light.id];
  if (record) return record;
  // A type that casts no shadow here keeps the empty record.
  record = std::make_shared<UniformRecord>();
  if (light.type == "DirectionalLight" || light.type == "SpotLight" || light.type == "PointLight") {
    *record = UniformRecord{
        {"shadowBias", 0.0}, {"shadowNormalBias", 0.0}, {"shadowRadius", 1.0}, {"shadowMapSize", Vector2()}};
    if (light.type == "PointLight") {
      // Point shadows also carry camera near and far; these starting values are overwritten by
      // `setup` for each caster.
      record->set("shadowCameraNear", 1.0);
      record->set("shadowCameraFar", 1000.0);
    }
  }
  return record;
}

void WebGLLights::setup(std::vector<std::shared_ptr<Light>>& lights) {
  // The probe is cleared on each call, and nothing in this file adds to it afterwards.
  for (auto& coefficient : *state.probe) coefficient.vector3()->set(0, 0, 0);
  std::stable_partition(lights.begin(), lights.end(), [](const auto& light) { return light->castShadow; });

  size_t directionalIndex = 0, spotIndex = 0, pointIndex = 0;
  size_t directionalShadows = 0, spotShadows = 0, pointShadows = 0;
  double r = 0, g = 0, b = 0;

  for (const auto& lightPointer : lights) {
    const Light& light = *lightPointer;
    const std::shared_ptr<LightShadow>& shadow = light.shadow;
    UniformValue shadowMap;
    // A shadow without a rendered map texture leaves `shadowMap` default-constructed. Its map slot
    // is then overwritten with that value rather than keeping an older texture.
    if (shadow && shadow->map && shadow->map->texture) shadowMap = UniformValue(shadow->map->texture);

    // The shadow record, map and matrix of a caster go to entry `index` of the kind's three shadow lists; the
    // record holds the shadow's own map size and the list its own matrix, not copies.
    const auto writeShadow = [&](UniformList& records, UniformList& maps, UniformList& matrices, size_t index) {
      // Bias, normal bias and radius are reset to fixed values on each call, not read from the
      // shadow.
      auto record = shadowUniformsFor(light);
      record->set("shadowBias", 0.0);
      record->set("shadowNormalBias", 0.0);
      record->set("shadowRadius", 1.0);
      // Aliasing shared_ptrs share ownership of the shadow but point at its members. The uniforms
      // therefore see later changes to mapSize and matrix without copying, and a listed shadow
      // stays alive.
      record->set("shadowMapSize", std::shared_ptr<Vector2>(shadow, &shadow->mapSize));
      writeAt(records, index, record);
      writeAt(maps, index, shadowMap);
      writeAt(matrices, index, std::shared_ptr<Matrix4>(shadow, &shadow->matrix));
      return record;
    };

    // Ambient lights fold into one colour: two white ambient lights of intensity 1 sum to about
    // (6.28, 6.28, 6.28).
    if (light.type == "AmbientLight") {
      const double scale = light.intensity * std::numbers::pi;
      r += light.color->r * scale;
      g += light.color->g * scale;
      b += light.color->b * scale;
    } else if (light.type == "DirectionalLight") {
      auto record = uniformsFor(light);
      setColor(*record, light);
      // Shadow entries use the same index as the light's own entry. Because casters come first,
      // shadow entry k belongs to light entry k of the same kind.
      if (light.castShadow && shadow) {
        writeShadow(*state.directionalShadow, *state.directionalShadowMap, *state.directionalShadowMatrix,
                    directionalIndex);
        ++directionalShadows;
      }
      writeAt(*state.directional, directionalIndex++, record);
    } else if (light.type == "SpotLight") {
      auto record = uniformsFor(light);
      record->get("position").vector3()->setFromMatrixPosition(light.matrixWorld);
      setColor(*record, light);
      // Angle 0.6 rad with penumbra 0.5 gives coneCos = cos 0.6 ≈ 0.825 and penumbraCos = cos 0.3
      // ≈ 0.955; unset values count as 0.
      const double angle = light.angle.value_or(0);
      record->set("distance", light.distance.value_or(0));
      record->set("coneCos", std::cos(angle));
      record->set("penumbraCos", std::cos(angle * (1 - light.penumbra.value_or(0))));
      record->set("decay", light.decay.value_or(0));
      if (light.castShadow && shadow) {
        writeShadow(*state.spotShadow, *state.spotShadowMap, *state.spotShadowMatrix, spotIndex);
        ++spotShadows;
      }
      writeAt(*state.spot, spotIndex++, record);
    } else if (light.type == "PointLight") {
      auto record = uniformsFor(light);
      setColor(*record, light);
      record->set("distance", light.distance.value_or(0));
      record->set("decay", light.decay.value_or(0));
      if (light.castShadow && shadow) {
        auto shadowRecord =
            writeShadow(*state.pointShadow, *state.pointShadowMap, *state.pointShadowMatrix, pointIndex);
        // Without a shadow camera, or with its near or far unset, 1 and 1000 are used.
        shadowRecord->set("shadowCameraNear", shadow->camera ? numberOr(shadow->camera->near, 1) : 1.0);
        shadowRecord->set("shadowCameraFar", shadow->camera ? numberOr(shadow->camera->far, 1000) : 1000.0);
        ++pointShadows;
      }
      writeAt(*state.point, pointIndex++, record);
    } else {
      // When this throws, the lights before it are already written into the lists, but no list is
      // resized and the version is unchanged.
      throw std::runtime_error(" WebGLLigts type: " + light.type + " is not support ..... ");
    }
  }

  (*state.ambient)[0] = r;
  (*state.ambient)[1] = g;
  (*state.ambient)[2] = b;

  // Slot order: directional, point and spot counts, two slots that are always 0, then directional,
  // point and spot shadow counts.
  const LightState::Hash counts{static_cast<int>(directionalIndex), static_cast<int>(pointIndex),
                                static_cast<int>(spotIndex),        0,
                                0,                                  static_cast<int>(directionalShadows),
                                static_cast<int>(pointShadows),     static_cast<int>(spotShadows)};
  // With counts unchanged the lists already have their lengths, since `writeAt` replaced entries
  // in place. Nothing is resized and the version stays, so materials keep their programs.
  if (counts == state.hash) return;

  // Growth already happened through `writeAt` appends; these calls shrink lists whose lights are
  // gone and empty the rect-area and hemisphere lists.
  state.directional->resize(directionalIndex);
  state.spot->resize(spotIndex);
  state.point->resize(pointIndex);
  state.rectArea->clear();
  state.hemi->clear();
  state.directionalShadow->resize(directionalShadows);
  state.directionalShadowMap->resize(directionalShadows);
  state.directionalShadowMatrix->resize(directionalShadows);
  state.pointShadow->resize(pointShadows);
  state.pointShadowMap->resize(pointShadows);
  state.pointShadowMatrix->resize(pointShadows);
  state.spotShadow->resize(spotShadows);
  state.spotShadowMap->resize(spotShadows);
  state.spotShadowMatrix->resize(spotShadows);
  state.hash = counts;
  // The counter is shared by every WebGLLights in the process and only rises.
  state.version = nextLightStateVersion++;
}

void WebGLLights::setupView(const std::vector<std::shared_ptr<Light>>& lights, const Camera& camera) {
  const Matrix4& view = camera.matrixWorldInverse;
  size_t directionalIndex = 0, spotIndex = 0, pointIndex = 0;

  // From the light's world position towards its target's, in view space.
  const auto setDirection = [&](UniformRecord& record, const Light& light) {
    // The stored vector is the light's position minus its target's position, or the light's
    // position alone without a target. A light at (0, 10, 0) aimed at the origin gives (0, 10, 0)
    // before the view transform.
    Vector3& direction = *record["direction"].vector3();
    direction.setFromMatrixPosition(light.matrixWorld);
    if (light.target) {
      // `scratch_` is reused so that computing a direction allocates nothing.
      scratch_.setFromMatrixPosition(light.target->matrixWorld);
      direction.sub(scratch_);
    }
    direction.transformDirection(view);
  };

  for (const auto& lightPointer : lights) {
    const Light& light = *lightPointer;
    // The size checks skip lights beyond the entries `setup` listed. Ambient lights match no
    // branch and are passed over.
    if (light.type == "DirectionalLight" && directionalIndex < state.directional->size()) {
      setDirection(*(*state.directional)[directionalIndex++].record(), light);
    } else if (light.type == "SpotLight" && spotIndex < state.spot->size()) {
      UniformRecord& record = *(*state.spot)[spotIndex++].record();
      record["position"].vector3()->setFromMatrixPosition(light.matrixWorld).applyMatrix4(view);
      setDirection(record, light);
    } else if (light.type == "PointLight" && pointIndex < state.point->size()) {
      UniformRecord& record = *(*state.point)[pointIndex++].record();
      record["position"].vector3()->setFromMatrixPosition(light.matrixWorld).applyMatrix4(view);
    }
  }
}

}  // namespace terravox::engine
