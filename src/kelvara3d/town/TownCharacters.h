#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioPlayer.h"
#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The small scripts of the town centre: the newspaper and the mails that set the player the task of finding the
// spies, the town dog, a playing child who leaves a lolly when struck down, the prison guard who kills whoever
// strikes him, and a chained prisoner's chatter. The placement of each district registers its objects here
// (`watch...`) once.
//
// One per world start, kept in the world's script state ("towncharacters"); it holds the child's audio player
// between plays (a pooled player reserved for the child) and the characters it acts on. Handlers hold it and the
// page weakly and their listeners go with the world's `close`. UI thread only; a handler prints what throws inside
// it instead of passing it on.
class TownCharacters : public platform::DynamicObject, public std::enable_shared_from_this<TownCharacters> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // Where the child's lolly lies.
  static constexpr double lollyX = 365.43;
  static constexpr double lollyY = 232.03;

  // The scripts of this world start, made on first use.
  static std::shared_ptr<TownCharacters> of(StateKelvara3D& state, World& world);

  TownCharacters(const std::shared_ptr<StateKelvara3D>& state, const std::shared_ptr<World>& world);

  // The readable texts, one panel line each.
  static const std::vector<std::string>& newspaperLines();
  static const std::vector<std::string>& firstMailLines();
  static const std::vector<std::string>& secondMailLines();

  // A tap on `object` shows its lines; with a postie, he or she hands the mail over first.
  void watchReading(const Pointer& object, std::vector<std::string> lines, const Pointer& postie = nullptr);
  void watchDog(const Pointer& dog);
  void watchChild(const Pointer& child);
  void watchPrisonGuard(const Pointer& guard);
  void watchPrisoner(const Pointer& prisoner);

  // The reading itself: highlight, hand-over, and the panel at a third of the view's width, 40 from the top.
  static void read(StateKelvara3D& state, const Pointer& object, const std::vector<std::string>& lines,
                   const Pointer& postie);

  // Handlers, by trigger.
  void dogTrigger(bool entering);
  void childTrigger(bool entering);
  // One turn of the child's play (its 15 s timer).
  void childPlay();
  void childStruck();
  void prisonGuardStruck(const platform::Value& action);
  void prisonerTrigger(bool entering);

  // The child's audio player while the player is near (null before the first approach).
  const std::shared_ptr<platform::AudioPlayer>& childPlayer() const { return childPlayer_; }
  const Pointer& lolly() const { return lolly_; }

 private:
  void guarded(const std::string& name, const std::function<void(StateKelvara3D&)>& work);
  void onDistance(const Pointer& object, std::function<void(TownCharacters&, bool)> handler);

  std::weak_ptr<StateKelvara3D> state_;
  std::weak_ptr<World> world_;
  Pointer dog_;
  Pointer child_;
  Pointer prisoner_;
  Pointer lolly_;
  std::shared_ptr<platform::AudioPlayer> childPlayer_;
};

}  // namespace kelvara3d
