/*
 * Synthesises every sound of the pack from sine tones and filtered noise and writes each one
 * through libsndfile. soundSpecs lists the files; writeSound picks a builder by kind (ambience for
 * loops, music, oneShot), and the builder adds into a Synth buffer of doubles at 22050 Hz.
 * Synth::finish then cross-fades loops and normalises the result to floats. Every draw comes from
 * the one Random passed in, shared across calls, so the bytes of each sound depend on the seed and
 * on the order in which sounds are written.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include <sndfile.h>

namespace assetpack {

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Holds a mono mix buffer: tone and noise add into it, swell scales it, and finish produces the
// output. random is a reference, so every noise sample and every random choice advances the
// caller's generator.
struct Synth {
  Random& random;
  std::vector<double> samples;

  // The length is truncated to whole samples: 16 s gives 352800 samples.
  Synth(Random& r, double seconds) : random(r), samples(static_cast<std::size_t>(seconds * kRate), 0.0) {}

  double time(std::size_t i) const { return static_cast<double>(i) / kRate; }

  void tone(double start, double length, double frequency, double gain, double attack = 0.01, double decay = 0.2) {
    // Start and end become sample indices. A negative start is clamped to 0 and an end past the
    // buffer is cut at its size, so parts that overlap the edges are trimmed and never written out
    // of range.
    const std::size_t a = static_cast<std::size_t>(std::max(0.0, start) * kRate);
    const std::size_t b = std::min(samples.size(), static_cast<std::size_t>((start + length) * kRate));
    for (std::size_t i = a; i < b; ++i) {
      const double t = time(i) - start;
      // Rises linearly over attack and falls linearly over the last decay seconds, reaching 0 at
      // length; the 1e-3 floor avoids a division by zero. With attack 0.01, length 0.12 and decay
      // 0.05, t = 0.005 gives 0.5 and t = 0.1 gives 0.4.
      const double envelope = std::min(1.0, t / attack) * std::min(1.0, (length - t) / std::max(decay, 1e-3));
      // The fundamental plus its octave at 0.3 of the amplitude.
      samples[i] += gain * envelope * (std::sin(kTwoPi * frequency * t) + 0.3 * std::sin(kTwoPi * 2 * frequency * t));
    }
  }

  // Noise through a one-pole low-pass; brightness 0..1 sets the cut-off.
  void noise(double start, double length, double brightness, double gain, double attack = 0.01, double decay = 0.1) {
    const std::size_t a = static_cast<std::size_t>(std::max(0.0, start) * kRate);
    const std::size_t b = std::min(samples.size(), static_cast<std::size_t>((start + length) * kRate));
    // The filter starts from 0 on every call, so separate bursts share no state.
    double state = 0;
    for (std::size_t i = a; i < b; ++i) {
      const double t = time(i) - start;
      const double envelope = std::min(1.0, t / attack) * std::min(1.0, (length - t) / std::max(decay, 1e-3));
      // One uniform draw per sample, mapped to [-1, 1). Brightness 1 passes the noise straight
      // through; smaller values smooth it more.
      state += brightness * ((random.uniform() * 2 - 1) - state);
      samples[i] += gain * envelope * state;
    }
  }

  // Slow swelling of the whole signal (surf, wind).
  void swell(double period, double depth) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // The factor moves between 1 - depth and 1, so depth 0.8 gives 0.2 at the trough.
      samples[i] *= 1 - depth + depth * (0.5 + 0.5 * std::sin(kTwoPi * time(i) / period));
    }
  }

  std::vector<float> finish(bool loop) {
    std::vector<double> out = samples;
    if (loop) {
      // The last second is blended into the first, so the end flows into the start.
      const std::size_t fade = static_cast<std::size_t>(kRate);
      // A loop is built one second longer than wanted, and that second is cut off here: a 17 s
      // buffer of 374850 samples keeps 352800.
      const std::size_t length = out.size() - fade;
      std::vector<double> looped(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
      for (std::size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        // At i = 0 the weight is 0, so the first sample equals out[length], the sample just after
        // the kept end. Playback that wraps from the last kept sample therefore continues the
        // signal, and by the end of the second the weight has moved fully to the original start.
        looped[i] = out[i] * w + out[length + i] * (1 - w);
      }
      out = looped;
    }
    // Scaled so the loudest sample is 0.8. The tiny starting peak stops an all-silent buffer from
    // dividing by zero, and that buffer stays silent.
    double peak = 1e-9;
    for (double v : out) peak = std::max(peak, std::abs(v));
    std::vector<float> result(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) result[i] = static_cast<float>(0.8 * out[i] / peak);
    return result;
  }
};

// Builds a loop by name. Every loop listed in soundSpecs has a branch here; any other name throws
// std::invalid_argument.
void ambience(Synth& s, const std::string& name, double seconds) {
  if (name == "surf") {
    s.noise(0, seconds, 0.3, 1.0, 0.5, 0.5);
    s.swell(6.5, 0.8);
  } else if (name == "wind" || name == "acropolis" || name == "field") {
    s.noise(0, seconds, 0.05, 1.0, 0.5, 0.5);
    s.swell(name == "wind" ? 5.0 : 8.0, 0.6);
    if (name == "field" || name == "acropolis") {
      // Short high tones between 2400 and 3200 Hz, one every 1.3 to 3.3 s, over the wind bed.
      for (double t = 0.7; t < seconds - 1; t += 1.3 + s.random.uniform() * 2) s.tone(t, 0.12, 2400 + 800 * s.random.uniform(), 0.15, 0.005, 0.05);
    }
  } else if (name == "underwater") {
    s.noise(0, seconds, 0.01, 1.0, 0.5, 0.5);
    s.swell(3.0, 0.4);
  } else if (name == "rain") {
    s.noise(0, seconds, 0.6, 0.5, 0.5, 0.5);
    // A soft noise bed with many 20 ms bright bursts, one every 0.05 to 0.15 s.
    for (double t = 0.1; t < seconds - 0.5; t += 0.05 + 0.1 * s.random.uniform()) s.noise(t, 0.02, 0.9, 0.6, 0.001, 0.015);
  } else if (name == "fire") {
    s.noise(0, seconds, 0.08, 0.6, 0.5, 0.5);
    for (double t = 0.1; t < seconds - 0.5; t += 0.08 + 0.3 * s.random.uniform()) s.noise(t, 0.015, 0.95, 1.0, 0.001, 0.01);
  } else if (name == "church") {
    // Four tones held for the whole length, each with one-second fades.
    for (double f : {130.81, 196.0, 261.63, 329.63}) s.tone(0, seconds, f, 0.3, 1.0, 1.0);
    s.swell(7.0, 0.2);
  } else if (name == "home") {
    s.tone(0, seconds, 55, 0.4, 1.0, 1.0);
    s.noise(0, seconds, 0.02, 0.3, 0.5, 0.5);
  } else if (name == "shop" || name == "crowd" || name == "courtyard") {
    const int voices = name == "crowd" ? 14 : 6;
    // Each voice runs its own stream of short low tones, 140 to 300 Hz and 0.25 to 0.55 s long,
    // spaced 0.4 to 1.4 s apart. The crowd has 14 voices, the shop and courtyard 6.
    for (int v = 0; v < voices; ++v) {
      for (double t = s.random.uniform(); t < seconds - 1; t += 0.4 + s.random.uniform()) {
        // One draw per statement: the order in which a call's arguments are evaluated differs between compilers.
        const double length = 0.25 + 0.3 * s.random.uniform();
        const double pitch = 140 + 160 * s.random.uniform();
        s.tone(t, length, pitch, 0.2, 0.05, 0.1);
      }
    }
    s.noise(0, seconds, 0.1, 0.3, 0.5, 0.5);
    if (name == "courtyard") {
      for (double t = 0.5; t < seconds - 1; t += 1 + 2 * s.random.uniform()) s.tone(t, 0.1, 3000, 0.2, 0.005, 0.05);
    }
  } else if (name == "writing") {
    for (double t = 0.2; t < seconds - 0.5; t += 0.15 + 0.4 * s.random.uniform()) s.noise(t, 0.1, 0.7, 0.5, 0.01, 0.05);
  } else if (name == "horseclop") {
    // A fixed 0.35 s beat; only the pitch is drawn.
    for (double t = 0.1; t < seconds - 0.2; t += 0.35) s.tone(t, 0.06, 420 + 60 * s.random.uniform(), 1.0, 0.001, 0.05);
  } else if (name == "starjump") {
    for (double t = 0.1; t < seconds - 0.3; t += 0.6) s.tone(t, 0.15, 90, 1.0, 0.002, 0.12);
  } else {
    throw std::invalid_argument("no ambience " + name);
  }
}

void music(Synth& s, double seconds) {
  // A slow tune in D dorian over a drone, one note every half second.
  const double scale[] = {293.66, 329.63, 349.23, 392.0, 440.0, 493.88, 523.25, 587.33};
  // A drone at 146.83 Hz, an octave below the lowest scale note.
  s.tone(0, seconds, 146.83, 0.25, 2.0, 2.0);
  int degree = 0;
  // For 72 s the notes start at 0, 0.5, ..., 71, which is 143 notes. Each lasts 0.48 s, so
  // neighbouring notes do not overlap.
  for (double t = 0; t < seconds - 0.5; t += 0.5) {
    // A random walk over the eight scale degrees: below(5) - 2 moves from -2 to +2 and clamp keeps
    // the degree in 0..7, so a step of +2 from 7 stays at 7.
    degree = std::clamp(degree + s.random.below(5) - 2, 0, 7);
    s.tone(t, 0.48, scale[degree], 0.35, 0.02, 0.3);
  }
}

void oneShot(Synth& s, const std::string& name, double seconds) {
  // Drawn before the branch for every name, so each one-shot consumes this value even when it uses
  // only noise.
  const double f = 200 + 600 * s.random.uniform();
  if (name == "cannon" || name == "shotgun" || name == "struck" || name == "punch" || name == "slash" || name == "bag" ||
      name == "dice" || name == "jump" || name == "eat" || name == "clap" || name == "cheer") {
    // Cannon is the darkest and slash the brightest. Dice, clap and cheer split the length into 4,
    // 6 or 12 equal bursts: clap, at 1.3 s, gives six bursts of about 0.217 s.
    const double brightness = name == "cannon" ? 0.05 : name == "slash" ? 0.9 : 0.4;
    const int bursts = name == "dice" ? 4 : name == "clap" ? 6 : name == "cheer" ? 12 : 1;
    for (int b = 0; b < bursts; ++b) {
      s.noise(b * seconds / bursts, seconds / bursts, brightness, 1.0, 0.002, seconds / bursts * 0.8);
    }
  } else {
    // Voices and calls: a falling or rising tone with a little breath.
    const double end = name == "whistle" || name == "hey" ? 1.4 : 0.7;
    const std::size_t count = static_cast<std::size_t>(seconds * kRate);
    double phase = 0;
    // The count is also bounded by the buffer size, so a longer request stops at the buffer's end.
    for (std::size_t i = 0; i < count && i < s.samples.size(); ++i) {
      const double t = s.time(i) / seconds;
      // The frequency slides linearly from f to f * end, and accumulating the phase keeps the wave
      // continuous while it slides. For whistle and hey it rises to 1.4 f; for every other name it
      // falls to 0.7 f.
      phase += kTwoPi * f * (1 + (end - 1) * t) / kRate;
      // Reaches full level at 5% of the length, then falls linearly to 0 at the end.
      const double envelope = std::min(1.0, t * 20) * (1 - t);
      s.samples[i] += envelope * (std::sin(phase) + 0.4 * std::sin(3 * phase));
    }
    s.noise(0, seconds, 0.3, 0.15, 0.01, seconds * 0.5);
  }
}

}  // namespace

const std::vector<SoundSpec>& soundSpecs() {
  // Built once, on the first call, and returned by reference.
  static const std::vector<SoundSpec> specs = [] {
    std::vector<SoundSpec> list;
    const struct {
      const char* name;
      double seconds;
    } loops[] = {{"acropolis", 16}, {"church", 16}, {"courtyard", 15}, {"crowd", 15}, {"field", 16},
                 {"fire", 14},      {"home", 14},   {"shop", 15},      {"surf", 16},  {"underwater", 14},
                 {"writing", 13},   {"wind", 18},   {"rain", 14},      {"horseclop", 13}, {"starjump", 13}};
    // Loops get .mp3. Their lengths are the lengths left after the cross-fade.
    for (const auto& loop : loops) list.push_back({std::string(loop.name) + ".mp3", SoundKind::loop, loop.seconds});
    list.push_back({"asteriarose.mp3", SoundKind::music, 72});
    list.push_back({"asteriarose2.mp3", SoundKind::music, 64});
    const char* shots[] = {"bag", "bah", "bark", "burp.wav", "burp2.wav", "cannon", "catfight", "cheer", "clap", "dice", "die",
                           "eat", "fart.wav", "fart2", "flute", "fly", "god", "groan", "hey", "horse", "jump", "laugh.wav",
                           "laugh2.wav", "meow", "punch", "rat", "shotgun", "slash", "smithyhammer", "struck", "trixie",
                           "whistle", "yelp"};
    int i = 0;
    for (const char* shot : shots) {
      std::string file = shot;
      // Names without an extension get .mp3; names with .wav keep it and are written as WAV.
      if (file.find('.') == std::string::npos) file += ".mp3";
      // Lengths cycle through 0.5, 0.6, ..., 1.9 s in list order and repeat after fifteen: bag is
      // 0.5 s, flute (the fifteenth) 1.9 s, and fly 0.5 s again.
      list.push_back({file, SoundKind::oneShot, 0.5 + 0.1 * (i++ % 15)});
    }
    return list;
  }();
  return specs;
}

void writeSound(PackWriter& pack, const SoundSpec& sound, Random& random) {
  // The stem is everything before the first dot, so laugh2.wav selects laugh2 and acropolis.mp3
  // selects acropolis.
  const std::string stem = sound.file.substr(0, sound.file.find('.'));
  const bool loop = sound.kind == SoundKind::loop;
  // Loops get one extra second, which finish folds back into the start.
  Synth synth(random, sound.seconds + (loop ? 1.0 : 0.0));
  if (sound.kind == SoundKind::loop) {
    ambience(synth, stem, sound.seconds + 1.0);
  } else if (sound.kind == SoundKind::music) {
    music(synth, sound.seconds);
  } else {
    oneShot(synth, stem, sound.seconds);
  }
  const std::vector<float> samples = synth.finish(loop);

  const std::string relative = "assets/sounds/" + sound.file;
  const bool wav = sound.file.ends_with(".wav");
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
  // The sound is encoded to the path pack.temporaryFor gives. It is handed to pack.commit only
  // after a full write and a successful close; any failure throws first, so commit is not reached.
  const std::string temporary = pack.temporaryFor(relative).string();
  SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("libsndfile cannot write " + temporary + ": " + sf_strerror(nullptr));
  if (wav) {
    // Without the PEAK chunk, which carries a time stamp, two runs write the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  } else {
    int mode = SF_BITRATE_MODE_CONSTANT;
    // Constant bit rate for every MP3.
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = 0.85;  // low bit rate: these are stand-ins, and the pack stays small
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
  const sf_count_t written = sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  // The file is closed before the check, so the handle is released even when the write fell short.
  const int closed = sf_close(file);
  if (written != static_cast<sf_count_t>(samples.size()) || closed != 0) {
    throw std::runtime_error("libsndfile failed writing " + temporary);
  }
  pack.commit(relative);
}

}  // namespace assetpack
