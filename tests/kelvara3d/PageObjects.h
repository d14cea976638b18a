#pragma once

// The fixture of the page's money, inventory and object tests: the page world of PageWorld.h (flat ground at
// height 0, the camera at the origin), a view of 900 by 600, a toast queue of its own, and the key-value store in a
// temporary folder.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "PageWorld.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/KeyValueStore.h"
#include "platform/ui/Toasts.h"
#include "support/TempFolder.h"

namespace kelvara3d_test {

class PageObjects : public ::testing::Test {
 protected:
  PageObjects() {
    platform::KeyValueStore::setShared(store);
    state->width = 900;
    state->height = 600;
    state->toastQueue = &toasts;
  }
  ~PageObjects() override {
    kelvara3d::StateKelvara3D::weapon = "";
    platform::KeyValueStore::setShared(nullptr);
  }

  // Runs what is ready on the loop (the savers resume there) without moving the time.
  void settle() { page.world.loop.runUntilIdle(); }
  // What the store holds under key once the queued saves have run.
  std::optional<platform::KeyValueStore::StoredValue> saved(const std::string& key) {
    settle();
    return store->get(key);
  }

  terravox_test::TempFolder folder;
  PageWorld page;
  std::shared_ptr<platform::KeyValueStore> store =
      std::make_shared<platform::KeyValueStore>(folder.path() / "store.json");
  const std::shared_ptr<kelvara3d::StateKelvara3D>& state = page.state;
  platform::ui::Toasts toasts;
};

}  // namespace kelvara3d_test
