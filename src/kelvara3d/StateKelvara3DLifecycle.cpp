// Closing and disposing of the game page: the world's timers, delays, lists and handlers go with it.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/InventoryButton.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "kelvara3d/world/detail/GpuRelease.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Config.h"
#include "terravox/DrawAhead.h"
#include "terravox/Light.h"
#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/Timer.h"
#include "terravox/Updateables.h"
#include "terravox/Weather.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;

platform::Future<void> StateKelvara3D::close(bool pop) {
  // The state may lose its last other holder inside, when the close ends at once and leaves the page.
  const auto self = weak_from_this().lock();
  if (pop) leaving_ = true;
  // A second close while one is under way (a double click on "Exit game", Exit then Reset Game or Restart) adds
  // nothing: its callers wait for the running one, which also leaves the page when any of them asked for that.
  if (closing()) return closing_;
  closing_ = closeWorld(pop);
  return closing_;
}

bool StateKelvara3D::closing() const {
  return closing_.valid() && !closing_.isReady();
}

platform::Future<void> StateKelvara3D::closeWorld(bool pop) {
  // The page state may lose its last other holder while the disconnect is on its way (the page popped by another
  // path): the routine keeps it until it ends.
  const auto self = weak_from_this().lock();
  Console::print("close");
  muteAll();
  stopDefaultRoomSounds();
  if (clopStarted && horseridingclop) horseridingclop->stop();
  terravox::You::immobile = false;
  terravox::You::immobileturn = false;
  canAttack = true;
  terravox::Config::poolObjects.clear();
  if (_timer) _timer->cancel();
  // The server hears of the leave before the world goes; the session's time-out bounds the wait.
  if (loaded) co_await disconnect();
  leaveOnline();
  loaded = false;
  terravox::Mob::running = false;
  cancelFrame();
  // Money promised for later is paid now: the delays that would pay it are cancelled next.
  applyPendingGold();
  // Nothing started for the old world may fire into it once it is gone.
  terravox::PlainDelays::cancelAll();
  if (scene) scene->traverse([](terravox::engine::Object3D& node) { terravox::BaseObject::clearTimers(node); });
  terravox::Space::reset();
  terravox::BaseObject::reset();
  terravox::Actor::reset();
  terravox::Mob::reset();
  terravox::Light::reset();
  terravox::DrawAhead::reset();
  terravox::Texture::reset();
  terravox::Updateables::reset();
  terravox::Config::reset();
  terravox::You::reset();
  // The game camera carries the avatar and what it holds: once the page is left, nothing of the world waits on
  // the splash page for the next start.
  terravox::Camera::reset();
  terravox::Mob::running = false;
  npcs.clear();
  players.clear();
  playerPool.clear();
  removeViewHandlers();
  if (world) {
    world->close();
    world.reset();
  }
  forgetWorld();
  // The saved game goes to disk before the page is left; the saves queued above run first.
  if (platform::EventLoop* loop = platform::EventLoop::currentOrNull()) {
    loop->post([] { platform::KeyValueStore::flushShared(); });
  }
  if ((pop || leaving_) && popPage) popPage();
}

void StateKelvara3D::forgetWorld() {
  // The next world starts with its weather unset, so the saved levels show at once; the weather's players, cloud
  // layer and rain streaks of this world go with it.
  terravox::Weather::reset();
  terravox::Time::sun.reset();
  terravox::Time::sky.reset();
  terravox::Time::ambient.reset();
  // The GL objects of the old world's geometries, materials and textures go now: the next world has its own.
  releaseWorldGpuResources();
  // Handles of the old world's characters and objects: a new world sets its own, and until it has, none of the
  // old ones is taken for it (Simon would join the old bandit).
  pickupButtons_.clear();
  bandit.reset();
  loadedbandit = false;
  boat2.reset();
  armourer.reset();
  postulant.reset();
  knight22.reset();
  guard2.reset();
  roomQuartersdoorway.reset();
  jobknight.reset();
  roomNewsroom.reset();
  journalist2.reset();
  journalist2board.reset();
  trixie.reset();
  amon.reset();
  horse.reset();
  horse2.reset();
  bottlebutton.reset();
  corpse.reset();
  me.reset();
  setState([this] {
    popupX = -1.0;
    popupY = -1.0;
    popupItems.clear();
    menuobj.reset();
  });
}

void StateKelvara3D::releaseWorldGpuResources() {
  if (!scene) return;
  detail::releaseGpuResources(*scene);
  const auto outsideScene = [this](const terravox::engine::Object3D& node) {
    const terravox::engine::Object3D* root = &node;
    while (root->parent() != nullptr) root = root->parent();
    return root != scene.get();
  };
  std::vector<std::shared_ptr<InventoryButton>> buttons = pickupButtons_;
  buttons.insert(buttons.end(), inventoryButtons.begin(), inventoryButtons.end());
  buttons.push_back(bottlebutton);
  for (const auto& button : buttons) {
    const auto item = button ? button->item.lock() : nullptr;
    if (!item) continue;
    // A taken object leaves the scene with its highlight copy.
    for (const auto& node : {item, terravox::ObjectExtra::getNode(*item, terravox::ObjectExtra::select)}) {
      if (node && outsideScene(*node)) detail::releaseGpuResources(*node);
    }
  }
}

void StateKelvara3D::dispose() {
  Console::print(" dispose ............. ");
  disposed = true;
  mounted = false;
  cancelFrame();
  removeViewHandlers();
  // The draw-ahead's views hold the world's objects and lights, and its frame times are this page's pace: a page
  // disposed without a close (the window shut while the world ran) leaves neither to the next.
  terravox::DrawAhead::reset();
  // Frees the shared key of the input adapter for the next game page.
  listenable_.reset();
  // The plug-in's context outlives the page: what the renderer made on it for this page goes now, while the
  // context is still current, and before the plug-in lets go of its texture.
  releaseWorldGpuResources();
  if (renderTarget) renderTarget->dispose();
  if (renderer) renderer->dispose();
  if (glRender && glRender->textureId) {
    glRender->dispose().onComplete([](const platform::Future<void>& done) {
      if (!done.hasError()) return;
      try {
        done.get();
      } catch (const std::exception& error) {
        Console::print(std::string("releasing the view's texture failed: ") + error.what());
      }
    });
  }
}

}  // namespace kelvara3d
