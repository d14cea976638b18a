/*
 * Sends a whole array uniform in one GL call chosen by the active info's type code. The
 * constructor works out the sampler kind and the per-item float count for vector and matrix codes,
 * and it rejects any code that is not a float, sampler, integer or unsigned code. setValue then
 * tries the sampler path, the scalar-float path, the packed block path and the signed and unsigned
 * integer paths, in that order.
 */
#include "terravox/engine/renderers/webgl/PureArrayUniform.h"

#include <algorithm>
#include <stdexcept>

#include "terravox/engine/renderers/webgl/WebGLTextures.h"
#include "terravox/engine/textures/Texture.h"
#include "terravox_gl/openGL/OpenGLContextDesktop.h"

namespace terravox::engine {

namespace {

// These are the type codes sent through the signed setters uniform1iv to uniform4iv below.
bool isIntegerType(int type) { return type == 5124 || type == 35670 || (type >= 35667 && type <= 35669) || (type >= 35671 && type <= 35673); }
// These are the type codes sent through the unsigned setters uniform1uiv to uniform4uiv below.
bool isUnsignedType(int type) { return type == 5125 || (type >= 36294 && type <= 36296); }

}  // namespace

PureArrayUniform::PureArrayUniform(UniformId id, terravox_gl::ActiveInfo info, int location)
    : WebGLUniformsHelper(std::move(id), location, info.size), info(std::move(info)) {
  // The sampler kind is looked up before the switch so that the default case can accept sampler
  // codes.
  samplerKind_ = detail::samplerKindOf(this->info.type);
  switch (this->info.type) {
    case 35664:
      blockSize_ = 2;
      break;
    case 35665:
      blockSize_ = 3;
      break;
    case 35666:
    case 35674:
      blockSize_ = 4;
      break;
    case 35675:
      blockSize_ = 9;
      break;
    case 35676:
      blockSize_ = 16;
      break;
    default:
      // Scalar float, sampler, integer and unsigned codes pass this check with blockSize_ left at
      // 0.
      if (this->info.type != 5126 && !samplerKind_ && !isIntegerType(this->info.type) &&
          !isUnsignedType(this->info.type)) {
        throw std::invalid_argument("getPureArraySetter id: " + toString(this->id) + " name: " + this->info.name +
                                    " type: " + std::to_string(this->info.type) + " has no array setter");
      }
  }
}

void PureArrayUniform::setValue(terravox_gl::OpenGLContextDesktop& gl, const UniformValue& value,
                                WebGLTextures* textures) {
  const std::shared_ptr<UniformList> list = value.list();
  // When there is no list, the call returns without touching GL.
  if (!list) return;
  // A negative size counts as 0. A 5-item list for an array declared with 4 elements reads 4
  // items.
  const size_t items = std::min(list->size(), static_cast<size_t>(std::max(size, 0)));
  if (samplerKind_) {
    if (!textures) return;
    // One unit is taken per item. All the units go to GL in a single uniform1iv, and each item's
    // texture is then bound to its unit.
    const std::vector<int>& units = detail::allocTexUnits(*textures, items);
    gl.uniform1iv(location, units);
    for (size_t i = 0; i < items; ++i) detail::bindSampler(*textures, *samplerKind_, (*list)[i].texture().get(), units[i]);
    return;
  }
  const int type = info.type;
  if (type == 5126) {
    std::vector<double> numbers;
    for (size_t i = 0; i < items; ++i) numbers.push_back((*list)[i].asDouble());
    gl.uniform1fv(location, numbers);
    return;
  }
  if (blockSize_ > 0) {
    // The packed floats come from detail::flatten, which is given the declared count and the
    // per-item width set in the constructor.
    const std::span<const float> packed = detail::flatten(*list, size, blockSize_);
    switch (type) {
      case 35664:
        gl.uniform2fv(location, packed);
        break;
      case 35665:
        gl.uniform3fv(location, packed);
        break;
      case 35666:
        gl.uniform4fv(location, packed);
        break;
      case 35674:
        gl.uniformMatrix2fv(location, false, packed);
        break;
      case 35675:
        gl.uniformMatrix3fv(location, false, packed);
        break;
      case 35676:
        gl.uniformMatrix4fv(location, false, packed);
        break;
    }
    return;
  }
  // Integer and unsigned codes take their numbers from detail::componentsOf applied to the whole
  // value.
  const std::vector<double> numbers = detail::componentsOf(value);
  if (isIntegerType(type)) {
    const std::vector<int> ints(numbers.begin(), numbers.end());
    if (type == 5124 || type == 35670) {
      gl.uniform1iv(location, ints);
    } else if (type == 35667 || type == 35671) {
      gl.uniform2iv(location, ints);
    } else if (type == 35668 || type == 35672) {
      gl.uniform3iv(location, ints);
    } else {
      gl.uniform4iv(location, ints);
    }
    return;
  }
  std::vector<uint32_t> unsignedValues;
  // Converting through int64_t first makes a negative number wrap modulo 2^32, so -1 becomes
  // 4294967295 instead of an out-of-range float-to-unsigned conversion.
  for (double n : numbers) unsignedValues.push_back(static_cast<uint32_t>(static_cast<int64_t>(n)));
  // Reaching this point means the code is one of the four unsigned codes the constructor accepted,
  // so exactly one of these calls runs.
  if (type == 5125) gl.uniform1uiv(location, unsignedValues);
  if (type == 36294) gl.uniform2uiv(location, unsignedValues);
  if (type == 36295) gl.uniform3uiv(location, unsignedValues);
  if (type == 36296) gl.uniform4uiv(location, unsignedValues);
}

}  // namespace terravox::engine
