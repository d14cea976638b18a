// Every sound decodes with libsndfile (MP3 and WAV) and lasts as long as its use needs.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <sstream>

#include "PackFiles.h"

namespace {

using namespace assetpack_test;

// The names field holds space-separated sound names that all share one duration range.
struct Range {
  const char* names;
  double low, high;  // seconds
};

// Loops need a duration to report and repeat; music plays through; one-shots are short.
const Range kRanges[] = {
    {"acropolis church courtyard crowd field fire home shop surf underwater writing wind rain horseclop starjump", 12, 20},
    {"asteriarose asteriarose2", 60, 120},
    {"bag bah bark burp.wav burp2.wav cannon catfight cheer clap dice die eat fart.wav fart2 flute fly god groan hey horse jump "
     "laugh.wav laugh2.wav meow punch rat shotgun slash smithyhammer struck trixie whistle yelp",
     0.3, 3},
};

TEST(Sounds, everySoundDecodesAndLastsAsItsUseNeeds) {
  int count = 0;
  for (const Range& range : kRanges) {
    std::istringstream names(range.names);
    std::string name;
    while (names >> name) {
      // A name with no dot is an MP3: "bag" opens "bag.mp3", while "burp.wav" is used as written.
      if (name.find('.') == std::string::npos) name += ".mp3";
      SCOPED_TRACE(name);
      ++count;
      const std::string path = (packRoot() / "assets/sounds" / name).string();
      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      // sf_strerror with a null handle reports why the last open failed. ASSERT leaves the whole
      // test, so the count check below is not reached.
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      const int major = info.format & SF_FORMAT_TYPEMASK;
      EXPECT_EQ(major, name.ends_with(".wav") ? SF_FORMAT_WAV : SF_FORMAT_MPEG);
      // The buffer holds the interleaved samples of every channel for every frame.
      std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
      const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
      sf_close(file);
      EXPECT_GT(read, 0);
      // The duration comes from the frames actually read; 661500 frames at 44100 Hz give 15
      // seconds.
      const double seconds = static_cast<double>(read) / info.samplerate;
      EXPECT_GE(seconds, range.low);
      EXPECT_LE(seconds, range.high);
      float peak = 0;
      for (float s : samples) peak = std::max(peak, std::abs(s));
      // sf_readf_float gives samples on a ±1 scale, so the peak must pass a tenth of full scale.
      EXPECT_GT(peak, 0.1f) << "audible";
    }
  }
  // The three lists hold 15, 2 and 33 names.
  EXPECT_EQ(count, 50);
}

}  // namespace
