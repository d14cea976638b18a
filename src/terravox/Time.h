#pragma once

#include <memory>

namespace terravox::engine {
class Light;
class Material;
class Object3D;
}  // namespace terravox::engine

namespace terravox {

// The game's hour of day and what follows from it: the grey of the ambient light, the place of the sun body and
// the sun direction of the sky shader. The world assembly sets the first hour and the length of a day and hands
// over the sun sphere, the sky material and the ambient light with `init`; the frame loop calls `update` every
// frame; the weather, the night flicker of lights and the ambience ask for the sun's brightness; the heartbeat
// saves `hour`. `Time` holds the three objects it is given (shared) and changes them in place, except the ambient
// colour, which it replaces by a new colour object. All static; UI thread only; throws nothing.
class Time {
 public:
  // Keeps the sun mesh, the sky material (whose "sunPosition" uniform follows the sun) and the ambient light.
  static void init(std::shared_ptr<engine::Object3D> sun, std::shared_ptr<engine::Material> sky,
                   std::shared_ptr<engine::Light> ambientLight);
  // Takes any finite hour modulo 24 into [0, 24); with a sun mesh also greys the ambient light, places the sun and
  // points the sky at it. An hour that is not finite prints one line and changes nothing.
  static void setTime(double value);
  // Moves the hour on by a frame of `delta` real seconds; nothing while `realhoursperday` is 0 or less.
  static void update(double delta);
  // 0 before 5 and from 21.5 on, rising to 1 by 10.5, 1 until 18.5, falling to 0 by 21.5.
  static double getSunBrightness(double hour);
  // The game seconds that pass in `seconds` real seconds; none while the clock is stopped.
  static double realSecondsToGameSeconds(double seconds);
  static void reset();

  // The game hour, 0 to 24.
  static inline double hour = 12;
  // How many real hours one game day lasts; 0 or less stops the clock.
  static inline double realhoursperday = 1.0;
  // Null until `init`.
  static inline std::shared_ptr<engine::Object3D> sun;
  static inline std::shared_ptr<engine::Material> sky;
  static inline std::shared_ptr<engine::Light> ambient;
};

}  // namespace terravox
