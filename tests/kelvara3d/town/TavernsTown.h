#pragma once

// Helpers of the tests of the taverns quarter, the bank and the market townsfolk: one town started up to the taverns
// quarter and shared by their suites; the speech and chatter a character was last given; the pop-up panel's
// entries; a tap delivered to an object's touch trigger; waiting for a future on the fixture's loop.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/TavernsQuarter.h"
#include "kelvara3d/world/World.h"
#include "platform/BuildContext.h"
#include "platform/Future.h"
#include "platform/PointerEvent.h"
#include "platform/ViewHost.h"
#include "support/TownFixture.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/TouchTrigger.h"
#include "terravox/You.h"
#include "terravox/addons/extra/WebPointerEvent.h"

namespace kelvara3d::tavern_test {

using terravox_test::TownFixture;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// Runs the fixture's loop until the future is ready, then gives its value (rethrowing its failure).
template <typename T>
T await(TownFixture& town, platform::Future<T> future) {
  if (!town.settle([&] { return future.isReady(); })) throw std::runtime_error("the future never completed");
  return future.get();
}

// A tap at view (x, y) as the touch triggers receive it, and its delivery to the object's touch trigger: the
// handlers' part of a tap, without the pick by rays.
inline platform::Value tapEvent(double x, double y) {
  static platform::ViewHost host(0, TownFixture::width, TownFixture::height);
  const platform::BuildContext context(host, platform::Rect{0, 0, TownFixture::width, TownFixture::height});
  platform::PointerEvent event;
  event.kind = platform::PointerEventKind::Up;
  event.positionX = x;
  event.positionY = y;
  return platform::Value(terravox::addons::WebPointerEvent::convertEvent(context, event));
}
inline void tapOn(TownFixture& town, const Pointer& object, double x = 80, double y = 60) {
  terravox::BaseObject::getTouchTrigger(*object)->trigger(tapEvent(x, y));
  town.advance(0.04);
}

// Every random number drawn from now on is `value` (whoever draws it: the weather and the lights draw on every
// frame), until `terravox::Math::reset`.
inline void scriptAll(TownFixture& town, double value) {
  town.game.scriptRandoms(std::vector<double>(200000, value));
}

// The lines of a character's speech or chatter as last given (empty when none).
inline std::vector<std::string> linesOf(const terravox::engine::Object3D& character, const char* key) {
  std::vector<std::string> lines;
  const platform::Value* value = character.extra.find(key);
  if (!value || !value->isList()) return lines;
  for (size_t i = 0; i < value->size(); ++i) lines.push_back((*value)[i].asString());
  return lines;
}
inline std::vector<std::string> speechOf(const Pointer& character) {
  return linesOf(*character, terravox::ObjectExtra::speech);
}
inline std::vector<std::string> chatterOf(const Pointer& character) {
  return linesOf(*character, terravox::ObjectExtra::chatter);
}
// Forgets what the character said, so a later line shows as new.
inline void forgetLines(const Pointer& character) {
  character->extra.set(terravox::ObjectExtra::speech, platform::Value());
  character->extra.set(terravox::ObjectExtra::chatter, platform::Value());
}

// The pop-up panel's entries: the texts, and the command of the entry with that text ("" without one).
inline std::vector<std::string> panelTexts(const StateKelvara3D& state) {
  std::vector<std::string> texts;
  for (const auto& entry : state.popupItems) {
    const platform::Value* text = entry.find("text");
    texts.push_back(text && text->isString() ? text->asString() : std::string());
  }
  return texts;
}
inline std::string commandOf(const StateKelvara3D& state, const std::string& text) {
  for (const auto& entry : state.popupItems) {
    const platform::Value* found = entry.find("text");
    if (!found || !found->isString() || found->asString() != text) continue;
    const platform::Value* command = entry.find("command");
    return command && command->isString() ? command->asString() : std::string();
  }
  return "";
}

// What choosing a panel entry does: its command comes back to the menu object's touch trigger.
inline void sendCommand(const Pointer& object, const platform::Value& command) {
  terravox::BaseObject::getTouchTrigger(*object)->triggermenu(command);
}

// The player's world place.
inline terravox::engine::Vector3 playerPlace(TownFixture& town) {
  return terravox::Space::localToWorldObj(*town.state->camera);
}

// The options of a world started up to the taverns quarter: the beach stable, the market quarter, the newsroom
// quarter and the taverns quarter, with the sounds these scripts play known to the recording back end.
inline TownFixture::Options townOptions() {
  TownFixture::Options options;
  options.districts = 4;
  options.sounds = {{"sounds/bag.mp3", 500},
                    {"sounds/burp.wav", 800},
                    {"sounds/burp2.wav", 900},
                    {"sounds/eat.mp3", 1500},
                    {"sounds/starjump.mp3", 4000}};
  return options;
}

// One started town shared by the tests of a suite (a start costs seconds under the sanitizers); each suite drops it
// in its teardown (`releaseTown`), since the page allows one town at a time. Tests set up the gold, health,
// inventory and the player's place they need; `freePlayerAt` and `hush` end what earlier tests started.
inline std::unique_ptr<TownFixture>& townSlot() {
  static std::unique_ptr<TownFixture> slot;
  return slot;
}
inline void releaseTown() {
  townSlot().reset();
}
inline TownFixture& tavernTown() {
  auto& slot = townSlot();
  if (!slot) {
    slot = std::make_unique<TownFixture>(townOptions());
    slot->start();
    // The start's last delayed step (the default room's trigger, a second after the load) falls due here, so that
    // `freePlayerAt` ending every pending delay never ends one of the start's own.
    slot->advance(1.1);
  }
  slot->beginTest();
  return *slot;
}
// A newly started town for this test alone, for a suite whose tests each change the town for good (they kill, move
// characters about or set flags that stay): the town an earlier test ran on is dropped first.
inline TownFixture& ownTavernTown() {
  releaseTown();
  return tavernTown();
}

// Ends what earlier tests on a shared town left running for the player and puts him, free to walk, at world (x, y):
// every pending delayed step (a seat's placement and turn, a delayed unblocking, a delayed sound), his walk (its
// id, so no further leg starts), the leg and turn under way, and his timers.
inline void freePlayerAt(TownFixture& town, double x, double y) {
  terravox::PlainDelays::cancelAll();
  const auto& camera = town.state->camera;
  terravox::BaseObject::clearAll(*camera);
  terravox::Space::objTurn(*camera, terravox::Camera::turn);
  // A leg along the ground outlives `clearAll`: one of no time to the test's place replaces it and ends at the
  // next frame.
  terravox::Space::worldToLocalSurfaceOnlyObjLerp(camera, x, y, terravox::Camera::cameraoffset, 0);
  town.walkTo(x, y);
  terravox::You::setImmobile();
}

// Ends what a character was told to say or do by an earlier test: its pending timers (delayed speech and walks),
// the speech and chatter under way and their bubbles; what it said last is forgotten.
inline void hush(const Pointer& character) {
  terravox::BaseObject::clearTimers(*character);
  terravox::Mob::pauseSpeech(*character);
  terravox::Mob::pauseChatter(*character);
  terravox::Mob::clearText(*character);
  forgetLines(character);
}
inline TavernsQuarter& quarterOf(TownFixture& town) {
  return *TavernsQuarter::of(*town.state->world);
}

// The lines of the world start that reported a failed step.
inline std::vector<std::string> placementFailures(TownFixture& town) {
  std::vector<std::string> found;
  for (const auto& line : town.consoleLines()) {
    if (line.find("failed") != std::string::npos) found.push_back(line);
  }
  return found;
}

}  // namespace kelvara3d::tavern_test
