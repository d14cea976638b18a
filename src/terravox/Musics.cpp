/*
 * Keeps a weighted playlist in static state and starts songs by wall-clock time. init fills in
 * chances and calls getNext, getNext stamps one song with a start time, and update, polled by the
 * frame loop, plays each song whose time has come and then schedules the next.
 */
#include "terravox/Musics.h"

#include <exception>
#include <string>

#include "platform/Console.h"
#include "terravox/Math.h"
#include "terravox/Sound.h"
#include "terravox/System.h"

namespace terravox {

using platform::AudioPlayer;
using platform::Console;

void Musics::init(std::vector<Item> playlist) {
  mute = false;
  _musiclist = std::move(playlist);
  // Example: four entries of chance -1 get 0.25 each; an empty list gives share 0 and getNext then
  // reports that nothing is scheduled.
  const double share = _musiclist.empty() ? 0 : 1.0 / static_cast<double>(_musiclist.size());
  for (const Item& item : _musiclist) {
    if (item->chance == -1) item->chance = share;
  }
  getNext();
}

Musics::Item Musics::getNext() {
  double sum = 0;
  for (const Item& item : _musiclist) sum += item->chance;
  // The negated test also rejects a NaN sum.
  if (!(sum > 0)) {
    Console::print("no music scheduled: the playlist has no song with a chance above 0");
    return nullptr;
  }
  const double r1 = Math::random();
  // With the default 300 s gap and r1 in [0, 1), the start falls 300000 to 350000 ms from now.
  const double start = static_cast<double>(System::currentMilliseconds()) + timebetweensongs * 1000 + 1000 * r1 * 50;
  const double r2 = Math::random();
  double total = 0;
  for (const Item& item : _musiclist) {
    total += item->chance;
    // Example: chances 0.5, 0.25, 0.25 and r2 0.6 compare 0.6 with totals 0.5 and then 0.75, so
    // the second song is picked.
    if (sum * r2 < total) {
      item->playtime = static_cast<int64_t>(start);
      return item;
    }
  }
  Console::print("no music scheduled: the weighted pick found no song");
  return nullptr;
}

void Musics::update() {
  if (Sound::mute || mute) return;
  const std::vector<Item> playlist = _musiclist;
  for (const Item& item : playlist) {
    if (item->playtime == -1 || System::currentMilliseconds() < item->playtime) continue;
    Console::print("play" + item->filename());
    // Cleared before playing so a song that fails is not retried on every update.
    item->playtime = -1;
    try {
      if (!music) music = AudioPlayer::create();
      music->setSourceAsset(item->filename());
      music->resume();
    } catch (const std::exception& e) {
      Console::print(std::string("music not played: ") + e.what());
    }
    getNext();
  }
}

void Musics::setMute(bool flag) {
  if (flag && music && music->state() == AudioPlayer::State::Playing) music->stop();
  mute = flag;
}

void Musics::reset() {
  music.reset();
  _musiclist.clear();
  timebetweensongs = 300.0;
  mute = false;
}

}  // namespace terravox
