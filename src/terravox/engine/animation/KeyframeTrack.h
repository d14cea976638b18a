#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/constants.h"
#include "terravox/engine/math/NumberView.h"
#include "terravox/engine/math/interpolants/Interpolant.h"
#include "terravox_gl/native_array/NativeArray.h"

namespace terravox::engine {

// The timeline of one animated property: ascending key times, the value of each key (valueSize numbers per key,
// key after key) and the interpolant factory that evaluates between keys. The track's name says which property
// of which node it drives ("Hips.quaternion"); clips group tracks, and every animation action makes one
// interpolant per track through `createInterpolant`. The glTF loader builds the tracks of the game's characters
// and may install its own factory.
//
// Only the kinds (number, vector, quaternion) are made; each names its value type, which the mixer uses to
// choose how values of the property are blended. Tracks are shared between clips, actions and mixers and are
// neither copied nor moved, since the factory refers back to its track.
class KeyframeTrack {
 public:
  using InterpolantFactory = std::function<std::unique_ptr<Interpolant>(std::shared_ptr<std::vector<double>>)>;

  // Key times or values as a track receives them: a shared list or a native array is kept as it is (a view of
  // the same numbers, no copy), any other list is moved into a new shared list (AnimationUtils::convertArray).
  class NumberList {
   public:
    NumberList(std::shared_ptr<std::vector<double>> list);
    NumberList(std::vector<double> list);
    NumberList(std::initializer_list<double> list);
    NumberList(const terravox_gl::NativeArray& array);
    NumberList(NumberView view);

   private:
    friend class KeyframeTrack;
    NumberView view_;
  };

  virtual ~KeyframeTrack() = default;
  KeyframeTrack(const KeyframeTrack&) = delete;
  KeyframeTrack& operator=(const KeyframeTrack&) = delete;

  // "number", "vector" or "quaternion".
  virtual const std::string& valueTypeName() const = 0;

  // Chooses `createInterpolant`: 2300 discrete, 2301 linear (spherical for quaternions), 2302 smooth (number and
  // vector tracks). Any other code prints "ENGINE.KeyframeTrack: unsupported interpolation for <type> keyframe
  // track named <name>" and keeps the factory the track has, or falls back to linear when it has none yet.
  KeyframeTrack& setInterpolation(int interpolation);

  // Numbers per key: the number of values divided by the number of keys, truncated.
  size_t getValueSize() const;
  // Multiplies every key time by timeScale in place, unless it is 1; the holders of the times (a native array the
  // track was made from) see the change.
  KeyframeTrack& scale(double timeScale);

  // Interpolants over this track's times and values, writing into `result` (which may be null until the mixer
  // sets it). Each kind says which it supports; one it does not support throws std::logic_error.
  virtual std::unique_ptr<Interpolant> InterpolantFactoryMethodDiscrete(std::shared_ptr<std::vector<double>> result);
  virtual std::unique_ptr<Interpolant> InterpolantFactoryMethodLinear(std::shared_ptr<std::vector<double>> result);
  virtual std::unique_ptr<Interpolant> InterpolantFactoryMethodSmooth(std::shared_ptr<std::vector<double>> result);

  std::string name;
  // Never empty; views of the lists the track was given. The track's interpolants read them, never write.
  NumberView times;
  NumberView values;
  // Made by setInterpolation; the glTF loader may replace it.
  InterpolantFactory createInterpolant;

 protected:
  // Keeps name and lists; throws std::invalid_argument with "ENGINE.KeyframeTrack: no keyframes in track named
  // <name>" when there are no key times. The kind's constructor then calls setInterpolation, since the choice of
  // factory depends on the kind.
  KeyframeTrack(std::string name, NumberList times, NumberList values);
  // The kind's own constructor finishes construction with this: linear when no code is given.
  void initInterpolation(std::optional<int> interpolation);
  // Whether the kind offers a factory for the code.
  virtual bool supportsInterpolation(int interpolation) const = 0;
};

}  // namespace terravox::engine
