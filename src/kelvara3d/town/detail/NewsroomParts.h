#pragma once

// Small pieces the newsroom quarter, the hideout and their scripts share: finding another district's template,
// the speech and chatter settings of the town's characters, rooms with their guide lines, blue highlights and
// listeners that go with the world.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/detail/Guarded.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/BaseObject.h"
#include "terravox/Mob.h"
#include "terravox/Room.h"
#include "terravox/engine/core/Event.h"

namespace kelvara3d::detail {

// Speech of the town's characters: bubbles at scale 0.4.
inline terravox::SpeechOptions townSpeech(std::optional<double> delay = std::nullopt, int64_t minwait = 5,
                                          int64_t randwait = 10) {
  return {.delay = delay, .minwait = minwait, .randwait = randwait, .scale = 0.4};
}

// Chatter at height 80, width 300, scale 0.4.
inline void townChatter(const World::Pointer& character, std::vector<std::string> lines, int64_t randwait = 20) {
  terravox::Mob::setChatter(character, std::move(lines), 300, 80,
                            {.delay = std::nullopt, .randwait = randwait, .scale = 0.4});
}

// What a room of the town is made with.
struct RoomRow {
  double x = 0;
  double y = 0;
  double halfSize = 1;
  std::string sound;
  double volume = 0.05;
  std::optional<std::string> randomSound = std::nullopt;
  double randomGap = 30;
  bool exitToDefault = true;
  bool indoors = false;
  std::vector<std::string> guide = {};
};

// A room in the scene with its guide lines; its trigger only when `withTrigger` (some rooms get theirs later).
inline World::Pointer makeRoom(StateKelvara3D& state, World& world, const RoomRow& row, bool withTrigger = true) {
  terravox::Room::Options options;
  options.soundpath = row.sound;
  options.volume = row.volume;
  options.randomsoundpath = row.randomSound;
  options.randomsoundgap = row.randomGap;
  options.exitroom = row.exitToDefault ? world.defaultRoom : nullptr;
  auto room = terravox::Room::createRoom(row.x, row.y, options);
  if (!row.guide.empty()) {
    platform::ValueList lines;
    for (const auto& line : row.guide) lines.emplace_back(line);
    room->extra["guide"] = std::move(lines);
  }
  if (row.indoors) terravox::Room::setAutoIndoors(*room);
  if (state.scene) state.scene->add(room);
  if (withTrigger) terravox::Room::setDistanceTrigger(room, {.dist = row.halfSize});
  return room;
}

// A blue highlight shell under the scene, shown from the start at `shown` and `opacity`.
inline void blueHighlight(StateKelvara3D& state, const World::Pointer& object, double scale, double shown,
                          double opacity) {
  terravox::BaseObject::setHighlight(object, state.scene, std::make_shared<terravox::engine::Color>(0x0000ff), 1.0,
                                     {.deselectopacity = std::nullopt, .scale = scale});
  terravox::BaseObject::highlight(object, true, {.opacity = opacity, .scale = shown});
}

// Runs `work`, printing what it throws under `name`: one failing handler never ends a frame or a timer.
inline void printFailure(const std::string& name, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    platform::Console::print(name + " failed: " + error.what());
  } catch (...) {
    platform::Console::print(name + " failed");
  }
}

}  // namespace kelvara3d::detail
