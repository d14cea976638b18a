#pragma once

// A small world for the game page's frame and input tests: the page state with a camera, a frame clock on the
// game's millisecond clock, and a scene holding flat ground and, when asked, a wall across the x axis; the game
// layer's virtual loop, clock and statics from GameWorld.

#include <memory>

#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "support/GameWorld.h"
#include "terravox/Camera.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/TerrainTestSupport.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d_test {

struct PageWorld {
  explicit PageWorld(std::shared_ptr<kelvara3d::StateKelvara3D> existing = nullptr)
      : state(existing ? std::move(existing) : kelvara3d::Kelvara3DPage::createState()) {
    state->width = 160;
    state->height = 100;
    state->camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, 1.6, 0.04, 4000);
    terravox::Camera::init(state->camera, 160, 100);
    state->clock = std::make_shared<terravox::engine::Clock>([] { return terravox::System::currentMilliseconds(); });
    state->scene = std::make_shared<terravox::engine::Scene>();
    terrain = std::make_shared<terravox::engine::Group>();
    terrain->add(terravox_test::flatPiece("surface", 0, -50, 50, -50, 50));
    state->scene->add(terrain);
    state->scene->add(state->camera);
    terravox::Space::init(terrain, state->scene);
    state->camera->position.set(0, 0.35, 0);
    state->camera->updateMatrixWorld();
    state->defaultspeed = 12;
  }
  ~PageWorld() {
    state->loaded = false;
    state->mounted = false;
  }

  // A wall across the x axis at x, from below the ground to well above the eyes.
  void addWall(double x) {
    terrain->add(terravox_test::wallPiece("wall", x, -1, 2, -5, 5));
    terravox::Space::init(terrain, state->scene);
  }

  terravox_test::GameWorld world;
  std::shared_ptr<kelvara3d::StateKelvara3D> state;
  std::shared_ptr<terravox::engine::Group> terrain;
};

}  // namespace kelvara3d_test
