// Measures one frame of character animation: 50 characters of 60 bones, each bone with a position, a rotation and
// a scale track, every character playing a shared walk clip through its own mixer. The reference evaluates the
// same keys with a hand-written loop (cached key index, linear and spherical blends) and writes the same node
// properties, so the ratio is what the mixer's bookkeeping costs on top of the unavoidable work. After the runs it
// prints the time per update and mixer / reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/Console.h"
#include "terravox/engine/animation/AnimationAction.h"
#include "terravox/engine/animation/AnimationClip.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/animation/tracks/QuaternionKeyframeTrack.h"
#include "terravox/engine/animation/tracks/VectorKeyframeTrack.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Quaternion.h"

namespace {

using namespace terravox::engine;

constexpr int characterCount = 50;
constexpr int boneCount = 60;
constexpr int keyCount = 31;
constexpr double clipDuration = 1.0;
constexpr double frameDelta = 1.0 / 60;

std::string boneName(int bone) {
  return "Bone" + std::to_string(bone);
}

struct WalkClip {
  std::shared_ptr<AnimationClip> clip;
  std::vector<double> times;
  // Per bone: key-major positions (3 per key), rotations (4 per key) and scales (3 per key).
  std::vector<std::vector<double>> positions, rotations, scales;

  WalkClip() {
    for (int k = 0; k < keyCount; ++k) times.push_back(clipDuration * k / (keyCount - 1));
    std::vector<std::shared_ptr<KeyframeTrack>> tracks;
    for (int bone = 0; bone < boneCount; ++bone) {
      std::vector<double> p, q, s;
      for (int k = 0; k < keyCount; ++k) {
        const double phase = 2 * M_PI * times[k] / clipDuration + bone * 0.1;
        p.insert(p.end(), {0.01 * std::sin(phase), 0.1 + 0.01 * std::cos(phase), 0});
        const double half = 0.3 * std::sin(phase) / 2;
        const double ax = std::sqrt(1.0 / 3), ay = ax, az = ax;
        q.insert(q.end(), {ax * std::sin(half), ay * std::sin(half), az * std::sin(half), std::cos(half)});
        s.insert(s.end(), {1, 1 + 0.02 * std::sin(phase), 1});
      }
      tracks.push_back(std::make_shared<VectorKeyframeTrack>(boneName(bone) + ".position", times, p));
      tracks.push_back(std::make_shared<QuaternionKeyframeTrack>(boneName(bone) + ".quaternion", times, q));
      tracks.push_back(std::make_shared<VectorKeyframeTrack>(boneName(bone) + ".scale", times, s));
      positions.push_back(std::move(p));
      rotations.push_back(std::move(q));
      scales.push_back(std::move(s));
    }
    clip = std::make_shared<AnimationClip>("walk", -1, tracks);
  }
};

struct Character {
  std::shared_ptr<Object3D> root = std::make_shared<Object3D>();
  std::vector<std::shared_ptr<Object3D>> bones;

  Character() {
    // A spine of ten bones with five-bone limbs hanging off it, like a skeleton's branching.
    for (int bone = 0; bone < boneCount; ++bone) {
      auto node = std::make_shared<Object3D>();
      node->name = boneName(bone);
      Object3D& parent = bone == 0       ? *root
                         : bone < 10     ? *bones[bone - 1]
                         : bone % 5 == 0 ? *bones[bone / 10]
                                         : *bones[bone - 1];
      parent.add(node);
      bones.push_back(std::move(node));
    }
  }
};

const WalkClip& walk() {
  static const WalkClip clip;
  return clip;
}

void MixerUpdate(benchmark::State& state) {
  std::vector<Character> characters(characterCount);
  std::vector<std::unique_ptr<AnimationMixer>> mixers;
  for (int c = 0; c < characterCount; ++c) {
    auto mixer = std::make_unique<AnimationMixer>(characters[c].root);
    std::shared_ptr<AnimationAction> action = mixer->clipAction(walk().clip);
    action->time = clipDuration * c / characterCount;
    action->play();
    mixers.push_back(std::move(mixer));
  }
  for (auto _ : state) {
    for (auto& mixer : mixers) mixer->update(frameDelta);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * characterCount * boneCount * 3);
}

// Evaluates one track at t from its cached interval, the straightforward way.
class ReferenceTrack {
 public:
  ReferenceTrack(const std::vector<double>& times, const std::vector<double>& values, size_t size)
      : times_(times), values_(values), size_(size) {}

  // Writes the value at t (within the keys) into out.
  void evaluate(double t, double* out) {
    if (t < times_[index_]) index_ = 0;
    while (index_ + 2 < times_.size() && t >= times_[index_ + 1]) ++index_;
    const double alpha = (t - times_[index_]) / (times_[index_ + 1] - times_[index_]);
    const double* a = &values_[index_ * size_];
    const double* b = a + size_;
    if (size_ == 4) {
      Quaternion::slerpFlat(std::span<double>(out, 4), 0, std::span<const double>(a, 4), 0,
                            std::span<const double>(b, 4), 0, alpha);
    } else {
      for (size_t i = 0; i < size_; ++i) out[i] = a[i] + (b[i] - a[i]) * alpha;
    }
  }

 private:
  const std::vector<double>& times_;
  const std::vector<double>& values_;
  size_t size_;
  size_t index_ = 0;
};

void ReferenceUpdate(benchmark::State& state) {
  std::vector<Character> characters(characterCount);
  struct Playing {
    double time;
    std::vector<ReferenceTrack> tracks;
  };
  std::vector<Playing> playing;
  for (int c = 0; c < characterCount; ++c) {
    Playing entry{clipDuration * c / characterCount, {}};
    for (int bone = 0; bone < boneCount; ++bone) {
      entry.tracks.emplace_back(walk().times, walk().positions[bone], 3);
      entry.tracks.emplace_back(walk().times, walk().rotations[bone], 4);
      entry.tracks.emplace_back(walk().times, walk().scales[bone], 3);
    }
    playing.push_back(std::move(entry));
  }
  double value[4];
  for (auto _ : state) {
    for (int c = 0; c < characterCount; ++c) {
      Playing& entry = playing[c];
      entry.time += frameDelta;
      if (entry.time >= clipDuration) entry.time -= clipDuration * std::floor(entry.time / clipDuration);
      for (int bone = 0; bone < boneCount; ++bone) {
        Object3D& node = *characters[c].bones[bone];
        entry.tracks[bone * 3].evaluate(entry.time, value);
        node.position.fromArray(std::span<const double>(value, 3));
        entry.tracks[bone * 3 + 1].evaluate(entry.time, value);
        node.quaternion.fromArray(std::span<const double>(value, 4));
        entry.tracks[bone * 3 + 2].evaluate(entry.time, value);
        node.scale.fromArray(std::span<const double>(value, 3));
        node.matrixWorldNeedsUpdate = true;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * characterCount * boneCount * 3);
}

// Five repetitions each; the ratio uses the medians, which shrug off a noisy neighbour on the machine.
BENCHMARK(MixerUpdate)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReferenceUpdate)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ours = reporter.time("MixerUpdate");
  const double reference = reporter.time("ReferenceUpdate");
  if (ours <= 0 || reference <= 0) return 0;
  char line[160];
  std::snprintf(line, sizeof line, "50 characters x 60 bones x 3 tracks: %.1f us per update, mixer / reference = %.2f",
                ours, ours / reference);
  platform::Console::print(line);
  return 0;
}
