#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox {

// The player, who is the game camera: world position and the direction of the last move, whether the player counts
// as indoors, the flags that block walking and looking around, the walking speed, and the chat lines and command
// flags of the online mode. The frame loop calls `update` on frames in which the camera moved; the joystick reads
// the speed and flags; rooms set `room`; the weather and the scripts ask `indoors`.
//
// All static. What reads the camera throws std::logic_error before `Camera.init`. UI thread only.
class You {
 public:
  // Records a step when the world x or y changed since the last recorded one.
  static void update();
  static engine::Vector3 getWorldPos();
  // Compass heading of the last recorded step; 0 until two positions are recorded.
  static double getMoveDir();
  static bool indoors();
  // Clears the flag now, or after `delay` whole seconds on a plain delay that nothing else cancels.
  static void setImmobile(std::optional<int64_t> delay = std::nullopt);
  static void setImmobileTurn(std::optional<int64_t> delay = std::nullopt);
  // Back to the starting state (the page's close).
  static void reset();

  static inline std::vector<std::string> msg;
  static inline std::map<std::string, bool> actions;
  static inline std::shared_ptr<engine::Object3D> room;
  static inline double speed = 0;
  static inline double speedfactor = 1;
  static inline bool immobile = false;
  static inline bool immobileturn = false;
  static inline std::optional<engine::Vector3> currentpos;
  static inline std::optional<engine::Vector3> previouspos;
};

}  // namespace terravox
