#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

struct MarketQuarter;
class World;

// The market quarter's bank: a pile of money on the counter with the bank manager behind it. Tapping the money
// opens a menu with the balance and the commands "deposit" and "withdraw"; each asks for a whole amount in the
// page's text prompt (with the game view's keyboard capture suspended exactly while the prompt is open) and moves
// it between the gold in hand and the bank balance through the page's money rules, which save both. The manager
// answers in speech bubbles and greets the player who steps up to his counter.
//
// `attach` registers the listeners on the counter and the manager the market quarter placed, right after that
// district; the listeners hold the bank weakly, and the bank is kept in the world's script state under `key`. The
// bank holds no state of its own. UI thread only; nothing throws out of the handlers.
class Bank : public platform::DynamicObject {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  static constexpr const char* key = "bank";

  Bank(std::weak_ptr<StateKelvara3D> state, Pointer money, Pointer manager);

  // The bank of the market quarter's counter and manager, with its listeners; none when the quarter has no counter.
  static std::shared_ptr<Bank> attach(StateKelvara3D& state, World& world, const MarketQuarter& quarter);

  // The menu's rows as they stand now.
  std::vector<MenuEntry> menu() const;
  // The counter's "trigger": the menu at the tap point.
  void open(const platform::Value& tap);
  // The counter's "triggermenu": the prompt of "deposit" or "withdraw"; completes when the prompt has been
  // answered and the money moved.
  static platform::Future<void> command(std::shared_ptr<Bank> bank, std::string command);
  // The manager's distance trigger.
  void greeting(bool entering);

  // The whole amount a typed text holds: an optional sign and decimal digits, nothing else, within 64 bits.
  static std::optional<int64_t> parseAmount(const std::string& text);
  // The manager's three greetings.
  static const std::vector<std::vector<std::string>>& greetings();

  const Pointer money;
  const Pointer manager;

 private:
  std::weak_ptr<StateKelvara3D> state_;
};

}  // namespace kelvara3d
