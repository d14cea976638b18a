#pragma once

#include <memory>

#include "platform/Future.h"
#include "terravox/Updateable.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

// A flame drawn for one camera, which the frame loop advances every frame: the volumetric fire. `init` builds the
// mesh; afterwards `mesh` is the node the caller scales, places and adds to the scene.
class FireEffect : public Updateable {
 public:
  virtual platform::Future<void> init() = 0;
  virtual std::shared_ptr<engine::Object3D> mesh() const = 0;
};

}  // namespace terravox
