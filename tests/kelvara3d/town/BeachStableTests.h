#pragma once

// What the beach stable's tests share: the district's scripts and templates as the started world holds them, a tap
// handed to an object's touch trigger as the page's tap test hands it, and what the recording audio played.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/town/BeachScripts.h"
#include "kelvara3d/town/BeachStable.h"
#include "kelvara3d/town/HorseRides.h"
#include "kelvara3d/world/World.h"
#include "platform/AudioPlayer.h"
#include "platform/BuildContext.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/RecordingAudio.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/ObjectExtra.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d::beach_test {

using Pointer = std::shared_ptr<terravox::engine::Object3D>;
using terravox_test::TownFixture;

inline std::shared_ptr<HorseRides> rides(const TownFixture& town) {
  const platform::Value* held = town.state->world->scripts.find(BeachStable::horseRidesKey);
  return held != nullptr ? held->asObject<HorseRides>() : nullptr;
}

inline std::shared_ptr<BeachScripts> scripts(const TownFixture& town) {
  const platform::Value* held = town.state->world->scripts.find(BeachStable::beachScriptsKey);
  return held != nullptr ? held->asObject<BeachScripts>() : nullptr;
}

inline Pointer templateOf(const TownFixture& town, const std::string& key) {
  const auto& templates = town.state->world->templates;
  const auto found = templates.find(key);
  return found != templates.end() ? found->second : nullptr;
}

// A tap at the view point (x, y) that the page's tap test found on the object: its touch trigger's "trigger" with
// the pointer event.
inline void tapAt(const Pointer& object, double x, double y) {
  platform::ViewHost host{0, TownFixture::width, TownFixture::height};
  platform::PointerEvent event;
  event.kind = platform::PointerEventKind::Up;
  event.positionX = x;
  event.positionY = y;
  const auto tap = terravox::addons::WebPointerEvent::convertEvent(
      platform::BuildContext(host, {0, 0, TownFixture::width, TownFixture::height}), event);
  terravox::BaseObject::getTouchTrigger(*object)->trigger(platform::Value(tap));
}

// A command sent to the object's touch trigger as a pop-up menu's row sends it, also one no menu shows now.
inline void chooseCommand(const Pointer& object, const platform::Value& command) {
  terravox::BaseObject::getTouchTrigger(*object)->triggermenu(command);
}

// The lines of the character's current speech, and how many of them it has said.
inline std::vector<std::string> speech(const terravox::engine::Object3D& character) {
  std::vector<std::string> lines;
  const platform::Value* held = character.extra.find(terravox::ObjectExtra::speech);
  if (held == nullptr || !held->isList()) return lines;
  for (const auto& line : held->asList()) lines.push_back(line.asString());
  return lines;
}

inline int64_t spoken(const terravox::engine::Object3D& character) {
  const platform::Value* held = character.extra.find(terravox::ObjectExtra::speechPos);
  return held != nullptr && held->isNumber() ? static_cast<int64_t>(held->asDouble()) : 0;
}

// How many players play the sound now. The recording back end never ends a play by itself, so a play counts until
// `endPlays`.
inline int playing(const TownFixture& town, const std::string& source) {
  int count = 0;
  for (const auto& player : town.audio.players()) {
    if (player->source == source && player->state() == platform::AudioPlayer::State::Playing) ++count;
  }
  return count;
}

// Ends every play of the sound, as the end of the sound would.
inline void endPlays(const TownFixture& town, const std::string& source) {
  for (const auto& player : town.audio.players()) {
    if (player->source == source && player->state() == platform::AudioPlayer::State::Playing) {
      terravox_test::RecordingAudio::end(player);
    }
  }
}

}  // namespace kelvara3d::beach_test
