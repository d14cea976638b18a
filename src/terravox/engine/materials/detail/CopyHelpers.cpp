#include "terravox/engine/materials/detail/CopyHelpers.h"

#include "terravox/engine/materials/Material.h"

namespace terravox::engine::detail {

void copyMaps(Material& target, const Material& source) {
  target.map = source.map;
  target.lightMapIntensity = source.lightMapIntensity;
  target.aoMap = source.aoMap;
  target.aoMapIntensity = source.aoMapIntensity;
  target.alphaMap = source.alphaMap;
}

void copyEnvironment(Material& target, const Material& source) {
  target.setEnvMap(source.envMap());
  target.combine = source.combine;
  target.setReflectivity(source.reflectivity());
  target.refractionRatio = source.refractionRatio;
}

void copySurfaceDetail(Material& target, const Material& source) {
  target.emissiveMap = source.emissiveMap;
  target.bumpScale = source.bumpScale;
  target.normalMap = source.normalMap;
  target.normalMapType = source.normalMapType;
  target.displacementScale = source.displacementScale;
  target.displacementBias = source.displacementBias;
}

void copyWireframe(Material& target, const Material& source) {
  target.wireframe = source.wireframe;
  target.wireframeLinewidth = source.wireframeLinewidth;
  target.wireframeLinecap = source.wireframeLinecap;
  target.wireframeLinejoin = source.wireframeLinejoin;
}

}  // namespace terravox::engine::detail
