#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/Object3dMeta.h"
#include "terravox/engine/math/Color.h"

namespace terravox::engine {

class LightShadow;

// The base of the four light kinds the renderer turns into shader light uniforms: AmbientLight, DirectionalLight,
// PointLight and SpotLight. It holds every light field; each kind sets the ones it uses and leaves the others
// empty. Lights that cast shadows own a LightShadow; directional and spot lights point at their `target` node.
// The world assembly places lights, the glTF loader makes them from a model's light extension and the game layer
// flickers them through `intensity`.
class Light : public Object3D {
 public:
  // A light's colour argument: a Color object, which becomes the light's own colour (not a copy), or 0xRRGGBB.
  struct ColorArgument {
    ColorArgument(std::shared_ptr<Color> object) : color(std::move(object)) {}
    ColorArgument(int64_t hex) : color(std::make_shared<Color>(Color::fromHex(hex))) {}
    ColorArgument(int hex) : ColorArgument(static_cast<int64_t>(hex)) {}
    std::shared_ptr<Color> color;
  };

  // The renderer multiplies the colour by intensity x pi.
  double intensity = 1.0;
  std::shared_ptr<Color> color;
  // Range of point and spot lights; empty counts as 0, no limit.
  std::optional<double> distance;
  std::shared_ptr<LightShadow> shadow;
  // Half-angle of a spot light's cone, in radians.
  std::optional<double> angle;
  std::optional<double> decay;
  // What a directional or spot light points at: it shines from its world position towards the target's.
  std::shared_ptr<Object3D> target;
  // The soft fraction of a spot light's cone.
  std::optional<double> penumbra;

  // "color" (the light's own colour, as a handle) and "intensity"; other names go to the node.
  platform::Value getProperty(const std::string& name) override;
  // "intensity" takes a double (std::invalid_argument otherwise); other names go to the node.
  Object3D& setProperty(const std::string& name, const platform::Value& value) override;
  // "intensity", then the node's.
  ScalarStorage scalarStorage(const std::string& name) override;
  // The node copy without children (whatever `recursive` says), then the source's colour values into this
  // light's colour object and its intensity. Throws std::invalid_argument, changing nothing, when the source is
  // not a light.
  Object3D& copy(const Object3D& source, bool recursive = true) override;
  // A new light of this kind: the copy above, the kind's own settings (distance, angle, decay, penumbra, a copy of
  // the shadow settings) and, when recursive, clones of the children. A target that is one of the children
  // becomes the corresponding cloned child; any other target is cloned without its children.
  Pointer clone(bool recursive = true) const override;
  // The node's record with "color", "intensity", then "distance", "angle", "decay", "penumbra" when set and
  // "shadow" when there is one.
  platform::ValueMap toJSON(Object3dMeta* meta = nullptr) const override;
  // Disposes the shadow's render targets, when there is a shadow.
  void dispose() override;

 protected:
  // Takes the colour; throws std::invalid_argument "Light init color type is not support null " for a null one.
  explicit Light(ColorArgument color);
  // A new light of this kind with a colour of its own, for clone.
  virtual std::shared_ptr<Light> makeOfKind() const = 0;
};

}  // namespace terravox::engine
