#pragma once

#include <memory>
#include <vector>

#include "platform/AudioPlayer.h"
#include "terravox/MusicItem.h"

namespace terravox {

// Sparse background music: from a small playlist a song is picked by weighted chance and starts 300 to 350 s
// after the pick, on one music player of its own. The world assembly gives the playlist (`init`), the frame loop
// calls `update` now and then to start a due song, the settings and the lifecycle mute it. A due song waits while
// music or sound effects are muted and starts at the first update after both are off.
//
// All static. UI thread only. A song that cannot be played is reported with one console line and the next one is
// still scheduled; nothing here throws for a bad file.
class Musics {
 public:
  using Item = std::shared_ptr<MusicItem>;

  // Unmutes, takes the playlist, gives each entry of chance -1 an equal share and schedules the first song.
  static void init(std::vector<Item> playlist);
  // Picks the next song and sets its start time; null (and a console line) when the playlist has no entry with a
  // positive chance.
  static Item getNext();
  // Starts the first due song unless muted.
  static void update();
  // Muting stops the song that plays; unmuting starts nothing until the next song is due.
  static void setMute(bool flag);
  // Forgets the player and the playlist and restores the defaults (the tests' fresh start).
  static void reset();

  static inline std::shared_ptr<platform::AudioPlayer> music;
  static inline std::vector<Item> _musiclist;
  static inline double timebetweensongs = 300.0;  // seconds
  static inline bool mute = false;
};

}  // namespace terravox
