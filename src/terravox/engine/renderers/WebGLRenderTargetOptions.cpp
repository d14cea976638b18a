/*
 * Reads render-target options from a loosely typed parameter map and writes them back out. The
 * constructor fetches each known key through present, which treats a missing key and a null value
 * alike, and then checks the value's kind. Integers go through readInteger, flags through
 * readFlag, and the depth buffer, depth texture and sample count are checked inline. Any mismatch
 * throws through throwKind, so the keys after it are not read. toJSON turns every field back into
 * a value, with empty optionals written as null.
 */
#include "terravox/engine/renderers/WebGLRenderTargetOptions.h"

#include <stdexcept>
#include <string>

#include "terravox/engine/textures/Texture.h"

namespace terravox::engine {

namespace {

// A missing key and a null value both count as absent, so the field keeps its default.
const platform::Value* present(const platform::ValueMap& map, const char* key) {
  const platform::Value* value = map.find(key);
  return value != nullptr && !value->isNull() ? value : nullptr;
}

// For example, wrapS holding a string gives: WebGLRenderTargetOptions: "wrapS" must be an integer,
// got followed by the value's type name.
[[noreturn]] void throwKind(const char* key, const char* wanted, const platform::Value& value) {
  throw std::invalid_argument(std::string("WebGLRenderTargetOptions: \"") + key + "\" must be " + wanted + ", got " +
                              value.typeName());
}

// Only an integer value is accepted; a float such as 2.0 throws rather than being rounded.
void readInteger(const platform::ValueMap& map, const char* key, std::optional<int>& field) {
  if (const platform::Value* value = present(map, key)) {
    if (!value->isInt()) throwKind(key, "an integer", *value);
    field = static_cast<int>(value->asInt());
  }
}

// Absent leaves the field's default false; only a real bool is taken.
void readFlag(const platform::ValueMap& map, const char* key, bool& field) {
  if (const platform::Value* value = present(map, key)) {
    if (!value->isBool()) throwKind(key, "a bool", *value);
    field = value->asBool();
  }
}

template <typename T>
platform::Value valueOf(const std::optional<T>& field) {
  // An empty optional becomes null, so every key is present in the output map.
  return field ? platform::Value(*field) : platform::Value();
}

}  // namespace

WebGLRenderTargetOptions::WebGLRenderTargetOptions(const platform::ValueMap& map) {
  readInteger(map, "wrapS", wrapS);
  readInteger(map, "wrapT", wrapT);
  readInteger(map, "magFilter", magFilter);
  readInteger(map, "minFilter", minFilter);
  readInteger(map, "format", format);
  readInteger(map, "type", type);
  readInteger(map, "anisotropy", anisotropy);
  // Inline because the field is optional<bool>, which readFlag's bool& does not take.
  if (const platform::Value* value = present(map, "depthBuffer")) {
    if (!value->isBool()) throwKind("depthBuffer", "a bool", *value);
    depthBuffer = value->asBool();
  }
  readInteger(map, "mapping", mapping);
  readFlag(map, "generateMipmaps", generateMipmaps);
  // asObject gives null for anything that is not a Texture object, and that null is turned into
  // the kind error.
  if (const platform::Value* value = present(map, "depthTexture")) {
    depthTexture = value->asObject<Texture>();
    if (!depthTexture) throwKind("depthTexture", "a texture", *value);
  }
  readInteger(map, "encoding", encoding);
  readFlag(map, "useMultisampleRenderToTexture", useMultisampleRenderToTexture);
  readFlag(map, "ignoreDepth", ignoreDepth);
  readFlag(map, "useRenderToTexture", useRenderToTexture);
  // Inline because the field is an int64_t optional, which readInteger's optional<int> does not
  // take; the whole 64-bit value is kept.
  if (const platform::Value* value = present(map, "samples")) {
    if (!value->isInt()) throwKind("samples", "an integer", *value);
    samples = value->asInt();
  }
}

platform::ValueMap WebGLRenderTargetOptions::toJSON() const {
  // The plain flags are written as they stand. stencilBuffer always carries its default here, as
  // the constructor never sets it.
  return platform::ValueMap{{"wrapS", valueOf(wrapS)},
                            {"wrapT", valueOf(wrapT)},
                            {"magFilter", valueOf(magFilter)},
                            {"minFilter", valueOf(minFilter)},
                            {"format", valueOf(format)},
                            {"type", valueOf(type)},
                            {"anisotropy", valueOf(anisotropy)},
                            {"depthBuffer", valueOf(depthBuffer)},
                            {"mapping", valueOf(mapping)},
                            {"stencilBuffer", stencilBuffer},
                            {"generateMipmaps", generateMipmaps},
                            {"depthTexture", depthTexture ? platform::Value(depthTexture) : platform::Value()},
                            {"encoding", valueOf(encoding)},
                            {"useMultisampleRenderToTexture", useMultisampleRenderToTexture},
                            {"ignoreDepth", ignoreDepth},
                            {"useRenderToTexture", useRenderToTexture},
                            {"samples", valueOf(samples)}};
}

}  // namespace terravox::engine
