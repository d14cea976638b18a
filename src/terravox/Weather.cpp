#include "terravox/Weather.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "platform/Console.h"
#include "platform/Value.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/You.h"
#include "terravox/engine/cameras/Camera.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Euler.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/scenes/Fog.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox {

namespace {

// A blend reaches its target this long after it started.
constexpr double kBlendMilliseconds = 30000;
constexpr int kRainLines = 40;
constexpr double kSecondsPerGameDay = 86400;
// The fog's far distance at level 0: fog stays on (the heartbeat and the background share it) but no fragment
// is ever that far away.
constexpr double kClearFogFar = 1e9;

// The level to take for `value`: none when it is not a finite number, clamped into 0..1 when it lies outside (a
// saved level of 1e308 is full weather, not a fog far behind the camera); either is reported with one line.
std::optional<double> usableLevel(const char* where, double value) {
  if (!std::isfinite(value)) {
    platform::Console::print(std::string("Weather.") + where +
                             ": the level is not a finite number: " + platform::formatDouble(value));
    return std::nullopt;
  }
  if (value >= 0 && value <= 1) return value;
  const double clamped = std::clamp(value, 0.0, 1.0);
  platform::Console::print(std::string("Weather.") + where + ": the level " + platform::formatDouble(value) +
                           " lies outside 0 to 1; taken as " + platform::formatDouble(clamped));
  return clamped;
}

// Where a blend that started at `tick` from `start` towards `target` stands now.
double blended(double target, double start, int64_t tick) {
  const double f = static_cast<double>(System::currentMilliseconds() - tick) / kBlendMilliseconds;
  if (f >= 1) return target;
  return target * f + start * (1 - f);
}

// Whether a switch of `rate` per game day fires in a frame of `delta` real seconds.
bool switches(double rate, double delta) {
  if (rate <= 0) return false;
  return Math::random() < rate * Time::realSecondsToGameSeconds(delta) / kSecondsPerGameDay;
}

std::string stateText(platform::AudioPlayer::State state) {
  switch (state) {
    case platform::AudioPlayer::State::Playing:
      return "playing";
    case platform::AudioPlayer::State::Paused:
      return "paused";
    case platform::AudioPlayer::State::Stopped:
      return "stopped";
    case platform::AudioPlayer::State::Completed:
      return "completed";
  }
  return "unknown";
}

// A looping player of an asset, started at `seekMilliseconds` when it first plays; null (after one printed line)
// when the asset cannot be loaded.
Weather::Player loopPlayer(const std::string& path, int64_t seekMilliseconds) {
  Weather::Player player = platform::AudioPlayer::create();
  try {
    player->setSourceAsset(path);
  } catch (const std::exception& error) {
    platform::Console::print("Weather: cannot load " + path + ": " + error.what());
    return nullptr;
  }
  player->setReleaseMode(platform::AudioPlayer::ReleaseMode::Loop);
  if (seekMilliseconds > 0) player->seek(seekMilliseconds);
  return player;
}

// Stands the streak just ahead of the player at ground level, turned to the camera's heading and shifted sideways
// at random, so the rain falls around the view without filling it. The heading is the camera's turn about the
// vertical axis taken first (order "YXZ"): its rotation's own y angle (order "XYZ") is that only while the view is
// level, and would swing the streaks aside whenever the player looks up or down.
void placeAtCamera(engine::Line& line) {
  if (!Camera::isInitialised()) return;
  const engine::Camera& camera = *Camera::camera();
  line.position = camera.position;
  line.position.y -= Camera::cameraoffset;
  engine::Euler heading(0, 0, 0, "YXZ");
  heading.setFromQuaternion(camera.quaternion);
  line.rotation.setY(heading.y());
  line.translateOnAxis(engine::Vector3(0, 0, -1), 0.5);
  line.translateOnAxis(engine::Vector3(1, 0, 0), 1.3 * (Math::random() - 0.5));
}

// A loop player and its mark: whether the mute holds it back.
struct Loop {
  Weather::Player* player;
  bool* paused;
};

std::array<Loop, 2> windLoops() {
  return {{{&Weather::windsound1, &Weather::windsound1paused}, {&Weather::windsound2, &Weather::windsound2paused}}};
}
std::array<Loop, 2> rainLoops() {
  return {{{&Weather::rainsound1, &Weather::rainsound1paused}, {&Weather::rainsound2, &Weather::rainsound2paused}}};
}

// Sound is off while the weather is muted or sound effects are (the saved choice at start, before any mute): a loop
// that should start then is only marked, so that the unmute starts it. Returns whether it started.
bool startLoop(const Loop& loop) {
  if (Weather::muted || Sound::mute) {
    *loop.paused = true;
    return false;
  }
  (*loop.player)->resume();
  return true;
}

// Coming outdoors: the pair plays again at `level`, rising from silence over a second.
void fadePairIn(const std::array<Loop, 2>& pair, double level) {
  for (const Loop& loop : pair) {
    if (!*loop.player) continue;
    startLoop(loop);
    (*loop.player)->setVolume(level);
    Sound::fadeIn(*loop.player, 1);
  }
}

// Going indoors: the pair falls silent over a second, and a mute in force does not bring it back.
void fadePairOut(const std::array<Loop, 2>& pair) {
  for (const Loop& loop : pair) {
    *loop.paused = false;
    if (*loop.player) Sound::fadeOut(*loop.player, 1);
  }
}

// The pair follows `level`: started while it is above 0, stopped at 0; `names` label the rain players' lines.
void loopSound(const std::array<Loop, 2>& pair, double level, const std::array<const char*, 2>& names) {
  if (!*pair[0].player) return;
  for (const Loop& loop : pair) {
    if (*loop.player) (*loop.player)->setVolume(level);
  }
  for (size_t i = 0; i < pair.size(); ++i) {
    const Weather::Player& player = *pair[i].player;
    if (!player) continue;
    if (level > 0 && !Sound::isPlaying(player)) {
      if (startLoop(pair[i]) && names[i]) {
        platform::Console::print(std::string(names[i]) + " resume " + stateText(player->state()));
      }
    } else if (level == 0) {
      *pair[i].paused = false;
      if (!Sound::isPlaying(player)) continue;
      player->stop();
      if (names[i]) platform::Console::print(std::string(names[i]) + " stop");
    }
  }
}

}  // namespace

platform::Future<void> Weather::init(std::shared_ptr<engine::Object3D> cloudMesh) {
  cloudmesh = std::move(cloudMesh);
  if (cloudmesh) cloudmesh->visible = false;
  windsound1paused = windsound2paused = rainsound1paused = rainsound2paused = false;

  windsound1 = loopPlayer("sounds/wind.mp3", 0);
  windsound2 = windsound1 ? loopPlayer("sounds/wind.mp3", 10000) : nullptr;
  rainsound1 = loopPlayer("sounds/rain.mp3", 0);
  rainsound2 = rainsound1 ? loopPlayer("sounds/rain.mp3", 5000) : nullptr;

  const std::array<engine::Vector3, 2> ends{engine::Vector3(0, -1, 0), engine::Vector3(0, 1, 0)};
  auto geometry = std::make_shared<engine::BufferGeometry>();
  geometry->setFromPoints(ends);
  const std::shared_ptr<engine::Scene>& scene = Space::scene();
  rainlines.clear();
  for (int i = 0; i < kRainLines; ++i) {
    auto material = std::make_shared<engine::LineBasicMaterial>();
    material->setValues(platform::ValueMap{{"color", 0x333333}});
    material->transparent = true;
    material->opacity = 0.13;
    auto line = std::make_shared<engine::Line>(geometry, material);
    line->visible = false;
    placeAtCamera(*line);
    if (scene) scene->add(line);
    rainlines.push_back(std::move(line));
  }

  if (scene && !scene->fog) scene->fog = std::make_shared<engine::Fog>(0xCCCCCC, 0, 0.1);
  co_return;
}

void Weather::setRain(double given) {
  const std::optional<double> level = usableLevel("setRain", given);
  if (!level) return;
  const double value = *level;
  if (rain == -1) {
    rain = newrain = value;
    rainSound(value);
    rainVisible(value);
    return;
  }
  oldrain = rain;
  newrain = value;
  newraintick = System::currentMilliseconds();
}

void Weather::setWind(double given) {
  const std::optional<double> level = usableLevel("setWind", given);
  if (!level) return;
  const double value = *level;
  if (wind == -1) {
    wind = newwind = value;
    windSound(value);
    oldwind = 0;
    return;
  }
  oldwind = wind;
  newwind = value;
  newwindtick = System::currentMilliseconds();
}

void Weather::setCloud(double given) {
  const std::optional<double> level = usableLevel("setCloud", given);
  if (!level) return;
  const double value = *level;
  if (cloud == -1) {
    cloud = newcloud = value;
    cloudChange(value);
    return;
  }
  oldcloud = cloud;
  newcloud = value;
  newcloudtick = System::currentMilliseconds();
}

void Weather::setFog(double given) {
  const std::optional<double> level = usableLevel("setFog", given);
  if (!level) return;
  const double value = *level;
  if (fog == -1) {
    fog = newfog = value;
    changeFog(value);
    return;
  }
  oldfog = fog;
  newfog = value;
  newfogtick = System::currentMilliseconds();
}

void Weather::setRandomWeather() {
  rainonrate = 0.1;
  rainoffrate = 1.0;
  fogonrate = 0.1;
  fogoffrate = 6.0;
  windonrate = 0.1;
  windoffrate = 1.0;
  cloudonrate = 0.1;
  cloudoffrate = 1.0;
}

void Weather::update(double delta) {
  if (!std::isfinite(delta)) {
    platform::Console::print("Weather.update: the frame time is not a finite number: " + platform::formatDouble(delta));
    return;
  }
  const bool indoors = You::indoors();

  if (rain <= 0 && switches(rainonrate, delta)) {
    const double rainTarget = Math::random();
    const double cloudTarget = Math::random();
    setRain(rainTarget);
    setCloud(cloudTarget);
    platform::Console::print("rain set " + platform::formatDouble(rainTarget));
  }
  if (rain > 0 && switches(rainoffrate, delta)) {
    setRain(0);
    platform::Console::print("rain off");
  }
  if (wind <= 0 && switches(windonrate, delta)) {
    const double windTarget = Math::random();
    setWind(windTarget);
    if (Math::random() < 0.5) setCloud(Math::random());
    platform::Console::print("wind set " + platform::formatDouble(windTarget));
  }
  if (wind > 0 && switches(windoffrate, delta)) {
    setWind(0);
    platform::Console::print("wind off");
  }
  if (cloud <= 0 && switches(cloudonrate, delta)) {
    const double cloudTarget = Math::random();
    setCloud(cloudTarget);
    platform::Console::print("cloud set " + platform::formatDouble(cloudTarget));
  }
  if (cloud > 0 && switches(cloudoffrate, delta)) {
    setCloud(0);
    platform::Console::print("cloud off");
  }
  if (fog <= 0 && cloud <= 0 && switches(fogonrate, delta)) {
    const double fogTarget = Math::random();
    setFog(fogTarget);
    platform::Console::print("fog set " + platform::formatDouble(fogTarget));
  }
  if (fog > 0 && switches(fogoffrate, delta)) {
    setFog(0);
    platform::Console::print("fog off");
  }

  if (cloudmesh) {
    if (newcloud != cloud) cloudChange(blended(newcloud, oldcloud, newcloudtick));

    if (!indoors) {
      if (wasindoors && wind > 0) fadePairIn(windLoops(), wind);
      if (newwind != wind) {
        wind = blended(newwind, oldwind, newwindtick);
        windSound(wind);
      }
    } else if (!wasindoors) {
      fadePairOut(windLoops());
    }

    if (wind > 0) {
      if (const auto& material = cloudmesh->material.single(); material && material->map) {
        material->map->offset.y -= wind * delta * 0.1;
      }
    }

    if (!indoors) {
      if (wasindoors && rain > 0) {
        platform::Console::print("from indoors to outdoors " + platform::formatDouble(rain));
        fadePairIn(rainLoops(), rain);
        rainVisible(rain);
      }
      if (newrain != rain) {
        rain = blended(newrain, oldrain, newraintick);
        rainSound(rain);
        rainVisible(rain);
      }
      if (rain > 0) {
        for (const auto& line : rainlines) placeAtCamera(*line);
      }
    } else if (!wasindoors) {
      fadePairOut(rainLoops());
      rainVisible(0);
    }

    // Unless fog is wanted indoors too, its blend stands still inside; the blend keeps its start, so the fog
    // catches up at once on coming out.
    if ((fogindoors || !You::indoors()) && newfog != fog) {
      fog = blended(newfog, oldfog, newfogtick);
      changeFog(fog);
    }
  }

  wasindoors = indoors;
}

void Weather::changeFog(double given) {
  const std::optional<double> level = usableLevel("changeFog", given);
  if (!level) return;
  const double x = *level;
  const std::shared_ptr<engine::Scene>& scene = Space::scene();
  const std::shared_ptr<engine::Fog> sceneFog = scene ? scene->fog : nullptr;
  if (x == 0) {
    if (sceneFog) {
      sceneFog->near = 0.1;
      sceneFog->far = kClearFogFar;
    }
    setSkyOpacity(1);
    return;
  }
  if (cloud > 0) {
    cloudChange(0);
    newcloud = 0;
  }

  double near = 0;
  double far = 0;
  if (x < 0.05) {
    const double c = x / 0.05;
    near = 8 + (4 - 8) * c;
    far = 240 + (120 - 240) * c;
  } else if (x < 0.1) {
    const double c = (x - 0.05) / 0.05;
    near = 4 + (2 - 4) * c;
    far = 120 + (60 - 120) * c;
  } else if (x < 0.5) {
    const double c = (x - 0.1) / 0.4;
    near = 2 + (0.1 - 2) * c;
    far = 60 + (4 - 60) * c;
  } else {
    const double c = (x - 0.5) / 0.5;
    near = 0.1;
    far = 4 + (0.8 - 4) * c;
  }
  if (sceneFog) {
    sceneFog->near = near;
    sceneFog->far = far;
  }

  if (scene && sceneFog) scene->background = sceneFog->color;
  setSkyOpacity(x > 0.1 ? 0 : 1 - x / 0.1);

  if (sceneFog) {
    const double grey = 0.8 * Time::getSunBrightness(Time::hour);
    sceneFog->color->r = grey;
    sceneFog->color->g = grey;
    sceneFog->color->b = grey;
  }
}

void Weather::setSkyOpacity(double value) {
  const std::shared_ptr<engine::Material>& sky = Time::sky;
  if (!sky) return;
  sky->transparent = value < 1;
  if (const auto entry = sky->uniforms->get("opacity")) {
    entry->setValue(value);
  } else {
    sky->uniforms->setNewEntry("opacity", value);
  }
}

void Weather::rainSound(double level) {
  loopSound(rainLoops(), level, {"rain sound", "rain sound2"});
}

void Weather::windSound(double level) {
  loopSound(windLoops(), level, {nullptr, nullptr});
}

void Weather::rainVisible(double level) {
  for (const auto& line : rainlines) line->visible = Math::random() < level;
}

void Weather::cloudChange(double level) {
  cloud = level;
  if (!cloudmesh) return;
  if (level == 0) {
    cloudmesh->visible = false;
    platform::Console::print("off cloud");
    return;
  }
  cloudmesh->visible = true;
  if (const auto& material = cloudmesh->material.single()) material->opacity = level;
}

void Weather::mute(bool flag) {
  struct Mark {
    Player* player;
    bool* paused;
    const char* pauseLine;
    const char* resumeLine;
  };
  const std::array<Mark, 4> marks{{{&windsound1, &windsound1paused, nullptr, nullptr},
                                   {&windsound2, &windsound2paused, nullptr, nullptr},
                                   {&rainsound1, &rainsound1paused, "pause rain sound", "rain resume"},
                                   {&rainsound2, &rainsound2paused, "pause rain2 sound", "rain2 resume"}}};
  platform::Console::print(flag ? "weather mute" : "weather unmute");
  muted = flag;
  for (const Mark& mark : marks) {
    if (!*mark.player) continue;
    if (flag) {
      if (!Sound::isPlaying(*mark.player)) continue;
      (*mark.player)->pause();
      *mark.paused = true;
      if (mark.pauseLine) platform::Console::print(mark.pauseLine);
    } else if (*mark.paused) {
      (*mark.player)->resume();
      *mark.paused = false;
      if (mark.resumeLine) platform::Console::print(mark.resumeLine);
    }
  }
}

void Weather::reset() {
  rain = wind = cloud = fog = -1;
  newrain = newwind = newcloud = newfog = 0;
  oldrain = oldwind = oldcloud = oldfog = 0;
  newraintick = newwindtick = newcloudtick = newfogtick = -1;
  rainonrate = rainoffrate = windonrate = windoffrate = 0;
  cloudonrate = cloudoffrate = fogonrate = fogoffrate = 0;
  cloudmesh.reset();
  windsound1.reset();
  windsound2.reset();
  rainsound1.reset();
  rainsound2.reset();
  for (const auto& line : rainlines) {
    if (line->parent()) line->parent()->remove(line);
  }
  rainlines.clear();
  fogindoors = false;
  wasindoors = false;
  windsound1paused = windsound2paused = rainsound1paused = rainsound2paused = false;
  muted = false;
}

}  // namespace terravox
