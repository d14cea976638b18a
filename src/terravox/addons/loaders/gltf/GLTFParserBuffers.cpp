// The parser's buffers, buffer views and accessors: every offset, length, stride, count and sparse index of the
// document is checked against the real byte sizes before anything is allocated or written.

#include <cstring>
#include <exception>
#include <stdexcept>
#include <utility>

#include "terravox/addons/loaders/detail/ModelUri.h"
#include "terravox/addons/loaders/gltf/GLTFHelper.h"
#include "terravox/addons/loaders/gltf/GLTFParser.h"
#include "terravox/addons/loaders/gltf/GLTypeData.h"
#include "terravox/addons/loaders/gltf/detail/GLTFJson.h"
#include "terravox/engine/core/InterleavedBuffer.h"
#include "terravox/engine/core/InterleavedBufferAttribute.h"

namespace terravox::addons {

using platform::Value;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace gltf_parser_buffers_detail {

// A sparse accessor without a buffer view has no bytes its count could be checked against.
constexpr uint64_t kMaximumSparseOnlyElements = uint64_t{1} << 24;

// Describes one element of an accessor: itemSize is the number of components from its "type",
// typeData and elementSize give the component type and its byte width, and itemBytes is the whole
// element. For example, 3 components of 4 bytes each give itemBytes 12.
struct AccessorShape {
  int itemSize = 0;
  GLTypeData typeData{0};
  size_t elementSize = 0;
  uint64_t itemBytes = 0;
};

AccessorShape shapeOf(const Value& accessor, const std::string& where) {
  const Value& type = accessor.get("type");
  // A "type" that is not a string, or is not a key of WEBGL_TYPE_SIZES, reaches the error below.
  const auto size = type.isString() ? WEBGL_TYPE_SIZES.find(type.asString()) : WEBGL_TYPE_SIZES.end();
  if (size == WEBGL_TYPE_SIZES.end()) {
    throw detail::gltfError(where + " has an unsupported \"type\": " + detail::jsText(type) + ".");
  }
  const Value& componentType = accessor.get("componentType");
  AccessorShape shape;
  shape.itemSize = size->second;
  // A "componentType" that is not an integer is passed on as -1. Any component type for which
  // getBytesPerElement gives no size is rejected just below.
  shape.typeData = GLTypeData(componentType.isInt() ? componentType.asInt() : -1);
  const std::optional<size_t> elementSize = shape.typeData.getBytesPerElement();
  if (!elementSize) {
    throw detail::gltfError(where + " has an unsupported \"componentType\": " + detail::jsText(componentType) + ".");
  }
  shape.elementSize = *elementSize;
  // Computed in 64 bits, so the stride and offset checks in loadAccessor compare against a product
  // that cannot wrap.
  shape.itemBytes = static_cast<uint64_t>(shape.itemSize) * shape.elementSize;
  return shape;
}

// The same elements as a plain attribute of their own, whatever layout the source has.
std::shared_ptr<engine::BufferAttribute> plainCopyOf(const engine::BaseBufferAttribute& source,
                                                     const GLTypeData& typeData) {
  // Every component is read through requireComponent, so an interleaved source is unpacked into a
  // tightly packed array of count * itemSize numbers. The normalized flag is carried over.
  const int itemSize = source.itemSize();
  std::unique_ptr<terravox_gl::NativeArray> array = typeData.createList(source.count() * itemSize);
  for (size_t i = 0; i < source.count(); ++i) {
    for (int k = 0; k < itemSize; ++k) {
      array->setNumberAt(i * itemSize + k, source.requireComponent(i, static_cast<size_t>(k)).toDouble());
    }
  }
  return GLTypeData::createBufferAttribute(std::move(array), itemSize, source.normalized);
}

}  // namespace gltf_parser_buffers_detail
using namespace gltf_parser_buffers_detail;

platform::Future<GLTFByteBuffer> GLTFParser::loadBuffer(size_t bufferIndex) {
  const Value bufferDefinition = definition("buffers", bufferIndex);
  const std::string where = detail::entryName("buffers", bufferIndex);
  const Value& type = bufferDefinition.get("type");
  // A buffer may leave "type" out; if it is set, only "arraybuffer" is accepted.
  if (!type.isNull() && !(type.isString() && type.asString() == "arraybuffer")) {
    throw detail::gltfError(detail::jsText(type) + " buffer type is not supported.");
  }

  const Value& uri = bufferDefinition.get("uri");
  if (uri.isNull()) {
    // Only buffer 0 may omit "uri", and only when the binary extension is registered and holds a
    // body; every other case throws.
    if (bufferIndex == 0) {
      const auto binary = extensions.find(EXTENSIONS.at("KHR_BINARY_GLTF"));
      const auto* container =
          binary == extensions.end() ? nullptr : dynamic_cast<const GLTFBinaryExtension*>(binary->second.get());
      if (container != nullptr && container->body) co_return *container->body;
    }
    throw detail::gltfError(where + " has no \"uri\" and the file has no binary chunk to stand for it.");
  }
  if (!uri.isString()) throw detail::gltfError(where + " \"uri\" is not a text.");

  std::string address;
  try {
    // A uri that cannot be resolved against options.path raises std::invalid_argument, which is
    // rethrown as a glTF error.
    address = detail::resolveModelUri(options.path, uri.asString());
  } catch (const std::invalid_argument& e) {
    throw detail::gltfError(std::string("Failed to load buffer: ") + e.what());
  }

  platform::Future<engine::FileLoader::Response> fetching = fileLoader.loadAsync(address);
  // The failure is captured here and rethrown below. Only std::exception failures are rewrapped
  // with the buffer's uri; any other thrown object propagates unchanged.
  std::exception_ptr failure;
  engine::FileLoader::Response response;
  try {
    response = co_await fetching;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      throw detail::gltfError("Failed to load buffer \"" + uri.asString() + "\": " + e.what());
    }
  }
  // A response that arrives but carries no bytes is also an error.
  if (!response.isBytes()) throw detail::gltfError("Buffer \"" + uri.asString() + "\" delivered no bytes.");
  co_return GLTFByteBuffer(response.sharedBytes());
}

platform::Future<GLTFByteBuffer> GLTFParser::loadBufferView(size_t bufferViewIndex) {
  const Value view = definition("bufferViews", bufferViewIndex);
  const std::string where = detail::entryName("bufferViews", bufferViewIndex);
  const uint64_t bufferIndex = detail::requireUnsigned(view, "buffer", where);
  // A view without "byteLength" is empty.
  const uint64_t byteOffset = detail::readUnsigned(view, "byteOffset", where).value_or(0);
  // Both values default to 0, so an entry without them is an empty slice at the buffer's start.
  const uint64_t byteLength = detail::readUnsigned(view, "byteLength", where).value_or(0);

  platform::Future<GLTFValue> loading = getDependency("buffer", static_cast<size_t>(bufferIndex));
  const GLTFValue buffer = co_await loading;
  const GLTFByteBuffer bytes = buffer.bytes();
  // The offset is tested first so that subtracting it cannot wrap, and no sum is formed. For
  // example, with 100 bytes, offset 90 and length 20: 20 > 10, so it throws.
  if (byteOffset > bytes.size() || byteLength > bytes.size() - byteOffset) {
    throw detail::gltfError(where + " (" + std::to_string(byteLength) + " bytes from byte " +
                            std::to_string(byteOffset) + ") passes the end of buffer " + std::to_string(bufferIndex) +
                            " (" + std::to_string(bytes.size()) + " bytes).");
  }
  co_return bytes.slice(byteOffset, byteLength);
}

platform::Future<std::shared_ptr<engine::BaseBufferAttribute>> GLTFParser::loadAccessor(size_t accessorIndex) {
  const Value accessor = definition("accessors", accessorIndex);
  const std::string where = detail::entryName("accessors", accessorIndex);
  const std::optional<uint64_t> bufferViewIndex = detail::readUnsigned(accessor, "bufferView", where);
  const Value& sparse = accessor.get("sparse");
  // An accessor with neither a buffer view nor sparse data yields a null attribute.
  if (!bufferViewIndex && sparse.isNull()) co_return nullptr;

  const AccessorShape shape = shapeOf(accessor, where);
  const uint64_t count = detail::requireUnsigned(accessor, "count", where);
  const uint64_t byteOffset = detail::readUnsigned(accessor, "byteOffset", where).value_or(0);
  const Value& normalizedValue = accessor.get("normalized");
  // Only a boolean true counts; any other value, or none, means not normalized.
  const bool normalized = normalizedValue.isBool() && normalizedValue.asBool();
  // The overflow-checked number of components; the plain and sparse-only paths size their arrays
  // by it.
  const std::optional<uint64_t> elements = detail::checkedMultiply(count, static_cast<uint64_t>(shape.itemSize));
  if (!elements) throw detail::gltfError(where + " \"count\" " + std::to_string(count) + " is too large.");

  // The views are requested one after another: the accessor's own, then the sparse indices', then the values'.
  GLTFByteBuffer viewBytes;
  // A stride of 0 means the view's "byteStride" is absent, and the elements are read tightly
  // packed.
  uint64_t byteStride = 0;
  if (bufferViewIndex) {
    platform::Future<GLTFValue> loading = getDependency("bufferView", static_cast<size_t>(*bufferViewIndex));
    const GLTFValue view = co_await loading;
    if (!view.isBytes()) throw detail::gltfError(where + " buffer view " + std::to_string(*bufferViewIndex) + " holds no bytes.");
    viewBytes = view.bytes();
    // The stride is read from the view's definition, not from the loaded bytes.
    byteStride = detail::readUnsigned(definition("bufferViews", static_cast<size_t>(*bufferViewIndex)), "byteStride",
                                      detail::entryName("bufferViews", *bufferViewIndex))
                     .value_or(0);
  }
  GLTFByteBuffer sparseIndexBytes;
  GLTFByteBuffer sparseValueBytes;
  uint64_t sparseCount = 0;
  if (!sparse.isNull()) {
    if (!sparse.isMap()) throw detail::gltfError(where + " \"sparse\" is not an object.");
    // "count" is required once "sparse" is present; the indices and values views are both required
    // too.
    sparseCount = detail::requireUnsigned(sparse, "count", where + " sparse");
    for (const char* part : {"indices", "values"}) {
      const Value& record = sparse.get(part);
      const uint64_t view = detail::requireUnsigned(record, "bufferView", where + " sparse " + part);
      platform::Future<GLTFValue> loading = getDependency("bufferView", static_cast<size_t>(view));
      const GLTFValue bytes = co_await loading;
      if (!bytes.isBytes()) throw detail::gltfError(where + " sparse " + part + " buffer view holds no bytes.");
      (std::strcmp(part, "indices") == 0 ? sparseIndexBytes : sparseValueBytes) = bytes.bytes();
    }
  }

  std::shared_ptr<engine::BaseBufferAttribute> attribute;
  // A stride equal to itemBytes is tightly packed, so it takes the plain path below rather than
  // the interleaved one.
  if (bufferViewIndex && byteStride != 0 && byteStride != shape.itemBytes) {
    // Interleaved: one shared buffer per view slice, each accessor an attribute at its offset in the records.
    if (byteStride < shape.itemBytes || byteStride % shape.elementSize != 0) {
      throw detail::gltfError(where + " byte stride " + std::to_string(byteStride) +
                              " does not fit elements of " + std::to_string(shape.itemBytes) + " bytes.");
    }
    // The offset splits into whole records and a position inside one. For example, with stride 32
    // and byteOffset 40, slice is 1 and offsetInRecord is 8; with 12-byte items, 8 + 12 ≤ 32
    // passes.
    const uint64_t slice = byteOffset / byteStride;
    const uint64_t offsetInRecord = byteOffset % byteStride;
    if (offsetInRecord % shape.elementSize != 0 || offsetInRecord + shape.itemBytes > byteStride) {
      throw detail::gltfError(where + " byte offset " + std::to_string(byteOffset) +
                              " does not fit the records of stride " + std::to_string(byteStride) + ".");
    }
    // The accessor's last element must lie inside the view; a short last record is zero-padded in the copy.
    const std::optional<uint64_t> span =
        count == 0 ? std::optional<uint64_t>(0) : detail::checkedMultiply(count - 1, byteStride);
    // This is the end of the last element: (count - 1) * stride + byteOffset + itemBytes. A failed
    // checked step leaves it empty, and the check then throws.
    const std::optional<uint64_t> end =
        span ? detail::checkedAdd(*span, byteOffset + shape.itemBytes) : std::nullopt;
    // With count 0 no element is read, so no bound applies.
    if (count > 0 && (!end || *end > viewBytes.size())) {
      throw detail::gltfError(where + " (" + std::to_string(count) + " elements of stride " +
                              std::to_string(byteStride) + " from byte " + std::to_string(byteOffset) +
                              ") passes the end of its buffer view (" + std::to_string(viewBytes.size()) + " bytes).");
    }
    // Accessors on the same view, component type, slice and count get the same key, so they reuse
    // one cached InterleavedBuffer.
    const std::string key = "InterleavedBuffer:" + std::to_string(*bufferViewIndex) + ":" +
                            std::to_string(shape.typeData.type) + ":" + std::to_string(slice) + ":" +
                            std::to_string(count);
    std::shared_ptr<engine::InterleavedBuffer> buffer = cache.get(key).interleavedBuffer();
    if (!buffer) {
      const uint64_t recordsStart = slice * byteStride;
      // The array spans count full records; the copy below takes only the bytes the view still has
      // from recordsStart.
      const uint64_t recordsLength = count * byteStride;
      std::unique_ptr<terravox_gl::NativeArray> array =
          shape.typeData.createList(static_cast<size_t>(recordsLength / shape.elementSize));
      // For example, with stride 32, count 3, slice 1 and a 100-byte view: recordsLength is 96 and
      // available is min(96, 100 - 32) = 68.
      const uint64_t available = std::min(recordsLength, viewBytes.size() - std::min<uint64_t>(recordsStart, viewBytes.size()));
      if (available > 0) std::memcpy(array->data(), viewBytes.data() + recordsStart, static_cast<size_t>(available));
      // The buffer's stride is counted in array elements, not bytes.
      buffer = std::make_shared<engine::InterleavedBuffer>(std::move(array),
                                                           static_cast<int>(byteStride / shape.elementSize));
      cache.add(key, buffer);
    }
    auto interleaved = std::make_shared<engine::InterleavedBufferAttribute>(
        buffer, shape.itemSize, static_cast<int>(offsetInRecord / shape.elementSize));
    interleaved->normalized = normalized;
    attribute = std::move(interleaved);
  } else if (bufferViewIndex) {
    try {
      // Bounds are checked by view; its std::out_of_range message is prefixed with the accessor
      // and view names.
      attribute = GLTypeData::createBufferAttribute(shape.typeData.view(viewBytes, byteOffset, *elements),
                                                    shape.itemSize, normalized);
    } catch (const std::out_of_range& e) {
      throw detail::gltfError(where + ": " + e.what() + " of buffer view " + std::to_string(*bufferViewIndex) + ".");
    }
  } else {
    // At most 2^24 components are allocated when no view bounds the count.
    if (*elements > kMaximumSparseOnlyElements) {
      throw detail::gltfError(where + " is sparse without a buffer view and declares " + std::to_string(*elements) +
                              " elements, more than the " + std::to_string(kMaximumSparseOnlyElements) +
                              " allowed.");
    }
    // The sparse-only base array is created from count * itemSize components; the substitution
    // below then writes the listed elements.
    attribute = GLTypeData::createBufferAttribute(shape.typeData.createList(static_cast<size_t>(*elements)),
                                                  shape.itemSize, normalized);
  }

  if (!sparse.isNull()) {
    const Value& indices = sparse.get("indices");
    const Value& values = sparse.get("values");
    // Indices must have one of three component types; a "componentType" that is not an integer
    // becomes -1 and is rejected.
    const GLTypeData indexType(indices.get("componentType").isInt() ? indices.get("componentType").asInt() : -1);
    if (indexType.type != 5121 && indexType.type != 5123 && indexType.type != 5125) {
      throw detail::gltfError(where + " sparse indices have an unsupported \"componentType\": " +
                              detail::jsText(indices.get("componentType")) + ".");
    }
    // Each sparse entry supplies itemSize values, so the values view must hold sparseCount *
    // itemSize components.
    const std::optional<uint64_t> valueCount =
        detail::checkedMultiply(sparseCount, static_cast<uint64_t>(shape.itemSize));
    if (!valueCount) throw detail::gltfError(where + " sparse \"count\" is too large.");
    std::unique_ptr<terravox_gl::NativeArray> sparseIndices;
    std::unique_ptr<terravox_gl::NativeArray> sparseValues;
    try {
      sparseIndices = indexType.view(sparseIndexBytes,
                                     detail::readUnsigned(indices, "byteOffset", where + " sparse indices").value_or(0),
                                     sparseCount);
      sparseValues = shape.typeData.view(
          sparseValueBytes, detail::readUnsigned(values, "byteOffset", where + " sparse values").value_or(0),
          *valueCount);
    } catch (const std::out_of_range& e) {
      throw detail::gltfError(where + " sparse data: " + e.what() + ".");
    }
    // Only up to four components can be written (X, Y, Z, W), so wider items are refused when
    // there is anything to substitute.
    if (shape.itemSize > 4 && sparseCount > 0) {
      throw detail::gltfError("Unsupported itemSize in sparse BufferAttribute.");
    }
    // The substitution works on an attribute of its own, so data another accessor shares is never touched.
    std::shared_ptr<engine::BufferAttribute> target = std::dynamic_pointer_cast<engine::BufferAttribute>(attribute);
    // An attribute that is not a plain BufferAttribute, such as an interleaved one, is first
    // copied into one.
    if (!target) target = plainCopyOf(*attribute, shape.typeData);
    for (size_t i = 0; i < sparseCount; ++i) {
      // Indices are compared as doubles against count. For example, with count 10, index 10 throws
      // and 9 is written.
      const double index = sparseIndices->numberAt(i);
      if (index >= static_cast<double>(count)) {
        throw detail::gltfError(where + " sparse index " + detail::jsText(Value(index)) + " is out of range (" +
                                std::to_string(count) + " elements).");
      }
      const auto element = static_cast<size_t>(index);
      for (int k = 0; k < shape.itemSize; ++k) {
        const double component = sparseValues->numberAt(i * shape.itemSize + k);
        // Component k goes to the matching setter; for k of 3 or more, setW is used.
        switch (k) {
          case 0:
            target->setX(element, component);
            break;
          case 1:
            target->setY(element, component);
            break;
          case 2:
            target->setZ(element, component);
            break;
          default:
            target->setW(element, component);
            break;
        }
      }
    }
    // The substituted attribute replaces whatever layout was built above.
    attribute = std::move(target);
  }
  co_return attribute;
}

}  // namespace terravox::addons
