#pragma once

// The clips an actor plays at the moment, for tests that check what a character is doing.

#include <string>
#include <vector>

#include "terravox/Actor.h"
#include "terravox/engine/animation/AnimationMixer.h"

namespace terravox_test {

// The names of the actor's clips whose actions are active now, in the actor's clip order; none for a node that is
// no actor.
inline std::vector<std::string> activeClips(const terravox::engine::Object3D& actor) {
  std::vector<std::string> names;
  const auto mixer = terravox::Actor::getActorMixer(actor);
  const auto clips = terravox::Actor::getAnimations(actor);
  if (!mixer || !clips) return names;
  for (const auto& clip : clips->clips) {
    if (mixer->isActiveAction(*mixer->clipAction(clip))) names.push_back(clip->name);
  }
  return names;
}

}  // namespace terravox_test
