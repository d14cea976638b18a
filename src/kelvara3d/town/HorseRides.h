#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/Object3D.h"

namespace platform {
class AudioPlayer;
}

namespace kelvara3d {

class StateKelvara3D;
class World;

// The beach stable's scripts round the hired horse: the guide Amon greets a newcomer, hints over the saddle teach
// the blue outline and the pop-up menu, and the hired horse (`horse2`) carries the player between three stops (the
// beach stable, the town and the acropolis) along way-point routes that meet at one hub. During a ride the player
// is a passenger: he cannot walk, and the camera rides on the horse.
//
// `BeachStable` makes one per world and, as it places the objects, registers the listeners through the world (so the
// world's close removes them); the world keeps it in `World::scripts`. The listeners and timers hold it, and the page,
// weakly. The greeting's sound and lines are timers of Amon, the hints a timer of the saddle; the ride's later steps
// are plain delays, which the page's close cancels. UI thread only; throws nothing but std::logic_error from a
// `listen...` call whose objects are missing and std::invalid_argument from `ridePath` for an unknown stop.
class HorseRides : public platform::DynamicObject, public std::enable_shared_from_this<HorseRides> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;
  using Point = std::pair<double, double>;

  // One stop of the hired horse: its name (what `hiredHorseStop` holds), the menu's ride command and label, and
  // its route from the stop (first point) to the hub (last point).
  struct Stop {
    std::string name;
    std::string command;
    std::string label;
    std::vector<Point> route;
  };
  // The stops in the menu's order: "marenta", "acropolis", "beach".
  static const std::vector<Stop>& stops();
  // Where every route ends.
  static constexpr Point rideHub{385.54, 279.69};
  // The ride's way-points from one stop to another: the departure's route to the hub, then the destination's back
  // from the hub, so the hub comes twice in a row. Throws std::invalid_argument for an unknown stop.
  static std::vector<Point> ridePath(const std::string& from, const std::string& to);

  // The guide's lines when greeting, and the joke's lines after the sound.
  static const std::vector<std::string>& greetingLines();
  static const std::vector<std::string>& jokeLines();
  static const std::vector<std::string>& hintLines();

  HorseRides(std::weak_ptr<StateKelvara3D> state, Pointer stableRoom);

  // The greeting on Amon's distance trigger.
  void listenGreeting(World& world);
  // The hints on the hired horse's distance trigger.
  void listenHints(World& world);
  // The menu and the ride on the saddle's touch trigger.
  void listenSaddle(World& world);

  // Entering or leaving Amon's box.
  void greet(bool entering);
  // Entering or leaving the hired horse's box.
  void hint(bool entering);
  // A tap on the saddle (the action is the pointer event).
  void openMenu(const platform::Value& action);
  // A command of the saddle's menu.
  void ride(const std::string& command);

  // Where the hired horse stands: "beach" on every start, then the destination of the last ride.
  std::string hiredHorseStop = "beach";
  // From the moment a ride takes the player until 1 s after its arrival; ride commands meanwhile do nothing.
  bool rideUnderWay() const { return rideUnderWay_; }
  // The hoof beats of the ride under way (null between rides).
  const std::shared_ptr<platform::AudioPlayer>& clop() const { return clop_; }
  // The hint group over the saddle, null when none shows.
  Pointer hintShown() const;
  // The stable room and the saddle the scripts act on; the saddle is set when it is placed on the hired horse.
  const Pointer stableRoom;
  Pointer saddle;

 private:
  void hintTick();
  // Takes the hint group off the saddle and releases its pictures.
  void removeHint();
  void arrive(Point stop);

  std::weak_ptr<StateKelvara3D> state_;
  bool rideUnderWay_ = false;
  int hintCount_ = 0;
  // Rises when a ride removes the hints, so a hint picture still being drawn is dropped.
  uint64_t hintGeneration_ = 0;
  std::shared_ptr<platform::AudioPlayer> clop_;
};

}  // namespace kelvara3d
