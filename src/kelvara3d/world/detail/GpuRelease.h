#pragma once

namespace terravox::engine {
class Object3D;
}

namespace kelvara3d::detail {

// Gives back the GL objects of everything under `root` (root included) that the renderer made for it: each node's
// geometry, its materials and the textures they sample (through their map fields and their uniforms), a skinned
// mesh's bone texture, a light's shadow maps and the sea's reflection and refraction targets. Each of these raises
// "dispose", on which the renderer deletes what it holds for it; a texture that a render target owns is left to
// its target. Used when a world closes: the renderer and its context outlive the world, so without this every
// restart would keep the old town's buffers, textures and programs. The tree itself is not changed. UI thread only;
// the GL context must be current.
void releaseGpuResources(terravox::engine::Object3D& root);

}  // namespace kelvara3d::detail
