#pragma once

// Failure reporting for the town's script handlers: a handler that throws, or whose asynchronous work fails, prints
// one line naming what failed and the game goes on; and listeners on the scripts' triggers that run guarded.
// UI thread only; throws nothing but what `listenGuarded` says.

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "kelvara3d/world/World.h"
#include "platform/Console.h"
#include "platform/Future.h"
#include "terravox/BaseObject.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/core/Object3D.h"

namespace kelvara3d::detail {

// Prints what a handler's asynchronous work fails with, as the page does for its own steps.
template <typename T>
void report(const std::string& what, const platform::Future<T>& work) {
  work.onComplete([what](const platform::Future<T>& done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      platform::Console::print(what + " failed: " + error.what());
    }
  });
}

// Runs a handler, printing what it throws: a failing script must not stop the frame that raised its trigger.
inline void guarded(const std::string& what, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    platform::Console::print(what + " failed: " + error.what());
  }
}

// Whether a trigger event says "entering".
inline bool entering(const terravox::engine::Event& event) {
  return event.action.isBool() && event.action.asBool();
}

// Registers `handler` for `type` on `trigger` through the world, so the world's close removes it. The handler holds
// its script weakly (once the script is gone it does nothing) and runs guarded under the name `what`. Throws
// std::runtime_error naming `what` when there is no trigger to listen on.
template <typename Script>
void listenGuarded(World& world, const std::shared_ptr<terravox::engine::EventDispatcher>& trigger,
                   const std::string& type, std::weak_ptr<Script> script, std::string what,
                   std::function<void(Script&, const terravox::engine::Event&)> handler) {
  if (!trigger) throw std::runtime_error(what + " has no trigger to listen on");
  world.listen(trigger, type,
               [script = std::move(script), what = std::move(what),
                handler = std::move(handler)](terravox::engine::Event& event) {
                 const auto alive = script.lock();
                 if (!alive) return;
                 guarded(what, [&] { handler(*alive, event); });
               });
}

// `handler` (entering true, leaving false) on the distance trigger of `object`, as `listenGuarded` registers it.
template <typename Script>
void onDistanceTrigger(World& world, const std::shared_ptr<terravox::engine::Object3D>& object,
                       std::weak_ptr<Script> script, std::string what, std::function<void(Script&, bool)> handler) {
  listenGuarded<Script>(world, object ? terravox::BaseObject::getDistanceTrigger(*object) : nullptr, "trigger",
                        std::move(script), std::move(what),
                        [handler = std::move(handler)](Script& self, const terravox::engine::Event& event) {
                          handler(self, entering(event));
                        });
}

}  // namespace kelvara3d::detail
