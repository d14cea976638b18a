/*
 * Marks the node type as "Scene" and adds the fog's own record under object.fog when a fog is set.
 */
#include "terravox/engine/scenes/Scene.h"

namespace terravox::engine {

Scene::Scene() {
  type = "Scene";
}

platform::ValueMap Scene::toJSON(Object3dMeta* meta) const {
  platform::ValueMap json = Object3D::toJSON(meta);
  if (fog) json["object"].asMap()["fog"] = fog->toJSON();
  return json;
}

}  // namespace terravox::engine
