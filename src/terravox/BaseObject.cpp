/*
 * Keeps the timers that belong to a scene node as a ValueList under the node's "timers" extra key,
 * each entry holding a Timer. Each timer gets a weak owner pointer back to its node, and
 * forgetTimer removes a timer's entries by address. clearAll combines clearing the timers with the
 * Space and Mob cleanup of a character.
 */
#include "terravox/BaseObject.h"

#include <algorithm>

#include "terravox/Mob.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Space.h"

namespace terravox {

namespace {

platform::ValueList* timerList(engine::Object3D& object) {
  platform::Value* value = object.extra.find(ObjectExtra::timers);
  // Null both when the key is absent and when it holds something other than a list.
  return value != nullptr && value->isList() ? &value->asList() : nullptr;
}

}  // namespace

void BaseObject::addTimer(engine::Object3D& object, const std::shared_ptr<Timer>& timer) {
  // A null timer or one that has already fired or been cancelled is never listed.
  if (!timer || !timer->isActive()) return;
  platform::ValueList* list = timerList(object);
  if (list == nullptr) {
    object.extra.set(ObjectExtra::timers, platform::ValueList{});
    // The list is fetched again after set, because the map holds its own value and the earlier
    // pointer was null.
    list = timerList(object);
  }
  // Duplicates are found by timer identity, so adding the same timer twice lists it once.
  for (const platform::Value& entry : *list) {
    if (entry.asObject<Timer>() == timer) return;
  }
  list->emplace_back(timer);
  // The owner pointer is weak, so a pending timer does not keep the node alive.
  timer->owner_ = object.weak_from_this();
}

std::vector<std::shared_ptr<Timer>> BaseObject::getTimers(const engine::Object3D& object) {
  std::vector<std::shared_ptr<Timer>> timers;
  const platform::Value* value = object.extra.find(ObjectExtra::timers);
  if (value == nullptr || !value->isList()) return timers;
  for (const platform::Value& entry : value->asList()) {
    if (auto timer = entry.asObject<Timer>()) timers.push_back(std::move(timer));
  }
  return timers;
}

void BaseObject::clearTimers(engine::Object3D& object) {
  platform::ValueList* list = timerList(object);
  if (list == nullptr) return;
  // Last first; each cancelled timer takes itself off the list.
  while (!list->empty()) {
    auto timer = list->back().asObject<Timer>();
    list->pop_back();
    if (timer) {
      // The owner is cleared before cancel, which detaches the timer from this node while it is
      // cancelled.
      timer->owner_.reset();
      timer->cancel();
    }
    // The list is looked up afresh each turn, because cancelling runs timer code that may change
    // or remove the key.
    list = timerList(object);
    if (list == nullptr) return;
  }
}

void BaseObject::forgetTimer(engine::Object3D& object, const Timer& timer) {
  platform::ValueList* list = timerList(object);
  if (list == nullptr) return;
  // Removes every entry that points at this timer, compared by address.
  std::erase_if(*list, [&timer](const platform::Value& entry) { return entry.asObject<Timer>().get() == &timer; });
}

// Walk ids are erased directly; the other steps go through Space and Mob.
void BaseObject::clearAll(engine::Object3D& object) {
  Space::faceObjectAlwaysRemove(object);
  object.extra.erase(ObjectExtra::moveToIdRand);
  object.extra.erase(ObjectExtra::moveToId);
  clearTimers(object);
  Mob::clearText(object);
  Mob::pauseChatter(object);
  Mob::pauseSpeech(object);
  Space::removeObjectFromLerp(object);
}

}  // namespace terravox
