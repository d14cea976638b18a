/*
 * Builds the scene objects of OBJ text. `parse` reads the text into a ParserState and closes its
 * last object. The `buildGroup` coroutine then turns each object with vertices into a Mesh,
 * LineSegments or Points, handing the object's float blocks to attributes and picking one material
 * per material use, with a draw group for each use when there are several. `load` gives a new
 * FileLoader the path, headers and credentials, and gives a new OBJLoader the material library.
 * `loadAndParse` then reads the text, parses it and rethrows any failure through
 * detail::namingFile with the url. The ParserState and the creator are held by shared pointer
 * across every suspension.
 */
#include "terravox/addons/loaders/OBJLoader.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Promise.h"
#include "terravox/addons/loaders/ParserState.h"
#include "terravox/addons/loaders/detail/LoadOutcome.h"
#include "terravox/addons/loaders/detail/ObjTextReader.h"
#include "terravox/engine/core/BufferGeometry.h"
#include "terravox/engine/core/Float32BufferAttribute.h"
#include "terravox/engine/loaders/FileLoader.h"
#include "terravox/engine/materials/LineBasicMaterial.h"
#include "terravox/engine/materials/MeshPhongMaterial.h"
#include "terravox/engine/materials/PointsMaterial.h"
#include "terravox/engine/objects/LineSegments.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/objects/Points.h"

namespace terravox::addons {

namespace {

using engine::Material;
using Result = OBJLoader::Result;

constexpr std::string_view messagePrefix = "ENGINE.OBJLoader: ";

// Copies a file-wide list into a new Float32Array of the same length and leaves the list intact;
// it is used for the bare-vertex point cloud.
template <typename Number>
std::shared_ptr<engine::Float32BufferAttribute> attributeOf(const detail::ChunkedList<Number>& values, int itemSize) {
  terravox_gl::Float32Array array(values.size());
  values.copyTo(array.span().data());
  return std::make_shared<engine::Float32BufferAttribute>(std::move(array), itemSize);
}

// The attribute over the list's own block; the list is empty afterwards.
std::shared_ptr<engine::Float32BufferAttribute> attributeOf(detail::FloatBlockList& values, int itemSize) {
  return std::make_shared<engine::Float32BufferAttribute>(values.release(), itemSize);
}

// The fallback points material: size 1 for defaults and bare vertices, size 10 for library
// materials adapted to points.
std::shared_ptr<Material> defaultPointsMaterial(double size) {
  return std::make_shared<engine::PointsMaterial>(platform::ValueMap{{"size", size}, {"sizeAttenuation", false}});
}

// A library material as a line or points object can draw it: the common settings and colour of the library's
// material in a material of the object's kind.
std::shared_ptr<Material> adaptedToKind(const std::shared_ptr<Material>& created, bool isLine, bool isPoints) {
  // Each call makes a new material, so an adapted library material is not shared between uses. A
  // library material already of the object's kind, and any material of a mesh, is returned as it
  // is.
  if (isLine && !std::dynamic_pointer_cast<engine::LineBasicMaterial>(created)) {
    auto line = std::make_shared<engine::LineBasicMaterial>();
    line->Material::copy(*created);
    line->color->copy(*created->color);
    line->fog = created->fog;
    return line;
  }
  if (isPoints && !std::dynamic_pointer_cast<engine::PointsMaterial>(created)) {
    auto points = defaultPointsMaterial(10);
    points->Material::copy(*created);
    points->color->copy(*created->color);
    points->map = created->map;
    points->alphaMap = created->alphaMap;
    points->fog = created->fog;
    // Material::copy carries the common settings only; size and attenuation stay those of a library point.
    points->size = 10;
    points->sizeAttenuation = false;
    return points;
  }
  return created;
}

platform::Future<Result> buildGroup(std::shared_ptr<ParserState> state, std::shared_ptr<MaterialCreator> creator) {
  auto container = std::make_shared<engine::Group>();
  // False only when the single object has no vertices, as in a file of bare "v" lines: the
  // constructor's initial object is still the only one and got no faces, lines or points. Several
  // objects without vertices give an empty group.
  const bool hasPrimitives = !(state->objects.size() == 1 && state->objects[0]->geometry.vertices.empty());

  if (hasPrimitives) {
    for (const std::shared_ptr<ParseStateObject>& object : state->objects) {
      ParseStateObject::Geometry& source = object->geometry;
      if (source.vertices.empty()) continue;
      // The type is set by the object's last line or point statement and is never reset by faces,
      // so one line statement makes the whole object LineSegments.
      const bool isLine = source.type == "Line";
      const bool isPoints = source.type == "Points";
      const size_t vertexCount = source.vertices.size() / 3;

      auto geometry = std::make_shared<engine::BufferGeometry>();
      geometry->setAttribute("position", attributeOf(source.vertices, 3));
      // An attribute shorter than the positions would have the renderer read past its buffer: lines and points
      // add no normals, and only some "v" lines may carry colours.
      if (!source.normals.empty() && source.normals.size() / 3 == vertexCount) {
        geometry->setAttribute("normal", attributeOf(source.normals, 3));
      }
      const bool hasVertexColors = !source.colors.empty() && source.colors.size() / 3 == vertexCount;
      if (hasVertexColors) geometry->setAttribute("color", attributeOf(source.colors, 3));
      // hasUVIndices is set by faces only, so an object made of line statements alone gets no uv
      // attribute.
      if (source.hasUVIndices && source.uvs.size() / 2 == vertexCount) {
        geometry->setAttribute("uv", attributeOf(source.uvs, 2));
      }
      // The attributes own the blocks they took over; what no attribute took goes now.
      source.vertices.clear();
      source.normals.clear();
      source.colors.clear();
      source.uvs.clear();

      std::vector<std::shared_ptr<Material>> created;
      for (const ParseStateMaterial& sourceMaterial : object->materials) {
        // Lines and point clouds get materials of their own kind, so their key says the kind: a mesh under the
        // same name must not be drawn with a line or points material.
        const std::string key = sourceMaterial.name + "_" + (sourceMaterial.smooth ? "true" : "false") + "_" +
                                (hasVertexColors ? "true" : "false") + (isLine ? "_line" : isPoints ? "_points" : "");
        // For example, a smooth mesh use of "brick" without vertex colours has the key
        // "brick_true_false", and its line use has "brick_true_false_line".
        std::shared_ptr<Material> material;
        if (const auto cached = state->materials.find(key); cached != state->materials.end()) {
          material = cached->second;
        }
        // The creator is asked for every use, one after the other. A material it returns replaces
        // the cached default and is never cached here, while a null result keeps the cached or new
        // default.
        if (creator) {
          platform::Future<std::shared_ptr<Material>> request = creator->create(sourceMaterial.name);
          std::shared_ptr<Material> fromLibrary = co_await request;
          if (fromLibrary) material = adaptedToKind(fromLibrary, isLine, isPoints);
        }
        // Stored under the key, so later uses in the file with the same name, smoothing, colours
        // and kind share this default.
        if (!material) {
          if (isLine) {
            material = std::make_shared<engine::LineBasicMaterial>();
          } else if (isPoints) {
            material = defaultPointsMaterial(1);
          } else {
            material = std::make_shared<engine::MeshPhongMaterial>();
          }
          material->name = sourceMaterial.name;
          material->flatShading = !sourceMaterial.smooth;
          material->vertexColors = hasVertexColors;
          state->materials[key] = material;
        }
        created.push_back(std::move(material));
      }

      engine::MaterialSlot slot;
      // Every finalized object has at least one material. With one, the whole geometry uses it
      // without groups. With several, use i becomes a draw group with material index i; for
      // example, ranges starting at 0 with count 6 and at 6 with count 3 give groups with indices
      // 0 and 1.
      if (created.size() == 1) {
        slot = created.front();
      } else {
        for (size_t i = 0; i < object->materials.size(); ++i) {
          const ParseStateMaterial& sourceMaterial = object->materials[i];
          geometry->addGroup(sourceMaterial.groupStart, sourceMaterial.groupCount, static_cast<int64_t>(i));
        }
        slot = std::move(created);
      }

      std::shared_ptr<engine::Object3D> drawable;
      if (isLine) {
        drawable = std::make_shared<engine::LineSegments>(geometry, std::move(slot));
      } else if (isPoints) {
        drawable = std::make_shared<engine::Points>(geometry, std::move(slot));
      } else {
        drawable = std::make_shared<engine::Mesh>(geometry, std::move(slot));
      }
      drawable->name = object->name;
      container->add(drawable);
    }
  } else if (!state->vertices.empty()) {
    // A file of bare vertices is shown as a point cloud.
    auto geometry = std::make_shared<engine::BufferGeometry>();
    // The file-wide lists are copied, not released; colours are used only when every vertex had
    // one.
    geometry->setAttribute("position", attributeOf(state->vertices, 3));
    auto material = defaultPointsMaterial(1);
    if (!state->colors.empty() && state->colors.size() == state->vertices.size()) {
      geometry->setAttribute("color", attributeOf(state->colors, 3));
      material->vertexColors = true;
    }
    container->add(std::make_shared<engine::Points>(geometry, material));
  }
  co_return container;
}

// Arguments are taken by value because the coroutine outlives the caller's frame. A failure of the
// read, the text conversion or the parse is caught and rethrown as one error that names the url.
platform::Future<Result> loadAndParse(std::shared_ptr<engine::FileLoader> fileLoader, std::string url,
                                      std::shared_ptr<OBJLoader> parser) {
  platform::Future<engine::FileLoader::Response> request = fileLoader->loadAsync(url);
  std::exception_ptr failure;
  try {
    const engine::FileLoader::Response response = co_await request;
    platform::Future<Result> parsed = parser->parse(response.text());
    Result group = co_await parsed;
    co_return group;
  } catch (...) {
    failure = std::current_exception();
  }
  throw detail::namingFile(messagePrefix, url, failure);
}

}  // namespace

OBJLoader::OBJLoader(std::shared_ptr<engine::LoadingManager> manager) : Loader(std::move(manager)) {}

OBJLoader& OBJLoader::setMaterials(std::shared_ptr<MaterialCreator> creator) {
  materials = std::move(creator);
  return *this;
}

platform::Future<Result> OBJLoader::load(const std::string& url, std::function<void(const Result&)> onLoad) {
  auto fileLoader = std::make_shared<engine::FileLoader>(manager);
  fileLoader->setPath(path);
  fileLoader->requestHeader = requestHeader;
  fileLoader->withCredentials = withCredentials;
  // The parse runs on a copy of the settings, so the load does not depend on this loader staying alive.
  auto parser = std::make_shared<OBJLoader>(manager);
  parser->materials = materials;
  return detail::deliveredThrough(loadAndParse(std::move(fileLoader), url, std::move(parser)), std::move(onLoad));
}

platform::Future<Result> OBJLoader::loadAsync(const std::string& url) {
  return load(url, nullptr);
}

// Errors while reading the text are returned as a failed future rather than thrown. `finalize`
// must run before building: it closes the last object's open material range (end and count -1) and
// prunes its empty materials.
platform::Future<Result> OBJLoader::parse(std::string_view text) const {
  auto state = std::make_shared<ParserState>();
  try {
    detail::readObjText(text, *state);
    state->finalize();
  } catch (...) {
    return platform::makeFailedFuture<Result>(std::current_exception());
  }
  return buildGroup(std::move(state), materials);
}

}  // namespace terravox::addons
