#pragma once

// Small pieces shared by the taverns quarter's placement and the scripts of its places (and by the market
// quarter's bank and townsfolk): the blue highlight, speech and chatter in the town's usual look, the tap point of a
// touch event, prices with two decimals and the lookup of a template made by an earlier district. UI thread only.

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvara3d/world/World.h"
#include "platform/Value.h"
#include "terravox/Mob.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Color.h"

namespace kelvara3d::town {

using Node = std::shared_ptr<terravox::engine::Object3D>;

// The highlight colour of everything the player can tap in the town.
inline std::shared_ptr<terravox::engine::Color> highlightBlue() {
  return std::make_shared<terravox::engine::Color>(0x0000ff);
}

// Town characters' speech: bubbles at height `z`, scale 0.4 unless given.
struct Say {
  int64_t minwait = 5;
  int64_t randwait = 10;
  std::optional<double> delay = std::nullopt;
  double z = 80;
  std::optional<double> scale = 0.4;
};
inline double say(const Node& character, std::vector<std::string> lines, const Say& how = {}) {
  return terravox::Mob::setSpeech(
      character, std::move(lines), how.z,
      {.delay = how.delay, .minwait = how.minwait, .randwait = how.randwait, .scale = how.scale});
}

// Town characters' chatter: bubbles 300 pixels wide at height 80, scale 0.4.
inline void chatter(const Node& character, std::vector<std::string> lines, int64_t randwait = 20,
                    std::optional<double> delay = std::nullopt, double width = 300) {
  terravox::Mob::setChatter(character, std::move(lines), width, 80,
                            {.delay = delay, .randwait = randwait, .scale = 0.4});
}

// A price as the menus write it: two decimals.
inline std::string priceText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The tap of a touch trigger's "trigger" event, or null for anything else.
inline std::shared_ptr<terravox::addons::WebPointerEvent> tapOf(const platform::Value& action) {
  return action.asObject<terravox::addons::WebPointerEvent>();
}

// The command of a "triggermenu" event; empty for an entry without one.
inline std::string commandOf(const platform::Value& action) {
  return action.isString() ? action.asString() : std::string();
}

// Whether a distance trigger's event says the player came in.
inline bool entering(const platform::Value& action) {
  return action.isBool() && action.asBool();
}

// A page field that an earlier district sets; throws std::runtime_error naming it when it is unset.
template <typename T>
std::shared_ptr<T> requireField(const std::shared_ptr<T>& field, const std::string& name) {
  if (!field)
    throw std::runtime_error("the page field " + name + " is unset (the district that sets it was not placed)");
  return field;
}

}  // namespace kelvara3d::town
