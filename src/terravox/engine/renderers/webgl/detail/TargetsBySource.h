#pragma once

#include <memory>

#include "terravox/engine/WeakMap.h"
#include "terravox/engine/core/Event.h"
#include "terravox/engine/core/EventDispatcher.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::engine::detail {

// Render targets made from source textures (cube conversions, prefiltered chains), found by their source. The
// entries hold the source weakly, so a dropped source leaves no entry behind.
template <class Target>
struct TargetsBySource {
  WeakMap<Texture, std::shared_ptr<Target>> targets;
};

// Files `target` under `source` and disposes it when the source is disposed, so a later look-up converts again.
// The listener removes itself and holds the cache weakly: one firing after the cache's owner is gone does nothing.
template <class Target>
void keepUntilSourceDisposed(const std::shared_ptr<TargetsBySource<Target>>& cache, Texture& source,
                             const std::shared_ptr<Target>& target) {
  cache->targets.set(source, target);
  const auto listenerId = std::make_shared<EventDispatcher::ListenerId>(0);
  *listenerId = source.addEventListener(
      "dispose", [weakCache = std::weak_ptr<TargetsBySource<Target>>(cache), source = &source, listenerId](Event&) {
        source->removeEventListener("dispose", *listenerId);
        const auto cache = weakCache.lock();
        if (!cache) return;
        const auto* found = cache->targets.get(*source);
        if (!found) return;
        const std::shared_ptr<Target> disposed = *found;
        cache->targets.remove(*source);
        disposed->dispose();
      });
}

}  // namespace terravox::engine::detail
