/*
 * Runs the bank counter. `attach` builds the bank from the market quarter's counter and manager,
 * stores it in the world's scripts and wires weak listeners that call `open`, `command` and
 * `greeting`. `open` shows the rows `menu` builds. `command` prompts for an amount, parses it with
 * `parseAmount`, checks the limit again and moves the money through the page's `setGold` and
 * `setBank`. The `Direction` table lets one command path serve both deposits and withdrawals.
 */
#include "kelvara3d/town/Bank.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/Shop.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/Math.h"

namespace kelvara3d {

namespace {

using platform::formatDouble;

// The money pile's look while its menu is open.
constexpr Shop::Look selectedLook{.scale = 1.05, .opacity = 1.0};

// The texts of one command and which way it moves money; `text` is followed by the amount
// available.
struct Direction {
  const char* title;
  const char* text;
  const char* tooMuch;
  const char* done;
  bool deposit;
};

constexpr Direction depositing{"Deposit", "Enter amount to deposit out of your total of $", " is more than you have",
                               " has been deposited into your bank account", true};
constexpr Direction withdrawing{"Withdraw", "Enter amount to withdraw out of your total of $",
                                " is more than you have deposited", " has been withdrawn from your bank account",
                                false};

}  // namespace

Bank::Bank(std::weak_ptr<StateKelvara3D> state, Pointer money, Pointer manager)
    : money(std::move(money)), manager(std::move(manager)), state_(std::move(state)) {}

std::shared_ptr<Bank> Bank::attach(StateKelvara3D& state, World& world, const MarketQuarter& quarter) {
  if (!quarter.bankMoney) return nullptr;
  // The bank holds the page weakly; the world's script state is what keeps the bank itself alive.
  const auto bank = std::make_shared<Bank>(state.weak_from_this(), quarter.bankMoney, quarter.bankManager);
  world.scripts.set(key, platform::Value(bank));
  const std::weak_ptr<Bank> weak = bank;
  // Without a touch trigger on the money the bank is still stored and returned, but tapping it
  // opens nothing.
  if (const auto trigger = terravox::BaseObject::getTouchTrigger(*bank->money)) {
    world.listen(trigger, "trigger", [weak](terravox::engine::Event& event) {
      if (const auto alive = weak.lock()) alive->open(event.action);
    });
    world.listen(trigger, "triggermenu", [weak](terravox::engine::Event& event) {
      // The coroutine takes its own shared pointer to the bank, so the bank stays alive while the
      // prompt is open even if the world drops it.
      if (const auto alive = weak.lock()) command(alive, town::commandOf(event.action));
    });
  }
  if (bank->manager) {
    if (const auto trigger = terravox::BaseObject::getDistanceTrigger(*bank->manager)) {
      world.listen(trigger, "trigger", [weak](terravox::engine::Event& event) {
        if (const auto alive = weak.lock()) alive->greeting(town::entering(event.action));
      });
    }
  }
  return bank;
}

std::vector<MenuEntry> Bank::menu() const {
  const auto state = state_.lock();
  if (!state) return {};
  // The balance row has no command, so it only shows; deposit needs gold in hand and withdraw a
  // positive balance.
  std::vector<MenuEntry> entries{MenuEntry{{"text", "Balance $" + formatDouble(state->bank)}}};
  if (state->gold > 0) entries.push_back(MenuEntry{{"text", "Deposit"}, {"command", "deposit"}});
  if (state->bank > 0) entries.push_back(MenuEntry{{"text", "Withdraw"}, {"command", "withdraw"}});
  return entries;
}

void Bank::open(const platform::Value& action) {
  const auto state = state_.lock();
  const auto tap = town::tapOf(action);
  if (!state || !tap) return;
  // The panel opens 40 above the tap's client y, with the rows as they stand at the moment of the
  // tap.
  Shop::openPanel(*state, money, selectedLook, tap->clientX(), tap->clientY() - 40, menu());
}

platform::Future<void> Bank::command(std::shared_ptr<Bank> bank, std::string command) {
  // Any other command, or a page already gone, ends the coroutine before the focus is touched.
  const Direction* direction = command == "deposit" ? &depositing : command == "withdraw" ? &withdrawing : nullptr;
  auto state = bank->state_.lock();
  if (!direction || !state) co_return;
  const double available = direction->deposit ? state->gold : state->bank;
  // Keyboard capture is suspended before the prompt, which offers the whole available amount as
  // its default answer.
  state->setState([&] { state->setFocusSuspended(true); });
  std::optional<std::string> typed;
  try {
    auto asking =
        state->promptDialog(direction->title, direction->text + formatDouble(available), formatDouble(available));
    // The strong pointer is dropped across the wait so the open prompt does not keep the page
    // alive; it is locked again afterwards.
    state.reset();
    typed = co_await asking;
  } catch (const std::exception& error) {
    platform::Console::print(std::string("the bank's prompt failed: ") + error.what());
  }
  state = bank->state_.lock();
  if (!state) co_return;
  // Focus is restored whether the prompt answered or failed; without an answer nothing else
  // happens.
  state->setState([&] { state->setFocusSuspended(false); });
  if (!typed) co_return;
  // Text that is not a whole number, such as "12.5" or an empty answer, is dropped without a
  // reply.
  const std::optional<int64_t> amount = parseAmount(*typed);
  if (!amount) co_return;
  const auto n = static_cast<double>(*amount);
  // The limit is read again: the money may have moved while the prompt was open.
  if (n > (direction->deposit ? state->gold : state->bank)) {
    // The reply echoes the text as typed, so "+20" is shown as "$+20".
    town::say(bank->manager, {"$" + *typed + direction->tooMuch}, {});
    co_return;
  }
  // Zero and negative amounts pass the limit check and end here without a reply.
  if (n <= 0) co_return;
  state->giveAnimation(bank->manager);
  // One sign serves both ways: with 50 gold and 10 banked, depositing 20 gives 30 and 30, while
  // withdrawing 5 gives 55 and 5.
  state->setState([&] {
    const double sign = direction->deposit ? 1 : -1;
    state->setGold(state->gold - sign * n);
    state->setBank(state->bank + sign * n);
  });
  town::say(bank->manager, {"$" + *typed + direction->done}, {});
}

void Bank::greeting(bool entering) {
  // Only stepping into the manager's box greets; leaving it is ignored.
  if (!entering || !manager) return;
  const auto& speeches = greetings();
  const auto pick = static_cast<size_t>(terravox::Math::randInt(static_cast<int64_t>(speeches.size())));
  town::say(manager, speeches[pick], {.minwait = 5, .randwait = 0, .delay = 10.0});
}

// Accepts "42", "+42" and "-42"; rejects "+-42", " 42" and "42 ", since `from_chars` skips no
// whitespace and the whole text must be read; a value beyond 64 bits fails as out of range.
std::optional<int64_t> Bank::parseAmount(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars reads a minus sign but no plus sign; either is one optional sign before the digits.
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return std::nullopt;
  }
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

const std::vector<std::vector<std::string>>& Bank::greetings() {
  // Built once on the first call and shared by every bank.
  static const std::vector<std::vector<std::string>> speeches{
      {"How can I help you?"},
      {"Im not as boring as people think", "I can be the life of the party", "I put a lamp shade on my head",
       "everyone laughs"},
      {"This bank is impregnable", "Nobody can get past these bars", "I have my wits about me"},
  };
  return speeches;
}

}  // namespace kelvara3d
