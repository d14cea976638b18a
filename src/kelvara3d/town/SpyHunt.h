#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Future.h"
#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

class StateKelvara3D;
class World;

// The main quest: Simon, a journalist of the newsroom, passes the town's secrets to a bandit outside the walls. He
// sits at his desk until the player has met him there, then waits at the beach by the battery and finally stands
// with the bandit at the hideout, where the two can be caught together; when both are dead the page's ending runs.
// The story's stage lives in three saved flags (`journalist2newsroomseen`, `journalist2beachseen` and the newsroom
// stage's `journalist2inwait`).
//
// One hunt per world start: the newsroom's placement makes it (`of`) and runs Simon's set-up, the hideout's
// placement later adds the bandit. The world keeps it in its script state ("spyhunt"); every handler and delay it
// registers holds it weakly, and the listeners go with the world's `close`. The two waits and the retry for the
// bandit are the page's plain delays, re-armed at each tick, so `close` ends them. UI thread only; the handlers
// print what throws inside them instead of passing it on.
class SpyHunt : public platform::DynamicObject, public std::enable_shared_from_this<SpyHunt> {
 public:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;

  // Simon's desk seat and heading there.
  static constexpr double seatX = 378.16;
  static constexpr double seatY = 281.39;
  static constexpr double seatZ = -0.022;
  // Where he waits at the beach.
  static constexpr double beachX = 468.37;
  static constexpr double beachY = 349.54;
  // The hideout's room point, where the bandit stands at first.
  static constexpr double hideoutX = 304.564;
  static constexpr double hideoutY = 429.025;
  // Seconds between the checks of the two waits.
  static constexpr int64_t waitMilliseconds = 60000;

  // The hunt of this world start, made on first use.
  static std::shared_ptr<SpyHunt> of(StateKelvara3D& state, World& world);

  SpyHunt(const std::shared_ptr<StateKelvara3D>& state, const std::shared_ptr<World>& world);

  // Simon's set-up, inside the newsroom's placement right after the desk journalist: his actor from the praying
  // citizen's template, board and hat, his place by the saved flags, registration, quill, trigger handlers.
  // Throws std::runtime_error when a template of an earlier district is missing.
  static platform::Future<void> setUpSimon(std::shared_ptr<SpyHunt> self, Pointer deskJournalist, Pointer quill);
  // The bandit's hideout: room, bandit, rocks and his handlers. Throws std::runtime_error when the beggar's
  // template is missing.
  static platform::Future<void> placeHideout(std::shared_ptr<SpyHunt> self);

  // The handlers of the newsroom's own objects (their placement calls these once).
  void watchNewsroom(const Pointer& room, const Pointer& messagePlane);
  void watchDeskJournalist(const Pointer& deskJournalist);
  void watchBackRoom(const Pointer& backRoom);

  // Simon's moves between the stages.
  void journalist2atbeach();
  void journalist2tobandit();
  void journalist2Sit();
  // The newsroom wait: a check 60 s on, again and again until the player has stepped more than 2 away.
  void goBeachLoop();
  // The bandit flees to the spot farthest from the player.
  void runaway();

  // Handlers, by trigger.
  void simonTrigger(bool entering);
  void simonStruck();
  void newsroomTrigger(bool entering);
  void deskJournalistTrigger(bool entering);
  void backRoomTrigger(bool entering);
  void banditTrigger(bool entering);
  void banditStruck();

  // The bandit's three hiding spots, world (x, y), in the order he prefers them on a tie.
  static const std::vector<std::pair<double, double>>& banditSpots();
  // Whether the bandit has spoken since the world start.
  bool banditSpoken() const { return banditSpoken_; }

 private:
  // A beach-wait check 60 s on; re-arms itself while the player stays within 10.
  void armBeachWait();
  // Adds `handler` to the object's distance trigger for the world's life.
  void onDistance(const Pointer& object, std::function<void(SpyHunt&, bool)> handler);
  // Adds `handler` for `type` on the object's custom trigger for the world's life.
  void onCustom(const Pointer& object, const std::string& type, std::function<void(SpyHunt&)> handler);
  // Runs `work` with the hunt's page, printing what it throws; nothing once the page or world is gone.
  void guarded(const std::string& name, const std::function<void(StateKelvara3D&)>& work);
  // Stops everything Simon does where he is, before he moves to his next place.
  void leavePlace(terravox::engine::Object3D& simon);
  // Simon's random stroll round where he stands.
  void strollSimon();

  std::weak_ptr<StateKelvara3D> state_;
  std::weak_ptr<World> world_;
  Pointer deskJournalist_;
  Pointer messagePlane_;
  bool banditSpoken_ = false;
  int64_t lastNewsroomEntry_ = 0;
};

}  // namespace kelvara3d
