// The parser's animations: one clip per animation definition, one keyframe track per channel and animated object.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Console.h"
#include "terravox/addons/loaders/gltf/GLTFCubicSplineInterpolant.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/TypedKeyframeTrack.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/constants.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::addons {

using platform::Value;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace gltf_parser_animations_detail {

struct Channel {
  const Value* sampler;
  const Value* target;
  std::optional<size_t> node;
  size_t input;
  size_t output;
  std::string where;
  std::string samplerWhere;
};

// The accessor index a sampler names under `key`: directly, or through the animation's "parameters" map.
size_t samplerAccessor(const Value& sampler, const std::string& key, const Value& parameters,
                       const std::string& where) {
  if (!parameters.isMap()) return static_cast<size_t>(detail::requireUnsigned(sampler, key, where));
  const Value& name = sampler.get(key);
  if (!name.isString()) throw detail::gltfError(where + " \"" + key + "\" must name an entry of \"parameters\".");
  const Value holder(platform::ValueMap{{key, parameters.get(name.asString())}});
  return static_cast<size_t>(detail::requireUnsigned(holder, key, where + " parameter " + name.asString()));
}

double normalizedScale(terravox_gl::NativeArray::Kind kind) {
  using Kind = terravox_gl::NativeArray::Kind;
  switch (kind) {
    case Kind::Int8:
      return GLTFHelper::getNormalizedComponentScale(5120);
    case Kind::Uint8:
      return GLTFHelper::getNormalizedComponentScale(5121);
    case Kind::Int16:
      return GLTFHelper::getNormalizedComponentScale(5122);
    case Kind::Uint16:
      return GLTFHelper::getNormalizedComponentScale(5123);
    default:
      return GLTFHelper::getNormalizedComponentScale(0);
  }
}

// An accessor's numbers as a track keeps them: its own array when it is plain and not normalized (no copy), else
// a new float array with the numbers in element order, scaled to their normalized range. An interleaved accessor
// is read item by item, since its array is the whole shared buffer.
engine::KeyframeTrack::NumberList keyNumbers(const std::shared_ptr<engine::BaseBufferAttribute>& attribute,
                                             bool scaleNormalized, const std::string& what) {
  if (!attribute) throw detail::gltfError(what + " accessor holds no data.");
  const bool interleaved = attribute->data() != nullptr;
  const bool scaled = scaleNormalized && attribute->normalized;
  if (!interleaved && !scaled) return engine::KeyframeTrack::NumberList(attribute->array());

  const double scale = scaled ? normalizedScale(attribute->array().kind()) : 1.0;
  const size_t itemSize = static_cast<size_t>(attribute->itemSize());
  terravox_gl::Float32Array numbers(interleaved ? attribute->count() * itemSize : attribute->array().length());
  if (interleaved) {
    for (size_t i = 0; i < attribute->count(); ++i) {
      for (size_t c = 0; c < itemSize; ++c) {
        numbers[i * itemSize + c] = attribute->requireComponent(i, c).toDouble() * scale;
      }
    }
  } else {
    const terravox_gl::NativeArray& source = attribute->array();
    for (size_t i = 0; i < source.length(); ++i) numbers[i] = source.numberAt(i) * scale;
  }
  return engine::KeyframeTrack::NumberList(numbers);
}

// How many numbers keyNumbers gives for the accessor.
size_t numberCount(const engine::BaseBufferAttribute& attribute) {
  return attribute.data() != nullptr ? attribute.count() * static_cast<size_t>(attribute.itemSize())
                                     : attribute.array().length();
}

void useCubicSpline(engine::KeyframeTrack& track, bool rotation) {
  // The factory lives in the track and refers back to it; tracks are never copied or moved.
  engine::KeyframeTrack* owner = &track;
  track.createInterpolant =
      [owner, rotation](std::shared_ptr<std::vector<double>> result) -> std::unique_ptr<engine::Interpolant> {
    return std::make_unique<GLTFCubicSplineInterpolant>(owner->times, owner->values, owner->getValueSize() / 3,
                                                        std::move(result), rotation);
  };
  platform::Console::print(
      "GLTFParser.loadAnimation isInterpolantFactoryMethodGLTFCubicSpline TODO ?? how to handle this case ??? ");
}

}  // namespace gltf_parser_animations_detail
using namespace gltf_parser_animations_detail;

platform::Future<std::shared_ptr<engine::AnimationClip>> GLTFParser::loadAnimation(size_t animationIndex) {
  const Value animationDef = definition("animations", animationIndex);
  const std::string where = detail::entryName("animations", animationIndex);
  const Value& channelList = animationDef.get("channels");
  const Value& samplerList = animationDef.get("samplers");
  if (!channelList.isNull() && !channelList.isList()) throw detail::gltfError(where + " \"channels\" is not a list.");
  if (!samplerList.isNull() && !samplerList.isList()) throw detail::gltfError(where + " \"samplers\" is not a list.");
  const Value& parameters = animationDef.get("parameters");

  // Every request is started before any is awaited; a node or accessor that several channels share is asked for
  // once, so it is built once.
  std::vector<Channel> channels;
  std::map<size_t, platform::Future<GLTFValue>> nodeRequests;
  std::map<size_t, platform::Future<GLTFValue>> accessorRequests;
  for (size_t i = 0; i < channelList.size(); ++i) {
    const std::string channelWhere = where + " channels[" + std::to_string(i) + "]";
    const Value& channelDef = channelList.asList()[i];
    if (!channelDef.isMap()) throw detail::gltfError(channelWhere + " is not an object.");
    const size_t samplerIndex =
        static_cast<size_t>(detail::requireIndex(channelDef, "sampler", samplerList.size(), channelWhere));
    const Value& sampler = samplerList.asList()[samplerIndex];
    if (!sampler.isMap()) throw detail::gltfError(channelWhere + " sampler is not an object.");
    const Value& target = channelDef.get("target");
    if (!target.isMap()) throw detail::gltfError(channelWhere + " has no \"target\".");
    std::optional<uint64_t> node = detail::readUnsigned(target, "node", channelWhere + " target");
    if (!node && !target.get("id").isNull()) node = detail::readUnsigned(target, "id", channelWhere + " target");

    const std::string samplerWhere = where + " samplers[" + std::to_string(samplerIndex) + "]";
    Channel channel{&sampler,
                    &target,
                    std::nullopt,
                    samplerAccessor(sampler, "input", parameters, samplerWhere),
                    samplerAccessor(sampler, "output", parameters, samplerWhere),
                    channelWhere,
                    samplerWhere};
    if (node) {
      channel.node = static_cast<size_t>(*node);
      if (!nodeRequests.contains(*channel.node)) {
        nodeRequests.emplace(*channel.node, getDependency("node", *channel.node));
      }
    }
    for (const size_t accessor : {channel.input, channel.output}) {
      if (!accessorRequests.contains(accessor)) accessorRequests.emplace(accessor, getDependency("accessor", accessor));
    }
    channels.push_back(std::move(channel));
  }

  std::map<size_t, std::shared_ptr<engine::Object3D>> nodes;
  for (auto& [index, request] : nodeRequests) nodes[index] = (co_await request).object<engine::Object3D>();
  std::map<size_t, std::shared_ptr<engine::BaseBufferAttribute>> accessors;
  for (auto& [index, request] : accessorRequests) accessors[index] = (co_await request).attribute();

  std::vector<std::shared_ptr<engine::KeyframeTrack>> tracks;
  for (const Channel& channel : channels) {
    const std::shared_ptr<engine::Object3D> node = channel.node ? nodes[*channel.node] : nullptr;
    if (!node) continue;
    node->updateMatrix();
    node->matrixAutoUpdate = true;

    const Value& path = channel.target->get("path");
    const TypedKeyframeTrack typedTrack(
        PATH_PROPERTIES.getValue(path.isString() ? path.asString() : detail::jsText(path)));
    const Value& interpolationName = channel.sampler->get("interpolation");
    std::optional<int> interpolation = engine::InterpolateLinear;
    bool cubic = false;
    if (!interpolationName.isNull()) {
      const std::string name =
          interpolationName.isString() ? interpolationName.asString() : detail::jsText(interpolationName);
      const auto found = INTERPOLATION.find(name);
      interpolation = found == INTERPOLATION.end() ? std::nullopt : found->second;
      cubic = name == "CUBICSPLINE";
    }

    std::vector<std::string> targetNames;
    // The numbers one key holds: a vector, a quaternion, or one weight per morph target.
    size_t valueSize = typedTrack.path == "quaternion" ? 4 : 3;
    if (typedTrack.path == "morphTargetInfluences") {
      valueSize = 0;
      node->traverse([&](engine::Object3D& object) {
        if (!object.morphTargetInfluences) return;
        targetNames.push_back(object.name);
        valueSize = std::max(valueSize, object.morphTargetInfluences->size());
      });
    } else {
      targetNames.push_back(node->name);
    }

    const engine::KeyframeTrack::NumberList times =
        keyNumbers(accessors[channel.input], false, channel.where + " input");
    const engine::KeyframeTrack::NumberList values =
        keyNumbers(accessors[channel.output], true, channel.where + " output");
    // An output of another length would be read as keys of another value size: values of one key spill into the
    // next, a cubic spline's tangents into its values, and rotations come out unnormalised.
    const size_t keys = numberCount(*accessors[channel.input]);
    const size_t numbers = numberCount(*accessors[channel.output]);
    const size_t needed = keys * valueSize * (cubic ? 3 : 1);
    if (!targetNames.empty() && numbers != needed) {
      throw detail::gltfError(channel.samplerWhere + " output accessor " + std::to_string(channel.output) + " holds " +
                              std::to_string(numbers) + " values; its " + std::to_string(keys) +
                              " keys of " + std::to_string(valueSize) + (cubic ? " values with two tangents" : " values") +
                              " need " + std::to_string(needed) + ".");
    }
    for (const std::string& targetName : targetNames) {
      const std::string trackName = targetName + "." + typedTrack.path;
      // A track without a node name addresses the root of whichever mixer plays it, not the node it came from.
      if (targetName.empty()) {
        platform::Console::print("ENGINE.GLTFLoader: " + channel.where + " animates node " +
                                 std::to_string(*channel.node) + ", which has no name: its track \"" + trackName +
                                 "\" binds to the root of the mixer that plays it.");
      }
      std::shared_ptr<engine::KeyframeTrack> track = typedTrack.createTrack(trackName, times, values, interpolation);
      if (cubic) useCubicSpline(*track, typedTrack.path == "quaternion");
      tracks.push_back(std::move(track));
    }
  }

  const std::optional<std::string> name = detail::readName(animationDef, where);
  co_return std::make_shared<engine::AnimationClip>(name.value_or("animation_" + std::to_string(animationIndex)), -1,
                                                    std::move(tracks));
}

}  // namespace terravox::addons
