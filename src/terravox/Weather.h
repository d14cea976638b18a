#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioPlayer.h"
#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/objects/Line.h"

namespace terravox {

// The weather: four levels, rain, wind, cloud and fog, each 0 to 1 (-1 until first set), shown and heard as a
// cloud layer drifting with the wind, short rain streaks around the player, looping wind and rain sounds that fade
// out indoors, and the scene's fog with the sky fading behind it. Each level switches on or off by chance at a rate
// per game day and glides to every new value over 30 s.
//
// The world assembly calls `init` with the cloud layer and sets the saved levels; the frame loop calls `update`
// every frame; the heartbeat saves the levels and re-applies the fog with `changeFog`; the page's lifecycle calls
// `mute`. Weather holds the cloud mesh, its four players (outside the sound pool) and the streaks (shared; the
// streaks are also children of the scene). It changes the fog and background of `Space.scene`, the sky material
// of `Time` and the cloud mesh in place. Blends run on `System.currentMilliseconds`; switches draw on
// `Math.random`. All static; UI thread only. A level that is not a finite number is refused with one printed line,
// and one outside 0 to 1 is clamped into it with one printed line; nothing else throws: what needs a player, the
// sky, the scene or the cloud layer does nothing without it.
//
// While muted (or while sound effects are), a loop that the weather would start is only marked, and the unmute
// starts it; a loop that the weather fades out or stops meanwhile loses its mark, so the unmute never brings back
// rain that has ended or a loop the player went indoors from.
class Weather {
 public:
  using Player = std::shared_ptr<platform::AudioPlayer>;

  // Keeps and hides the cloud mesh, makes the four loop players, the 40 hidden streaks, and the scene's fog when
  // it has none. An asset that cannot be loaded prints one line and leaves that pair of players out.
  static platform::Future<void> init(std::shared_ptr<engine::Object3D> cloudMesh);

  // Sets a level: at once while it was never set, else as the target of a new 30 s blend from where it stands.
  static void setRain(double value);
  static void setWind(double value);
  static void setCloud(double value);
  static void setFog(double value);
  // The rates of switching on and off per game day.
  static void setRandomWeather();

  static void update(double delta);

  // Applies a fog level to the scene's fog, background and the sky's opacity; any fog clears the clouds.
  static void changeFog(double x);
  static void setSkyOpacity(double value);
  static void rainSound(double level);
  static void windSound(double level);
  // Shows each streak by a fresh random number below `level`.
  static void rainVisible(double level);
  static void cloudChange(double level);
  // Pauses the loops that play (true) and resumes just those and the ones that came due meanwhile (false).
  static void mute(bool flag);

  // Back to the state the application starts with; the streaks are taken out of their parents.
  static void reset();

  static inline double rain = -1;
  static inline double wind = -1;
  static inline double cloud = -1;
  static inline double fog = -1;
  static inline double newrain = 0;
  static inline double newwind = 0;
  static inline double newcloud = 0;
  static inline double newfog = 0;
  static inline double oldrain = 0;
  static inline double oldwind = 0;
  static inline double oldcloud = 0;
  static inline double oldfog = 0;
  static inline int64_t newraintick = -1;
  static inline int64_t newwindtick = -1;
  static inline int64_t newcloudtick = -1;
  static inline int64_t newfogtick = -1;
  static inline double rainonrate = 0;
  static inline double rainoffrate = 0;
  static inline double windonrate = 0;
  static inline double windoffrate = 0;
  static inline double cloudonrate = 0;
  static inline double cloudoffrate = 0;
  static inline double fogonrate = 0;
  static inline double fogoffrate = 0;
  static inline std::shared_ptr<engine::Object3D> cloudmesh;
  static inline Player windsound1;
  static inline Player windsound2;
  static inline Player rainsound1;
  static inline Player rainsound2;
  static inline std::vector<std::shared_ptr<engine::Line>> rainlines;
  static inline bool fogindoors = false;
  // False before the first update, so the first update outdoors leaves the loops the first sets started alone,
  // and a first update indoors fades them out.
  static inline bool wasindoors = false;
  // Whether `mute(true)` holds the loops silent.
  static inline bool muted = false;
  // Which players `mute(true)` paused, or that came due while muted.
  static inline bool windsound1paused = false;
  static inline bool windsound2paused = false;
  static inline bool rainsound1paused = false;
  static inline bool rainsound2paused = false;
};

}  // namespace terravox
