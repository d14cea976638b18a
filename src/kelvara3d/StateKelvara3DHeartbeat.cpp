// The page's one-second pulse: the sea tint, the saved place, heading, hour and weather, deaths from falls off the
// high rock, the slow-down near the edges of the map, the hoof beats' volume and the frame rate.
#include <memory>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "terravox/Camera.h"
#include "terravox/Persistence.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/engine/scenes/Fog.h"

namespace kelvara3d {

using platform::Console;
using terravox::Persistence;

double StateKelvara3D::edgeSpeedFactor(double x, double y) {
  if (x < 5) return 0.5 * (1 - (5 - x) / 5);
  if (x > 693) return 0.5 * (698 - x) / 5;
  if (y < 5) return 0.5 * (1 - (5 - y) / 5);
  if (y > 645) return 0.5 * (650 - y) / 5;
  return 0.5;
}

void StateKelvara3D::dieFromFall() {
  Console::print("fell to death");
  setHealth(0);
  youDie();
  endo(fallEndoSeconds);
  toast("You fall to your death");
}

platform::Future<void> StateKelvara3D::heartbeat() {
  if (terravox::System::appstate != platform::AppLifecycleState::resumed) co_return;
  if (!scene || !camera) co_return;

  if (underSea()) {
    if (scene->fog) {
      scene->fog->near = 0.1;
      scene->fog->far = 8.0;
      if (scene->fog->color) scene->fog->color->copy(underwaterColor);
    }
    terravox::Weather::setSkyOpacity(0);
    scene->background = std::make_shared<terravox::engine::Color>(underwaterColor);
  } else {
    terravox::Weather::changeFog(terravox::Weather::fog);
  }

  const auto p = terravox::You::getWorldPos();
  const double height = p.z;
  if (p.x != lastX || p.y != lastY) {
    moved = true;
    Persistence::set("posx", p.x);
    Persistence::set("posy", p.y);
    // Only two beats that both moved are compared, and the first move has nothing to compare with.
    if (isAcropolis() && lastHeight != -99999.0) {
      const double drop = height - lastHeight;
      if (drop < -2.5 && health > 0) dieFromFall();
    }
    terravox::You::speedfactor = edgeSpeedFactor(p.x, p.y);
    lastX = p.x;
    lastY = p.y;
    lastHeight = height;
  } else {
    moved = false;
  }

  if (riding && horseridingclop) horseridingclop->setVolume(moved ? 0.5 : 0.01);

  Persistence::set("turn", terravox::Camera::turn);
  Persistence::set("time", terravox::Time::hour);
  Persistence::set("rain", terravox::Weather::rain);
  Persistence::set("wind", terravox::Weather::wind);
  Persistence::set("cloud", terravox::Weather::cloud);
  Persistence::set("fog", terravox::Weather::fog);

  fps = frameCount;
  frameCount = 0;
  beatCount += 1;
  if (beatCount % 10 == 0) frameCount10 = 0;
}

}  // namespace kelvara3d
