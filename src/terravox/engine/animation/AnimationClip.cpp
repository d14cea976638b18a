/*
 * Builds clips from shared keyframe tracks, rejects null tracks, derives a missing duration from
 * the last key times, finds clips by name, clones them and turns them into value maps for saving.
 * Tracks are held by pointer, so clones and serialized forms all read the same track data.
 */
#include "terravox/engine/animation/AnimationClip.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "terravox/engine/math/Math.h"
#include "terravox/engine/math/MathUtils.h"

namespace terravox::engine {

namespace {

// Converts the numbers one by one into a platform value list, in order.
platform::ValueList toValueList(const std::vector<double>& numbers) {
  return platform::ValueList(numbers.begin(), numbers.end());
}

}  // namespace

AnimationClip::AnimationClip(std::string name, double duration, std::vector<std::shared_ptr<KeyframeTrack>> tracks)
    : name(std::move(name)), uuid(MathUtils::generateUUID()), duration(duration), tracks(std::move(tracks)) {
  // Checks the member, since the parameter was moved from.
  if (std::any_of(this->tracks.begin(), this->tracks.end(), [](const auto& track) { return !track; })) {
    throw std::invalid_argument("ENGINE.AnimationClip: a track of clip " + this->name + " is null");
  }
  // Here `duration` is the parameter; e.g. -1 with tracks ending at 2.5 and 4 gives 4.
  if (duration < 0) resetDuration();
}

AnimationClip::Pointer AnimationClip::findByName(const std::vector<Pointer>& clips, const std::string& name) {
  for (const Pointer& clip : clips) {
    // Null entries in the list are skipped rather than dereferenced.
    if (clip && clip->name == name) return clip;
  }
  return nullptr;
}

AnimationClip& AnimationClip::resetDuration() {
  double result = 0;
  // Starts from 0, so a clip without tracks gets duration 0; keys ending at 1.2 and 3.0 give 3.0.
  for (const auto& track : tracks) result = Math::max(result, track->times.back());
  duration = result;
  return *this;
}

AnimationClip::Pointer AnimationClip::clone() const {
  // Going through the constructor gives the clone a fresh uuid, so mixers cache it apart from this
  // clip.
  return std::make_shared<AnimationClip>(name, duration, tracks);
}

platform::ValueMap AnimationClip::toJSON() const {
  platform::ValueList trackRecords;
  for (const auto& track : tracks) {
    trackRecords.emplace_back(platform::ValueMap{{"name", track->name},
                                                 {"type", track->valueTypeName()},
                                                 {"times", toValueList(track->times.toVector())},
                                                 {"values", toValueList(track->values.toVector())}});
  }
  return platform::ValueMap{{"name", name},
                            {"duration", duration},
                            {"tracks", std::move(trackRecords)},
                            {"uuid", uuid},
                            {"blendMode", blendMode}};
}

}  // namespace terravox::engine
