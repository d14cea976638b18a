// A short world start-up that the full start-up sequence replaces: the pack's terrain, two lights, the clock, the
// joystick and the view handlers, the player at the default place, then the frame loop and the one-second timer.
#include <memory>
#include <optional>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/You.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/DirectionalLight.h"
#include "terravox/engine/loaders/LoadingManager.h"

namespace kelvara3d {

using platform::Console;
using terravox::engine::AmbientLight;
using terravox::engine::DirectionalLight;

platform::Future<void> StateKelvara3D::initPage() {
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  terravox::Mob::running = true;
  defaultspeed = 8.0 * 1.5;
  terravox::You::speed = defaultspeed;
  terravox::You::speedfactor = 0.5;
  terravox::Space::walloffset = 0.01;
  terravox::BaseObject::touchtime = 0.1;
  co_await loadSavedState();
  if (!weak.lock() || disposed) co_return;

  camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, width / height, 0.04, 4000);
  terravox::Camera::init(camera, width, height);
  clock = std::make_shared<terravox::engine::Clock>([] { return terravox::System::currentMilliseconds(); });

  Console::print("create scene");
  scene = std::make_shared<terravox::engine::Scene>();
  scene->rotation.setOrder("YXZ");
  scene->add(std::make_shared<AmbientLight>(0x666666));
  auto sun = std::make_shared<DirectionalLight>(0xFFFFFF);
  sun->position.set(100, 200, 100);
  scene->add(sun);

  Console::print("load terrain");
  auto manager = std::make_shared<terravox::engine::LoadingManager>();
  terravox::addons::MTLLoader materialLoader(manager);
  materialLoader.setPath("assets/models/kelvara/");
  auto materials = co_await materialLoader.loadAsync("kelvara.mtl");
  co_await materials->preload();
  terravox::addons::OBJLoader terrainLoader;
  terrainLoader.setMaterials(materials);
  auto terrain = co_await terrainLoader.loadAsync("assets/models/kelvara/kelvara.obj");
  auto self = weak.lock();
  if (!self || disposed) co_return;
  scene->add(terrain);
  terravox::Space::init(terrain, scene);

  joystick = std::make_shared<terravox::VirtualJoystick>();
  joystick->joysticksize = 200;
  if (auto* adapter = _globalKey().currentState()) addViewHandlers(*adapter);

  scene->add(camera);
  terravox::Space::worldToLocalSurfaceObj(camera, 379.08, 338.82, 0.35);
  terravox::Camera::setTurn(100);

  setState([this] {
    weaponIcon = "icons/fist.png";
    loaded = true;
  });
  Console::print("time to load");
  animate();
  _timer = terravox::Timer::periodic(1000, [weak] {
    if (auto state = weak.lock()) state->oneSecondTick();
  });
}

// Until the dialogs are drawn, the prompt is answered as cancelled at once.
platform::Future<std::optional<std::string>> StateKelvara3D::promptDialog(std::string, std::string, std::string) {
  return platform::makeReadyFuture(std::optional<std::string>());
}

void StateKelvara3D::oneSecondTick() {
  // Not awaited: a slow server must not hold up the heartbeat.
  clientInterval();
  heartbeat();
}

}  // namespace kelvara3d
