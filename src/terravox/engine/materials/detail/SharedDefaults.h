#pragma once

namespace terravox::engine {
class Material;
}

namespace terravox::engine::detail {

// Defaults that several kinds share.

// Wireframe line width 1 with round caps and joins (basic, standard and Phong).
void setRoundWireframe(Material& material);
// Light map and ambient occlusion intensities 1 (basic, standard and Phong).
void setFullMapIntensities(Material& material);
// Multiply combine, reflectivity 1, refraction ratio 0.98 (basic and Phong).
void setEnvironmentDefaults(Material& material);

}  // namespace terravox::engine::detail
