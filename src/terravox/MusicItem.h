#pragma once

#include <cstdint>
#include <string>

namespace terravox {

// One song of the music playlist (see Musics): its asset path below "assets/", its weight in the weighted pick
// (-1 asks `Musics.init` for an equal share) and the wall-clock time in ms when it is due to start (-1: not
// scheduled). Plain data; UI thread only.
class MusicItem {
 public:
  explicit MusicItem(std::string filename) : filename_(std::move(filename)) {}

  const std::string& filename() const { return filename_; }

  double chance = 0.5;
  int64_t playtime = -1;

 private:
  std::string filename_;
};

}  // namespace terravox
