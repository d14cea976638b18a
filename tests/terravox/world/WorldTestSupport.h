#pragma once

// The world tests' fixture: the game layer's virtual loop and scripted randoms (GameWorld), with the actor list,
// the scene configuration, the pools and the update list emptied around each test, and a way to wait for the
// asset loads, whose images are decoded on worker threads.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "platform/AssetBundle.h"
#include "platform/Future.h"
#include "platform/Promise.h"
#include "support/GameWorld.h"
#include "terravox/Actor.h"
#include "terravox/Config.h"
#include "terravox/FireEffect.h"
#include "terravox/Mob.h"
#include "terravox/Updateables.h"
#include "terravox/engine/objects/Group.h"

namespace terravox_test {

// A fire that only counts its frames.
class StandInFire : public terravox::FireEffect {
 public:
  platform::Future<void> init() override {
    mesh_ = std::make_shared<terravox::engine::Object3D>();
    mesh_->name = "fire";
    return platform::makeReadyFuture();
  }
  std::shared_ptr<terravox::engine::Object3D> mesh() const override { return mesh_; }
  void update(double, double) override { ++frames; }
  int frames = 0;

 private:
  std::shared_ptr<terravox::engine::Object3D> mesh_;
};

// What the stand-in picture makers were asked for: one line per call.
struct PictureCalls {
  std::vector<std::string> lines;
};

// Picture groups as the real makers build them: a group holding one named child. The child's name tells what was
// made ("sprite <texture>", "sprite <texture> flipped", "plane <texture>", "text <text>").
inline void installStandIns(PictureCalls& calls) {
  using terravox::engine::Group;
  using terravox::engine::Object3D;
  auto group = [](const std::string& name) {
    auto node = std::make_shared<Group>();
    auto picture = std::make_shared<Object3D>();
    picture->name = name;
    node->add(picture);
    return std::shared_ptr<Object3D>(node);
  };
  terravox::Config::pictures.loadSprite = [&calls, group](std::string texture, double width, double height,
                                                          bool ambient, bool flipx) {
    calls.lines.push_back("sprite " + texture + " " + platform::formatDouble(width) + " " +
                          platform::formatDouble(height) + (ambient ? " ambient" : "") + (flipx ? " flipped" : ""));
    return platform::makeReadyFuture(group("sprite " + texture + (flipx ? " flipped" : "")));
  };
  terravox::Config::pictures.cloneSprite = [group](const std::shared_ptr<Object3D>& source) {
    return group(source->children().front()->name);
  };
  terravox::Config::pictures.loadPlane = [&calls, group](std::string texture, double width, double height,
                                                         bool ambient) {
    calls.lines.push_back("plane " + texture + " " + platform::formatDouble(width) + " " +
                          platform::formatDouble(height) + (ambient ? " ambient" : ""));
    return platform::makeReadyFuture(group("plane " + texture));
  };
  terravox::Config::pictures.makeTextPlane = [&calls, group](std::string text, uint32_t color, double opacity,
                                                             uint32_t background, double fontSize, double width) {
    calls.lines.push_back("text " + text + " " + std::to_string(color) + " " + platform::formatDouble(opacity) + " " +
                          std::to_string(background) + " " + platform::formatDouble(fontSize) + " " +
                          platform::formatDouble(width));
    return platform::makeReadyFuture(group("text " + text));
  };
  terravox::Config::makeFire = [](const auto&) { return std::make_shared<StandInFire>(); };
}

class WorldTest : public ::testing::Test {
 public:
  WorldTest() { resetWorld(); }
  ~WorldTest() override { resetWorld(); }

  static void resetWorld() {
    terravox::Actor::reset();
    terravox::Config::reset();
    terravox::Config::pictures = terravox::Config::gamePictures();
    terravox::Config::makeFire = nullptr;
    terravox::Updateables::reset();
    terravox::Mob::running = true;
    // Back to the pack beside the executable, also after a test that used a bundle of its own.
    platform::AssetBundle::setShared(nullptr);
  }

  // Runs the loop (without moving its virtual time) until the future has completed; work on other threads posts
  // back to it. The limit only stops a broken test from hanging.
  template <typename T>
  platform::Future<T> settled(platform::Future<T> future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!future.isReady()) {
      if (world.loop.runUntilIdle() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the future did not complete";
          break;
        }
        std::this_thread::yield();
      }
    }
    return future;
  }

  // The message a completed future failed with, or "" when it succeeded.
  template <typename T>
  static std::string errorOf(const platform::Future<T>& future) {
    try {
      future.get();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  // The value of a future that must succeed.
  template <typename T>
  T valueOf(platform::Future<T> future) {
    settled(future);
    if (future.hasError()) {
      try {
        future.get();
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
      throw std::runtime_error("the future failed");
    }
    return future.get();
  }

  GameWorld world;
};

}  // namespace terravox_test
