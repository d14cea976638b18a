#pragma once

// The rig of the combat, death and companion tests: the page world of PageWorld with the pack's people as
// standard actors (the armourer's clips), its crab and horse on flat ground, the page fields they fill (`me`,
// `guard2`, `amon`, `jobknight`, `trixie`, `horse`, `corpse`), a toast queue, the key-value store in a temporary
// folder, and the actor list and the page's static weapon emptied around each test. The player stands at the world's origin, looking north (+y).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PageWorld.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/Toasts.h"
#include "support/RecordingAudio.h"
#include "support/TempFolder.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Space.h"
#include "terravox/Updateables.h"
#include "terravox/You.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d_test {

class CombatWorld : public ::testing::Test {
 protected:
  using Pointer = std::shared_ptr<terravox::engine::Object3D>;
  using GroupPointer = std::shared_ptr<terravox::engine::Group>;

  CombatWorld() {
    terravox::Actor::reset();
    platform::KeyValueStore::setShared(store);
    kelvara3d::StateKelvara3D::weapon.clear();
    state().toastQueue = &toasts;
    for (const char* path :
         {"sounds/punch.mp3", "sounds/slash.mp3", "sounds/struck.mp3", "sounds/die.mp3", "sounds/bag.mp3",
          "sounds/clap.mp3", "sounds/cheer.mp3", "sounds/horse.mp3", "sounds/horseclop.mp3", "sounds/whistle.mp3"}) {
      audio.addSound(path, 1000);
    }
    stand(0, 0);
    terravox::Camera::setTurn(0);
  }
  ~CombatWorld() override {
    terravox::Actor::reset();
    terravox::Updateables::reset();
    kelvara3d::StateKelvara3D::weapon.clear();
    platform::KeyValueStore::setShared(nullptr);
  }

  kelvara3d::StateKelvara3D& state() { return *page.state; }

  // Runs the loop (without moving its virtual time) until the future has completed; the pack's images decode on
  // worker threads that post back to it. The limit only stops a broken test from hanging.
  template <typename T>
  T valueOf(platform::Future<T> future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!future.isReady()) {
      if (page.world.loop.runUntilIdle() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the load did not complete";
          break;
        }
        std::this_thread::yield();
      }
    }
    return future.get();
  }

  // A standard actor: the model raised 38 units, scaled and given the armourer's clips, in the scene.
  Pointer human(const std::string& model) {
    if (!state().armourer) {
      state().armourer = valueOf(terravox::Actor::createActor("assets/actors/armourer.glb", {.z = 38}));
      state().setDefaultActor(state().armourer);
    }
    Pointer actor = valueOf(terravox::Actor::createActor("assets/actors/" + model + ".glb", {.z = 38}));
    state().setDefaultActor(actor);
    state().scene->add(actor);
    return actor;
  }
  GroupPointer humanGroup(const std::string& model) {
    auto group = std::dynamic_pointer_cast<terravox::engine::Group>(human(model));
    EXPECT_TRUE(group) << model;
    return group;
  }
  Pointer animal(const std::string& name, double scale) {
    Pointer actor = valueOf(terravox::Actor::createActor("assets/actors/" + name + ".glb"));
    actor->scale.set(scale, scale, scale);
    state().scene->add(actor);
    return actor;
  }

  // Puts the player at world (x, y) on the ground, at eye height.
  void stand(double x, double y, double height = 0.35) {
    terravox::Space::worldToLocalSurfaceObj(state().camera, x, y, height);
    state().camera->updateMatrixWorld();
  }
  // Puts `object` `distance` from the player's eyes at `degrees` off the heading, at eye height.
  void placeAhead(const Pointer& object, double distance, double degrees) {
    const auto eye = terravox::You::getWorldPos();
    const double heading = (terravox::Camera::turn + degrees) * M_PI / 180;
    terravox::Space::worldToLocalSurfaceObj(object, eye.x + std::sin(heading) * distance,
                                            eye.y + std::cos(heading) * distance, eye.z);
  }
  static terravox::engine::Vector3 worldOf(const Pointer& object) { return terravox::Space::localToWorldObj(*object); }
  static bool playing(const Pointer& actor, const std::string& clip) {
    const auto found = terravox::Actor::getAnimationByName(*actor, clip);
    if (!found) return false;
    return terravox::Actor::getActorMixer(*actor)->isActiveAction(
        *terravox::Actor::getActorMixer(*actor)->clipAction(found));
  }

  void advance(int64_t milliseconds) { page.world.advance(milliseconds); }
  // What the store holds under key once the queued saves have run.
  std::optional<platform::KeyValueStore::StoredValue> saved(const std::string& key) {
    page.world.loop.runUntilIdle();
    return store->get(key);
  }

  // The sources of the plays started so far, one per player in the order the players were made (a sound plays to
  // the end of its 1 s only when a test ends it, so every play holds a player of its own).
  std::vector<std::string> played() const {
    std::vector<std::string> sources;
    for (const auto& player : audio.players()) {
      if (player->resumes > 0 && player->source) sources.push_back(*player->source);
    }
    return sources;
  }
  int playCount(const std::string& path) const {
    int count = 0;
    for (const auto& source : played()) count += source == path ? 1 : 0;
    return count;
  }

  terravox_test::TempFolder folder;
  std::shared_ptr<platform::KeyValueStore> store =
      std::make_shared<platform::KeyValueStore>(folder.path() / "store.json");
  terravox_test::RecordingAudio audio;
  PageWorld page;
  platform::ui::Toasts toasts;
};

}  // namespace kelvara3d_test
