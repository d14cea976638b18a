#pragma once

#include <memory>
#include <optional>
#include <string>

#include "terravox/engine/animation/KeyframeTrack.h"

namespace terravox::addons {

// Makes the keyframe track kind for one animated property of a glTF channel: morph weights
// ("morphTargetInfluences") give number tracks, "quaternion" quaternion tracks (spherical blending), every other
// property vector tracks. Used by the parser's animation loader, one per channel.
class TypedKeyframeTrack {
 public:
  explicit TypedKeyframeTrack(std::string path) : path(std::move(path)) {}

  // The engine property the channel animates.
  std::string path;

  // A new track of the kind `path` selects over the given key times and values (kept as they are, no copy); no
  // interpolation code means linear. Throws std::invalid_argument "ENGINE.KeyframeTrack: no keyframes in track
  // named <name>" when there are no key times.
  std::shared_ptr<engine::KeyframeTrack> createTrack(std::string name, engine::KeyframeTrack::NumberList times,
                                                     engine::KeyframeTrack::NumberList values,
                                                     std::optional<int> interpolation) const;
};

}  // namespace terravox::addons
