#pragma once

#include <memory>

namespace terravox::engine {
class Light;
class Material;
class Object3D;
}

namespace terravox {

// The time of day as far as the game world needs it: the game hour, the sun's brightness at an hour and the
// ambient light, whose colour the sprites and planes marked "ambient" take. The environment's day cycle sets the
// hour; the world assembly calls `init`. All static; UI thread only; throws nothing.
class Time {
 public:
  // Keeps the ambient light (the sun mesh and sky material belong to the day cycle and are not kept here).
  static void init(const std::shared_ptr<engine::Object3D>& sun, const std::shared_ptr<engine::Material>& sky,
                   std::shared_ptr<engine::Light> ambientLight);
  // 0 before 5 and from 21.5 on, rising to 1 by 10.5, 1 until 18.5, falling to 0 by 21.5.
  static double getSunBrightness(double hour);
  static void reset();

  // The game hour, 0 to 24.
  static inline double hour = 12;
  // Null until `init`.
  static inline std::shared_ptr<engine::Light> ambient;
};

}  // namespace terravox
