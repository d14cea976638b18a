/*
 * Plays sounds on pooled or given players and steps the volume fades kept in `soundlist`. `play`
 * runs `start` at once and wraps its result in a future; `start` either schedules a later play or
 * sets up the player, caching each path's duration in `durations`. `getAudioPlayer` hands out the
 * first pooled player that `isFree` accepts, counting the fade records that hold it.
 * `fadeIn`/`fadeOut` keep one record per player, and `update` moves each volume linearly and drops
 * finished records.
 */
#include "terravox/Sound.h"

#include <exception>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/BaseObject.h"
#include "terravox/DelayRounding.h"
#include "terravox/PlainDelays.h"
#include "terravox/System.h"
#include "terravox/Timer.h"

namespace terravox {

using platform::AudioPlayer;

platform::Future<std::optional<double>> Sound::play(std::optional<std::string> path, std::optional<double> volume,
                                                    PlayOptions options) {
  // The play has already started, or been scheduled, when this returns.
  return platform::makeReadyFuture(start(path, volume, options));
}

platform::Future<std::optional<double>> Sound::play(std::optional<std::string> path, std::optional<double> volume) {
  return play(std::move(path), volume, PlayOptions{});
}

std::optional<double> Sound::start(const std::optional<std::string>& path, std::optional<double> volume,
                                   const PlayOptions& options) {
  if (mute) return std::nullopt;

  if (options.delay) {
    // The copy leaves out `delay` and `obj`, so the later play starts at once instead of
    // scheduling again; it keeps `sound`, holding that player until it runs.
    PlayOptions later;
    later.fadein = options.fadein;
    later.loop = options.loop;
    later.seek = options.seek;
    later.sound = options.sound;
    auto callback = [path, volume, later] { play(path, volume, later); };
    const int64_t milliseconds = delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway);
    if (options.obj) {
      BaseObject::addTimer(*options.obj, Timer::oneShot(milliseconds, std::move(callback)));
    } else {
      PlainDelays::start(milliseconds, std::move(callback));
    }
    // Here -1 means scheduled, not an unknown duration.
    return -1.0;
  }

  const Player player = options.sound ? options.sound : getAudioPlayer();
  try {
    player->setReleaseMode(options.loop ? AudioPlayer::ReleaseMode::Loop : AudioPlayer::ReleaseMode::Release);
    // Stopping first lets a reused player start over from the new source.
    if (player->state() == AudioPlayer::State::Playing) player->stop();

    double duration = -1;
    if (path) {
      player->setSourceAsset(*path);
      // The back end is asked only on a path's first play; a -1 answer is cached too, until
      // `reset`. Example: 2500 ms becomes 2.5.
      if (const auto cached = durations.find(*path); cached != durations.end()) {
        duration = cached->second;
      } else {
        const std::optional<int64_t> milliseconds = player->getDuration();
        duration = milliseconds ? static_cast<double>(*milliseconds) / 1000.0 : -1.0;
        durations[*path] = duration;
      }
    }
    if (volume) player->setVolume(*volume);
    // Example: seek 2.5 becomes 2500 ms.
    if (options.seek) player->seek(delayMilliseconds(*options.seek, DelayRounding::RoundHalfAway));
    player->resume();
    if (options.fadein) fadeIn(player, *options.fadein);
    return duration;
  } catch (const std::exception& e) {
    // The player stays as far as it got; the caller sees -1, as for an unknown duration.
    platform::Console::print(std::string("sound not played: ") + e.what());
    return -1.0;
  }
}

bool Sound::isFree(const Player& player) {
  if (player->state() == AudioPlayer::State::Playing) return false;
  long fades = 0;
  // Example: a stopped pooled player held by the pool and one fade record has use count 2 and one
  // fade, so it is free; a caller still holding it makes 3.
  for (const FadeRecord& record : soundlist) {
    if (record.soundfrom == player || record.soundto == player) ++fades;
  }
  // The pool's own handle and the fade records are the only holders a free player may have.
  return player.use_count() == 1 + fades;
}

Sound::Player Sound::getAudioPlayer() {
  for (const Player& player : soundpool) {
    if (isFree(player)) return player;
  }
  // The pool only grows; a new player joins when all are busy.
  soundpool.push_back(AudioPlayer::create());
  return soundpool.back();
}

void Sound::fadeIn(const Player& player, double seconds) {
  if (!player) return;
  // Dropping old records keeps one fade per player; the volume is not lowered here, the next
  // `update` sets it.
  removeSoundList(player);
  soundlist.push_back({.soundfrom = nullptr,
                       .soundto = player,
                       .fadetime = seconds,
                       .fadestarttick = System::currentMilliseconds(),
                       .fromvolume = 0,
                       .tovolume = player->volume()});
}

void Sound::fadeOut(const Player& player, double seconds) {
  if (!player) return;
  removeSoundList(player);
  soundlist.push_back({.soundfrom = player,
                       .soundto = nullptr,
                       .fadetime = seconds,
                       .fadestarttick = System::currentMilliseconds(),
                       .fromvolume = player->volume(),
                       .tovolume = 0});
}

void Sound::removeSoundList(const Player& player) {
  // Walks backwards so that erasing does not skip the next record.
  for (size_t i = soundlist.size(); i-- > 0;) {
    if (soundlist[i].soundto == player || soundlist[i].soundfrom == player) {
      soundlist.erase(soundlist.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void Sound::update() {
  AudioPlayer::poll();
  const int64_t now = System::currentMilliseconds();
  for (size_t i = soundlist.size(); i-- > 0;) {
    // Copied, since the entry may be erased below.
    const FadeRecord record = soundlist[i];
    // A fade of no length is over at once (its t would be 0 / 0).
    const double t =
        record.fadetime > 0 ? static_cast<double>(now - record.fadestarttick) / (record.fadetime * 1000.0) : 1.0;
    if (t >= 1) {
      if (record.soundfrom) {
        // A finished fade-out stops its player at its lowered volume; a finished fade-in sets the
        // exact target.
        if (isPlaying(record.soundfrom)) record.soundfrom->stop();
      } else {
        record.soundto->setVolume(record.tovolume);
      }
      soundlist.erase(soundlist.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (record.soundfrom) {
      record.soundfrom->setVolume(record.fromvolume * (1 - t));
    } else {
      record.soundto->setVolume(record.tovolume * t);
    }
  }
}

bool Sound::isPlaying(const Player& player) {
  if (!player) return false;
  const AudioPlayer::State state = player->state();
  return state == AudioPlayer::State::Playing ||
         (player->releaseMode() == AudioPlayer::ReleaseMode::Loop && state == AudioPlayer::State::Completed);
}

void Sound::setMute(bool flag) {
  if (flag) {
    // Only pooled players are stopped; players kept elsewhere go on.
    for (const Player& player : soundpool) {
      if (player->state() == AudioPlayer::State::Playing) player->stop();
    }
  }
  mute = flag;
}

void Sound::reset() {
  soundpool.clear();
  soundlist.clear();
  durations.clear();
  mute = false;
}

}  // namespace terravox
