// The player's health, gold and bank money, and the shops' prices.
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/detail/Health.h"
#include "platform/Console.h"
#include "terravox/Mob.h"
#include "terravox/Persistence.h"
#include "terravox/PlainDelays.h"

namespace kelvara3d {

namespace {

// The most gold a purse or the bank can hold either way: beyond it a double no longer counts whole coins, and no
// trade of the town comes near it, so a saved amount past it is a damaged store, refused like one that is no number.
constexpr double kMostGold = 9007199254740992.0;  // 2^53

// The number a gold value holds: a number, or a text that is one whole decimal number.
std::optional<double> goldNumber(const platform::Value& value) {
  if (value.isNumber()) return value.asDouble();
  if (!value.isString()) return std::nullopt;
  const std::string& text = value.asString();
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return number;
}

// Whether `number` is an amount a purse or the bank can hold; when not, says so, naming the setter, the value given
// and the amount that stays.
bool heldAmount(std::optional<double> number, const char* setter, const platform::Value& given, const char* field,
                double kept) {
  // Not a finite number fails the bound as well.
  if (number && std::fabs(*number) <= kMostGold) return true;
  platform::Console::print(std::string(setter) + ": " + given.toString() + " is no amount of gold; " + field +
                           " stays " + platform::formatDouble(kept));
  return false;
}

}  // namespace

std::string StateKelvara3D::goldText(double gold) {
  // Halves go away from zero (12.5 shows 13), which std::round does and printf's rounding does not. The rounded
  // amount is written as the double it is, never cast to an integer type, so no amount shows another's digits.
  double rounded = std::round(gold);
  if (rounded == 0) rounded = 0;  // -0.4 rounds to -0, which shows as 0
  std::array<char, 400> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), rounded, std::chars_format::fixed, 0);
  if (error != std::errc()) return "?";
  return std::string(text.data(), end);
}

void StateKelvara3D::setHealth(double value) {
  setState([&] { health = detail::clampHealth(value); });
  terravox::Persistence::set("health", health);
}

void StateKelvara3D::setGold(const platform::Value& value, std::optional<int64_t> delay) {
  const std::optional<double> number = goldNumber(value);
  if (!heldAmount(number, "setGold", value, "gold", gold)) return;
  if (!delay) {
    setState([&] { gold = *number; });
    terravox::Persistence::set("gold", value);
    return;
  }
  // The change is kept as a difference from the gold now, so what is spent before it comes due stays spent.
  const uint64_t id = ++pendingGoldCount_;
  pendingGold_.push_back({id, *number - gold});
  terravox::PlainDelays::start(*delay * 1000, [weak = weak_from_this(), id] {
    if (const auto state = weak.lock()) state->applyPendingGold(id);
  });
}

void StateKelvara3D::applyPendingGold(std::optional<uint64_t> id) {
  bool applied = false;
  for (auto pending = pendingGold_.begin(); pending != pendingGold_.end();) {
    if (id && pending->id != *id) {
      ++pending;
      continue;
    }
    const double delta = pending->delta;
    setState([&] { gold += delta; });
    applied = true;
    pending = pendingGold_.erase(pending);
  }
  if (applied) terravox::Persistence::set("gold", gold);
}

void StateKelvara3D::setBank(double value) {
  if (!heldAmount(value, "setBank", value, "bank", bank)) return;
  setState([&] { bank = value; });
  terravox::Persistence::set("bank", bank);
}

void StateKelvara3D::actorCannotBuy(const std::shared_ptr<terravox::engine::Object3D>& character) {
  terravox::Mob::setSpeech(character, {"You dont have enough money for that"}, 80,
                           {.delay = std::nullopt, .scale = 0.4});
}

}  // namespace kelvara3d
