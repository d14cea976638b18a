/*
 * Writes default values shared by several material kinds directly into the given material. The
 * standard constructor calls two of these before it applies its parameters.
 */
#include "terravox/engine/materials/detail/SharedDefaults.h"

#include "terravox/engine/materials/Material.h"

namespace terravox::engine::detail {

void setRoundWireframe(Material& material) {
  material.wireframeLinewidth = 1;
  material.wireframeLinecap = "round";
  material.wireframeLinejoin = "round";
}

void setFullMapIntensities(Material& material) {
  material.lightMapIntensity = 1.0;
  material.aoMapIntensity = 1.0;
}

void setEnvironmentDefaults(Material& material) {
  material.combine = MultiplyOperation;
  // Reflectivity is set through setReflectivity rather than by a field write, so it goes through
  // that setter's own handling.
  material.setReflectivity(1);
  material.refractionRatio = 0.98;
}

}  // namespace terravox::engine::detail
