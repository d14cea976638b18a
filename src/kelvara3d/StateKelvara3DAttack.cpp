// The attack button: the avatar swings, and the nearest living registered character in front of the player takes
// the blow. A character with a "strucktrigger" listener decides for itself what the blow does; any other loses
// health and dies at zero.
#include <cmath>
#include <memory>
#include <string>

#include "kelvara3d/StateKelvara3D.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/CustomTrigger.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"

namespace kelvara3d {

using terravox::BaseObject;
using terravox::Space;
using terravox::engine::Object3D;

namespace {

// Nothing is this far away: the search's starting best distance.
constexpr double kNoVictim = 999;

}  // namespace

double StateKelvara3D::getYouDamage() {
  return (weapon == "sword" || weapon == "battleaxe") ? 1.0 : 0.34;
}

void StateKelvara3D::actorStruck(const std::shared_ptr<Object3D>& npc) {
  Space::objMoveAngleSurfaceLerp(npc, terravox::Camera::turn, 0.15);
  Space::objMoveAngleSurfaceLerp(npc, terravox::Camera::turn, -0.15, 0.1);
}

std::shared_ptr<Object3D> StateKelvara3D::blowTarget() const {
  if (!camera) return nullptr;
  const auto eye = Space::localToWorldObj(*camera);
  std::shared_ptr<Object3D> victim;
  double best = kNoVictim;
  for (const auto& npc : npcs) {
    if (actorIsDead(*npc)) continue;
    const double distance = Space::getDistanceBetweenObjs(*camera, *npc);
    const double heading = terravox::Math::getAngleBetweenPoints(eye, Space::localToWorldObj(*npc));
    const double off = std::abs(terravox::Math::angleDifference(heading, terravox::Camera::turn));
    const bool inReach = (distance < 0.7 && off < 15) || (distance < 0.5 && off < 30);
    if (inReach && distance < best) {
      best = distance;
      victim = npc;
    }
  }
  return victim;
}

void StateKelvara3D::playerAttack() {
  if (!canAttack) return;
  if (me) terravox::Actor::playActionThen(me, "slash", "idle", {.duration = 1, .durationthen = 2});
  terravox::Sound::play(weapon.empty() ? "sounds/punch.mp3" : "sounds/slash.mp3", 1);
  const double damage = getYouDamage();

  const std::shared_ptr<Object3D> victim = blowTarget();
  if (!victim) return;

  actorStruck(victim);
  terravox::Sound::play("sounds/struck.mp3", 1);
  if (BaseObject::hasCustomTrigger(*victim, "strucktrigger")) {
    BaseObject::getCustomTrigger(*victim)->trigger("strucktrigger", 5);
    return;
  }
  setActorHealth(*victim, getActorHealth(*victim) - damage);
  Space::faceObjectLerp(victim, camera, 1);
  if (getActorHealth(*victim) <= 0) {
    actorDie(victim);
    BaseObject::disableDistanceTrigger(*victim);
    terravox::Mob::clearText(*victim);
    BaseObject::clearTimers(*victim);
  }
}

}  // namespace kelvara3d
