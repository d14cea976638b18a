/*
 * Chooses the engine track class from the animated property held in `path` and hands it the
 * caller's name, times, values and interpolation code unchanged, so the animation loader only has
 * to name the property.
 */
#include "terravox/addons/loaders/gltf/TypedKeyframeTrack.h"

#include <utility>

#include "terravox/engine/animation/tracks/NumberKeyframeTrack.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"

namespace terravox::addons {

std::shared_ptr<engine::KeyframeTrack> TypedKeyframeTrack::createTrack(std::string name,
                                                                       engine::KeyframeTrack::NumberList times,
                                                                       engine::KeyframeTrack::NumberList values,
                                                                       std::optional<int> interpolation) const {
  // Exact, case-sensitive match; any other spelling falls through to the vector track.
  if (path == "morphTargetInfluences") {
    return std::make_shared<engine::NumberKeyframeTrack>(std::move(name), std::move(times), std::move(values),
                                                         interpolation);
  }
  if (path == "quaternion") {
    return std::make_shared<engine::QuaternionKeyframeTrack>(std::move(name), std::move(times), std::move(values),
                                                             interpolation);
  }
  // Every other path, such as "position", "scale" or an unknown name, lands here.
  return std::make_shared<engine::VectorKeyframeTrack>(std::move(name), std::move(times), std::move(values),
                                                       interpolation);
}

}  // namespace terravox::addons
