// Closing and disposing of the game page: the world's timers, delays, lists and handlers go with it.
#include <exception>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/world/World.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "platform/KeyValueStore.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Config.h"
#include "terravox/Light.h"
#include "terravox/Mob.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/Texture.h"
#include "terravox/Timer.h"
#include "terravox/Updateables.h"
#include "terravox/You.h"

namespace kelvara3d {

using platform::Console;

platform::Future<void> StateKelvara3D::close(bool pop) {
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
  terravox::Texture::reset();
  terravox::Updateables::reset();
  terravox::Config::reset();
  terravox::You::reset();
  terravox::Mob::running = false;
  npcs.clear();
  players.clear();
  playerPool.clear();
  removeViewHandlers();
  if (world) {
    world->close();
    world.reset();
  }
  // The saved game goes to disk before the page is left; the saves queued above run first.
  if (platform::EventLoop* loop = platform::EventLoop::currentOrNull()) {
    loop->post([] { platform::KeyValueStore::flushShared(); });
  }
  if (pop && popPage) popPage();
  co_return;
}

void StateKelvara3D::dispose() {
  Console::print(" dispose ............. ");
  disposed = true;
  mounted = false;
  cancelFrame();
  removeViewHandlers();
  // Frees the shared key of the input adapter for the next game page.
  listenable_.reset();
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
