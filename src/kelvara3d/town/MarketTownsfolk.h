#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {
class Timer;
}

namespace kelvara3d {

struct MarketQuarter;
class StateKelvara3D;
class World;

// The market quarter's townsfolk reacting to the player: a beggar who follows and hits him, the dealer's call,
// the bottle-shop owner's tasting, the brewer's talk, chatter on entering, the rat's scurry, the exercise yard's
// sound, the knight at the table who gets up and sits down again, the old lady's talk and her apple pie, Leanne's
// talk, and Jeremy's home, where stealing the bread or walking onto the bed gets the player thrown out
// (`jeremyKickout`) and a second theft gets him attacked.
//
// `attach` registers every listener on the triggers the market quarter placed, right after that district; the
// listeners hold this object weakly, and it is kept in the world's script state under `key`. The script state (the
// knight's seated flag, Jeremy's warned flag, the exercise yard's kept sound player) lives in the quarter's
// `MarketQuarter`, which this object shares; none of it is saved. Timers are the characters' own (`addTimer`), so
// clearing a character's timers stops what he was doing. UI thread only; nothing throws out of the handlers.
class MarketTownsfolk : public platform::DynamicObject, public std::enable_shared_from_this<MarketTownsfolk> {
 public:
  static constexpr const char* key = "markettownsfolk";

  MarketTownsfolk(std::weak_ptr<StateKelvara3D> state, std::shared_ptr<MarketQuarter> quarter);

  // Registers the listeners on the quarter's triggers (skipping what the quarter did not place).
  static std::shared_ptr<MarketTownsfolk> attach(StateKelvara3D& state, World& world,
                                                 const std::shared_ptr<MarketQuarter>& quarter);

  // The beggar's box: entering starts the begging and the blows; leaving stops them and he sits down.
  void begging(bool entering);
  // One tick of the beggar's blow timer.
  void blow();
  void dealerCall(bool entering);
  // The bottle shop's room.
  void tasting(bool entering);
  void brewerTalk(bool entering);
  // The chatter of a character of the table below.
  void chatterOnEntering(const std::shared_ptr<terravox::engine::Object3D>& character,
                         const std::vector<std::string>& lines, bool entering);
  void ratScurry(bool entering);
  // The exercise yard's room.
  void exerciseSound(bool entering);
  void knightGreeting(bool entering);
  void oldLadyTalk(bool entering);
  // The apple pie's "triggermenu".
  void pie();
  void leanneTalk(bool entering);
  // Jeremy's room.
  void homeVisit(bool entering);
  // Jeremy throws the player out of his home, saying `lines`.
  void jeremyKickout(std::vector<std::string> lines);
  // The bread's "triggermenu".
  void bread();
  // The bed's box.
  void bed(bool entering);

  const std::shared_ptr<MarketQuarter> quarter;

 private:
  // Jeremy back at his seat, facing 90.
  void seatJeremy();

  std::weak_ptr<StateKelvara3D> state_;
  // The beggar's periodic blow timer while it runs (the beggar's timer list holds it).
  std::weak_ptr<terravox::Timer> blows_;
};

}  // namespace kelvara3d
