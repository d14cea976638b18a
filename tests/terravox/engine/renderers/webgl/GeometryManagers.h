/*
 * Test helpers: a fixture that builds the renderer's geometry managers on a recording gl object,
 * and builders for float attributes and point geometries. Each manager takes references to the
 * ones declared above it, so construction follows declaration order.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordingGl.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/renderers/webgl/WebGLAttributes.h"
#include "terravox/engine/renderers/webgl/WebGLBindingStates.h"
#include "terravox/engine/renderers/webgl/WebGLCapabilities.h"
#include "terravox/engine/renderers/webgl/WebGLExtensions.h"
#include "terravox/engine/renderers/webgl/WebGLGeometries.h"
#include "terravox/engine/renderers/webgl/WebGLInfo.h"
#include "terravox/engine/renderers/webgl/WebGLObjects.h"
#include "terravox_gl/native_array/Float32Array.h"

namespace terravox::engine::webgl_test {

// The geometry managers made as the renderer makes them, on the recording gl object; construction calls cleared.
struct GeometryManagers {
  // The body runs after every member is built, so this drops the gl calls the managers made while
  // being constructed.
  GeometryManagers() { gl.clearCalls(); }

  // Must stay first: every later member is built on it.
  terravox_test::RecordingGl gl;
  WebGLExtensions extensions{gl};
  WebGLCapabilities capabilities{gl, extensions, {}};
  WebGLInfo info{gl};
  WebGLAttributes attributes{gl, capabilities};
  WebGLBindingStates bindingStates{gl, extensions, attributes, capabilities};
  WebGLGeometries geometries{gl, attributes, info, bindingStates};
  WebGLObjects objects{geometries, attributes, info};
};

// itemSize is the number of values per vertex, so six values at itemSize 3 describe two vertices.
inline std::shared_ptr<Float32BufferAttribute> floats(const std::vector<double>& values, int itemSize) {
  return std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array::from(values), itemSize);
}

// A geometry whose "position" holds `vertices` zero points.
inline std::shared_ptr<BufferGeometry> pointsGeometry(size_t vertices) {
  auto geometry = std::make_shared<BufferGeometry>();
  // Three floats per vertex, so 4 vertices give a 12-value array.
  geometry->setAttribute("position", std::make_shared<Float32BufferAttribute>(terravox_gl::Float32Array(vertices * 3), 3));
  return geometry;
}

}  // namespace terravox::engine::webgl_test
