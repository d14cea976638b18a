#pragma once

#include <string>
#include <vector>

#include "PackWriter.h"
#include "Random.h"

namespace assetpack {

// The sounds of the town, synthesised from tones and noise and encoded with libsndfile (MP3 through its LAME
// support, WAV as 16-bit PCM without the time-stamped peak chunk). Loops are cross-faded end into start so they
// repeat without a click; music is a slow modal tune; one-shots are short bursts.
enum class SoundKind { loop, music, oneShot };

struct SoundSpec {
  std::string file;  // name under assets/sounds/
  SoundKind kind;
  double seconds;
};

const std::vector<SoundSpec>& soundSpecs();
// Writes one sound into assets/sounds/ of the pack; throws std::runtime_error when libsndfile fails.
void writeSound(PackWriter& pack, const SoundSpec& sound, Random& random);

}  // namespace assetpack
