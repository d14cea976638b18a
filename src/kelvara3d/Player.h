#pragma once

#include <memory>
#include <string>

#include "terravox/engine/core/Object3D.h"

namespace kelvara3d {

// One other player of the online mode as the game page shows him: his avatar (a copy of a town character) with a
// name label, the server's id and name, and whether the avatar plays its walk. The page's `players` list holds the
// shown ones and `playerPool` those whose avatars left the scene, for reuse. UI thread only.
struct Player {
  std::shared_ptr<terravox::engine::Object3D> actor;
  std::string id;
  std::string name;
  bool walking = false;
};

}  // namespace kelvara3d
