#pragma once

#include <memory>
#include <string>

#include "platform/Future.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox::detail {

// Loads a packaged image for a shader effect. A failure always names the path, whatever the loader reported, so
// the caller's error says which file the pack lacks. `who` starts the message when the loader's did not name it.
platform::Future<std::shared_ptr<engine::Texture>> loadEffectTexture(std::string path, std::string who);

}  // namespace terravox::detail
