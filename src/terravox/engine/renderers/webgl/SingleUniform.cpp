/*
 * Uploads one non-array uniform and skips the GL call when the value matches what was last sent.
 * The constructor maps the active info's type code to a Setter once. setValue dispatches on that
 * Setter, reads the value's kind, and compares either through the base's array cache
 * (sendIfChanged) or, for 3x3 and 4x4 matrices, through a separate float snapshot
 * (sendMatrixIfChanged). setMatrix is a direct path for a matrix held outside a UniformValue.
 * Samplers take a fresh texture unit from WebGLTextures on every upload and send the unit number
 * only when it changed.
 */
#include "terravox/engine/renderers/webgl/SingleUniform.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <variant>

#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Matrix3.h"
#include "terravox/engine/math/Matrix4.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/math/Vector3.h"
#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {

// The object a value holds of kind T, reached through the value's own handle (a copy of the handle would cost two
// atomic count updates per upload); null when it holds another kind.
template <typename T>
const T* heldBy(const UniformValue& value) {
  // get_if on the value's variant gives a pointer to the stored handle, or null when another
  // alternative is held.
  const auto* handle = std::get_if<std::shared_ptr<T>>(&value.data());
  return handle != nullptr ? handle->get() : nullptr;
}

std::vector<int> toInts(const std::vector<double>& values) {
  // Each double is truncated toward zero, so 2.9 becomes 2 and -1.5 becomes -1.
  return std::vector<int>(values.begin(), values.end());
}

std::vector<uint32_t> toUnsigned(const std::vector<double>& values) {
  std::vector<uint32_t> out;
  // Converting through int64_t makes negatives wrap modulo 2^32, so -1 is sent as 4294967295.
  for (double v : values) out.push_back(static_cast<uint32_t>(static_cast<int64_t>(v)));
  return out;
}

// Each double is narrowed to float, the width the fv setters take.
std::vector<float> toFloats(const std::vector<double>& values) { return std::vector<float>(values.begin(), values.end()); }

}  // namespace

SingleUniform::SingleUniform(UniformId id, terravox_gl::ActiveInfo info, int location)
    : WebGLUniformsHelper(std::move(id), location, 0), info(std::move(info)) {
  // The sampler kind is looked up before the switch so that the default case can accept sampler
  // codes.
  samplerKind_ = detail::samplerKindOf(this->info.type);
  switch (this->info.type) {
    case 5126:
      setter_ = Setter::V1f;
      break;
    case 35664:
      setter_ = Setter::V2f;
      break;
    case 35665:
      setter_ = Setter::V3f;
      break;
    case 35666:
      setter_ = Setter::V4f;
      break;
    case 35674:
      setter_ = Setter::M2;
      break;
    case 35675:
      setter_ = Setter::M3;
      break;
    case 35676:
      setter_ = Setter::M4;
      break;
    case 5124:
    case 35670:
      setter_ = Setter::V1i;
      break;
    case 35667:
    case 35671:
      setter_ = Setter::V2i;
      break;
    case 35668:
    case 35672:
      setter_ = Setter::V3i;
      break;
    case 35669:
    case 35673:
      setter_ = Setter::V4i;
      break;
    case 5125:
      setter_ = Setter::V1ui;
      break;
    case 36294:
    case 36295:
    case 36296:
      setter_ = Setter::VNui;
      break;
    default:
      // Every code without a setter of its own must be a sampler; otherwise construction fails
      // with the name, size and type in the message.
      if (!samplerKind_) {
        throw std::invalid_argument("getSingularSetter id: " + toString(this->id) + " name: " + this->info.name +
                                    " size: " + std::to_string(this->info.size) +
                                    " type: " + std::to_string(this->info.type) + "  ");
      }
      setter_ = Setter::Sampler;
  }
}

template <typename Values, typename Send>
void SingleUniform::sendIfChanged(const Values& values, Send send) {
  // An empty component list sends nothing. arraysEqual and copyArray are the base's comparison
  // cache, so a repeated value costs no GL call.
  if (values.empty() || arraysEqual(values)) return;
  send(values);
  copyArray(values);
}

template <size_t N, typename Send>
void SingleUniform::sendMatrixIfChanged(const std::array<float, N>& elements, Send send) {
  static_assert(N <= 16);
  // Before the first send there is nothing to compare against, so the first call always reaches
  // GL.
  if (matrixSent_) {
    bool same = true;
    // From the end: a per-draw matrix mostly differs from the last one in its translation, its last column.
    for (size_t i = N; same && i-- > 0;) same = sentMatrix_[i] == elements[i];
    if (same) return;
  }
  send();
  // Only the first N floats of the snapshot are written; the static_assert keeps N within its 16
  // slots, so a 3x3 matrix uses 9 of them.
  std::copy(elements.begin(), elements.end(), sentMatrix_.begin());
  matrixSent_ = true;
}

void SingleUniform::setMatrix(terravox_gl::OpenGLContextDesktop& gl, const Matrix4& matrix,
                              WebGLTextures* textures) {
  // For any setter other than M4, the matrix is wrapped as a UniformValue and handled by
  // setValue's switch.
  if (setter_ != Setter::M4) {
    // Another GL type takes the general path; the value only refers to the matrix, which outlives the call.
    setValue(gl, UniformValue(std::shared_ptr<Matrix4>(std::shared_ptr<void>(), const_cast<Matrix4*>(&matrix))),
             textures);
    return;
  }
  // The snapshot is compared float by float, so rewriting the same matrix every frame sends
  // nothing.
  sendMatrixIfChanged(matrix.elements,
                      [&] { gl.uniformMatrix4fv(location, false, std::span<const float>(matrix.elements)); });
}

void SingleUniform::setMatrix(terravox_gl::OpenGLContextDesktop& gl, const Matrix3& matrix,
                              WebGLTextures* textures) {
  // For any setter other than M3, the matrix is wrapped as a UniformValue and handled by
  // setValue's switch.
  if (setter_ != Setter::M3) {
    setValue(gl, UniformValue(std::shared_ptr<Matrix3>(std::shared_ptr<void>(), const_cast<Matrix3*>(&matrix))),
             textures);
    return;
  }
  sendMatrixIfChanged(matrix.elements,
                      [&] { gl.uniformMatrix3fv(location, false, std::span<const float>(matrix.elements)); });
}

void SingleUniform::setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value, WebGLTextures* textures) {
  using Kind = UniformValue::Kind;
  const int loc = location;
  switch (setter_) {
    case Setter::V1f: {
      // A value that is not a number sends nothing and leaves the cache as it was.
      if (!value.isNumber()) return;
      // Wrapping the number in a one-element array lets it use the same array cache as the vector
      // setters.
      sendIfChanged(std::array<double, 1>{value.asDouble()}, [&](const auto& v) { gl.uniform1f(loc, v[0]); });
      return;
    }
    case Setter::V2f: {
      if (value.kind() != Kind::Vector2) return;
      const Vector2& v = *heldBy<Vector2>(value);
      // A value that is not a Vector2 was rejected above, so heldBy cannot return null here.
      sendIfChanged(std::array<double, 2>{v.x, v.y}, [&](const auto& c) { gl.uniform2f(loc, c[0], c[1]); });
      return;
    }
    case Setter::V3f: {
      const auto send3f = [&](const auto& c) { gl.uniform3f(loc, c[0], c[1], c[2]); };
      if (value.kind() == Kind::Vector3) {
        const Vector3& v = *heldBy<Vector3>(value);
        // A Vector3 and a Color fill the same cache. A colour (1, 0, 0) sent after a vector (1, 0,
        // 0) therefore sends nothing.
        sendIfChanged(std::array<double, 3>{v.x, v.y, v.z}, send3f);
      } else if (value.kind() == Kind::Color) {
        const Color& c = *heldBy<Color>(value);
        sendIfChanged(std::array<double, 3>{c.r, c.g, c.b}, send3f);
      } else if (value.kind() == Kind::List) {
        // A list's components are narrowed to float and sent with uniform3fv.
        sendIfChanged(detail::componentsOf(value),
                      [&](const std::vector<double>& c) { gl.uniform3fv(loc, std::span<const float>(toFloats(c))); });
      }
      return;
    }
    case Setter::V4f: {
      std::vector<double> v = detail::componentsOf(value);
      // A Color gets 1.0 appended as its alpha. A list is padded with zeros or cut to four, so
      // [0.5, 0.5] becomes [0.5, 0.5, 0, 0].
      if (value.kind() == Kind::Color) v.push_back(1.0);
      if (value.kind() == Kind::List) v.resize(4, 0.0);
      // Any other kind that does not yield exactly four components sends nothing.
      if (v.size() != 4) return;
      sendIfChanged(v, [&](const std::vector<double>& c) { gl.uniform4f(loc, c[0], c[1], c[2], c[3]); });
      return;
    }
    case Setter::M2: {
      std::vector<double> v = detail::componentsOf(value);
      // Fewer than four components send nothing; more are cut to the first four.
      if (v.size() < 4) return;
      v.resize(4);
      sendIfChanged(v, [&](const std::vector<double>& c) { gl.uniformMatrix2fv(loc, false, c); });
      return;
    }
    case Setter::M3: {
      if (value.kind() != Kind::Matrix3) return;
      const Matrix3* matrix = heldBy<Matrix3>(value);
      sendMatrixIfChanged(matrix->elements, [&] {
        gl.uniformMatrix3fv(loc, false, std::span<const float>(matrix->elements));
      });
      return;
    }
    case Setter::M4: {
      if (value.kind() != Kind::Matrix4) return;
      const Matrix4* matrix = heldBy<Matrix4>(value);
      sendMatrixIfChanged(matrix->elements, [&] {
        gl.uniformMatrix4fv(loc, false, std::span<const float>(matrix->elements));
      });
      return;
    }
    case Setter::V1i: {
      // The cache keeps the raw bool or number rather than the converted int. A number is
      // truncated for GL, so 2.7 is sent as 2.
      CachedValue raw;
      int sent = 0;
      if ((value.kind() == Kind::Bool)) {
        raw = value.asBool();
        sent = value.asBool() ? 1 : 0;
      } else if (value.isNumber()) {
        raw = value.asDouble();
        sent = static_cast<int>(value.asDouble());
      } else {
        return;
      }
      if (!cache.empty() && cache[0] == raw) return;
      gl.uniform1i(loc, sent);
      // The cache gets its single slot on the first send.
      if (cache.empty()) cache.resize(1, CachedValue(0.0));
      cache[0] = raw;
      return;
    }
    case Setter::V2i:
      if (value.kind() != Kind::Vector2) return;
      sendIfChanged(detail::componentsOf(value), [&](const std::vector<double>& c) { gl.uniform2iv(loc, toInts(c)); });
      return;
    case Setter::V3i:
      // Integer vectors of three or four components come only from lists with at least that many
      // items.
      if (value.kind() != Kind::List || value.list()->size() < 3) return;
      sendIfChanged(detail::componentsOf(value), [&](const std::vector<double>& c) { gl.uniform3iv(loc, toInts(c)); });
      return;
    case Setter::V4i:
      if (value.kind() != Kind::List || value.list()->size() < 4) return;
      sendIfChanged(detail::componentsOf(value), [&](const std::vector<double>& c) { gl.uniform4iv(loc, toInts(c)); });
      return;
    case Setter::V1ui:
      if (!value.isNumber()) return;
      sendIfChanged(std::array<double, 1>{value.asDouble()}, [&](const auto& c) {
        gl.uniform1ui(loc, static_cast<uint32_t>(static_cast<int64_t>(c[0])));
      });
      return;
    case Setter::VNui: {
      if (value.kind() != Kind::List) return;
      // The component count follows the code's place among the three unsigned vector codes.
      const int count = info.type == 36294 ? 2 : info.type == 36295 ? 3 : 4;
      // A list shorter than the vector's component count sends nothing.
      if (static_cast<int>(value.list()->size()) < count) return;
      sendIfChanged(detail::componentsOf(value), [&](const std::vector<double>& c) {
        const std::vector<uint32_t> u = toUnsigned(c);
        if (count == 2) gl.uniform2uiv(loc, u);
        if (count == 3) gl.uniform3uiv(loc, u);
        if (count == 4) gl.uniform4uiv(loc, u);
      });
      return;
    }
    case Setter::Sampler:
      // Without a texture manager no unit can be allocated, so nothing is sent or bound.
      if (textures) setSampler(gl, value.texture().get(), *textures);
      return;
  }
}

void SingleUniform::setTexture(terravox_gl::OpenGLContextDesktop& gl, Texture& texture, WebGLTextures& textures) {
  // A leaf that is not a sampler ignores the texture.
  if (samplerKind_) setSampler(gl, &texture, textures);
}

void SingleUniform::setSampler(terravox_gl::OpenGLContextDesktop& gl, Texture* texture, WebGLTextures& textures) {
  // A unit is taken on every call, so the number depends on the order uniforms are uploaded in.
  // The integer reaches GL only when it differs from the cached one, but the bind below happens on
  // every call.
  const int unit = textures.allocateTextureUnit();
  const CachedValue raw = static_cast<double>(unit);
  if (cache.empty() || cache[0] != raw) {
    gl.uniform1i(location, unit);
    if (cache.empty()) cache.resize(1, CachedValue(0.0));
    cache[0] = raw;
  }
  detail::bindSampler(textures, *samplerKind_, texture, unit);
}

}  // namespace terravox::engine
