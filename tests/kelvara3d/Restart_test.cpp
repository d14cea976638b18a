// Restart from prison over a store in a temporary folder: the store keeps only the progress, the page starts
// afresh from it with health 1, the carried torch comes back once, and nothing of the old world fires afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PageWorld.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/Page.h"
#include "platform/ui/Toasts.h"
#include "platform/ui/UiShell.h"
#include "support/RecordingAudio.h"
#include "support/RecordingGlPlatform.h"
#include "support/TempFolder.h"
#include "support/UiDriver.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Mob.h"
#include "terravox/Musics.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/TerrainTestSupport.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"

namespace kelvara3d {
namespace {

using Pointer = std::shared_ptr<terravox::engine::Object3D>;
using Stored = platform::KeyValueStore::StoredValue;

// A world start that reads the store as a launch does, gives the game its camera, places one torch to pick up and
// starts the pulse.
class TorchWorldState : public StateKelvara3D {
 public:
  platform::Future<void> initPage() override {
    const auto self = shared_from_this();
    co_await loadSavedState();
    // The game camera is given again, as every world start does: closing the old world let go of it.
    terravox::Camera::init(camera, width, height);
    terravox::Mob::running = true;
    if (auto* adapter = _globalKey().currentState()) addViewHandlers(*adapter);
    torch = terravox_test::flatPiece("torch", 0, 1, 2, 1, 2);
    scene->add(torch);
    setGetObject(torch);
    co_await setPickupObject(torch, "torch", dropButton("torch", torch, "icons/torch.png"), "torch");
    loaded = true;
    std::weak_ptr<StateKelvara3D> weak = weak_from_this();
    _timer = terravox::Timer::periodic(1000, [weak] {
      if (const auto state = weak.lock()) state->heartbeat();
    });
  }
  Pointer torch;
};

class ViewPage : public platform::ui::Page {
 public:
  explicit ViewPage(std::shared_ptr<StateKelvara3D> state) : state(std::move(state)) {}
  void build(platform::ui::UiShell& shell) override { state->build(shell); }
  std::shared_ptr<StateKelvara3D> state;
};

class Restart : public ::testing::Test {
 protected:
  Restart() {
    driver.shell.navigator().push(std::make_shared<ViewPage>(state));
    driver.frames();
    audio.addSound("sounds/bag.mp3", 500);
    platform::KeyValueStore::setShared(store);
    state->toastQueue = &toasts;
    finish(state->initPage());
  }
  ~Restart() override {
    StateKelvara3D::weapon.clear();
    StateKelvara3D::muteSetting = false;
    StateKelvara3D::musicMuteSetting = false;
    platform::KeyValueStore::setShared(nullptr);
  }

  void finish(const platform::Future<void>& future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!future.isReady()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never ended";
      if (page.world.loop.runUntilIdle() == 0) std::this_thread::yield();
    }
    if (future.hasError()) ADD_FAILURE() << "the future failed";
  }

  terravox_test::TempFolder folder;
  std::shared_ptr<terravox_test::RecordingGlPlatform> glPlatform = terravox_test::RecordingGlPlatform::install({});
  terravox_test::RecordingAudio audio;
  std::shared_ptr<TorchWorldState> torchState = std::make_shared<TorchWorldState>();
  kelvara3d_test::PageWorld page{torchState};
  std::shared_ptr<platform::KeyValueStore> store =
      std::make_shared<platform::KeyValueStore>(folder.path() / "store.json");
  const std::shared_ptr<StateKelvara3D>& state = page.state;
  platform::ui::Toasts toasts;
  terravox_test::UiDriver driver{400, 300};
};

TEST_F(Restart, InPrisonKeepsTheProgressAndTheCarriedTorchAndStartsTheWorldAfresh) {
  terravox::BaseObject::getTouchTrigger(*torchState->torch)->triggermenu(platform::Value());
  page.world.loop.runUntilIdle();
  ASSERT_EQ(state->inventoryNames, std::vector<std::string>{"torch"});
  state->setBank(50);
  state->donequest = true;
  for (const auto& [key, value] : std::vector<std::pair<std::string, Stored>>{
           {"donequest", true}, {"journalist2inwait", true}, {"mute", false}, {"musicmute", false}}) {
    store->set(key, value);
  }
  state->setGold(state->gold + 100, 20);
  state->setHealth(0.2);
  // The pulse has saved the place and the hour.
  page.world.advance(1000);
  page.world.loop.runUntilIdle();
  ASSERT_TRUE(store->contains("posx"));
  ASSERT_TRUE(store->contains("time"));
  // What the old world still had pending.
  bool oldWorldFired = false;
  auto guard = std::make_shared<terravox::engine::Object3D>();
  state->scene->add(guard);
  terravox::BaseObject::addTimer(*guard, terravox::Timer::oneShot(3000, [&] { oldWorldFired = true; }));
  terravox::PlainDelays::start(3000, [&] { oldWorldFired = true; });
  // An old-world attacker standing at the player, whose blows come every 5 s.
  auto attacker = terravox_test::flatPiece("attacker", 0, 1, 2, 1, 2);
  state->scene->add(attacker);
  state->actorAttack(attacker);
  state->restart = true;
  page.world.advance(500);

  finish(state->restartGame());
  const auto keys = store->keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"gold", "bank", "donequest", "mute", "musicmute", "torch", "health"}));
  EXPECT_EQ(store->get("gold"), Stored(200.0));
  EXPECT_DOUBLE_EQ(state->health, 1.0);
  EXPECT_DOUBLE_EQ(state->gold, 200.0);
  EXPECT_DOUBLE_EQ(state->bank, 50.0);
  EXPECT_TRUE(state->donequest);
  EXPECT_FALSE(state->journalist2inwait);
  EXPECT_FALSE(state->restart);
  EXPECT_EQ(state->inventoryNames, std::vector<std::string>{"torch"});
  EXPECT_EQ(torchState->torch->parent(), nullptr) << "the new world's torch was taken at once";
  EXPECT_TRUE(terravox::Mob::running);
  EXPECT_TRUE(state->loaded);
  const auto* adapter = StateKelvara3D::_globalKey().currentState();
  ASSERT_NE(adapter, nullptr);
  for (const char* name : {"keyup", "keydown", "pointerdown", "pointerup", "pointermove"}) {
    EXPECT_EQ(adapter->listenerCount(name), 1u) << name;
  }
  // Close muted everything; the player muted nothing, so nothing stays muted.
  EXPECT_FALSE(terravox::Sound::mute);
  EXPECT_FALSE(terravox::Musics::mute);

  page.world.advance(30'000);
  EXPECT_FALSE(oldWorldFired);
  EXPECT_DOUBLE_EQ(state->health, 1.0) << "no blow of the old world's attacker lands";
  EXPECT_DOUBLE_EQ(state->gold, 200.0) << "the promised gold is paid once";
  EXPECT_TRUE(store->contains("posx")) << "the new world's pulse runs";
}

}  // namespace
}  // namespace kelvara3d
