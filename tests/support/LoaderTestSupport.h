#pragma once

// The set-up the loader tests share: a real-clock event loop, an asset bundle in a temporary folder (which is
// also the only folder local reads may use), and a way to wait for a future on the loop.

#include <gtest/gtest.h>

#include <memory>

#include "platform/AssetBundle.h"
#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/LocalFiles.h"
#include "support/RunLoop.h"
#include "support/TempFolder.h"

namespace terravox_test {

class LoaderFixture : public ::testing::Test {
 protected:
  LoaderFixture() {
    platform::AssetBundle::setShared(std::make_shared<const platform::AssetBundle>(root.path()));
    platform::LocalFiles::setShared(
        std::make_shared<const platform::LocalFiles>(std::vector<std::filesystem::path>{root.path()}));
  }
  ~LoaderFixture() override {
    platform::AssetBundle::setShared(nullptr);
    platform::LocalFiles::setShared(nullptr);
  }

  // Runs the loop until the future has completed and its completion has been delivered.
  template <typename T>
  platform::Future<T> settled(platform::Future<T> future) {
    bool delivered = false;
    future.onComplete([&](const platform::Future<T>&) { delivered = true; });
    EXPECT_TRUE(runLoopUntil(loop, [&] { return delivered; }));
    return future;
  }

  bool runUntil(const std::function<bool()>& done) { return runLoopUntil(loop, done); }

  platform::EventLoop loop;
  TempFolder root;
  TempFolder outside;
};

}  // namespace terravox_test
