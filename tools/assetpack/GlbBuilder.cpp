/*
 * Assembles a binary glTF file. The add* calls append data to one growing binary buffer and
 * register buffer views, accessors and images in the JSON. bytes() wraps both into the GLB
 * container and leaves the builder unchanged. Every view starts on a 4-byte boundary, so floats
 * and indices stay aligned inside the binary chunk.
 */
#include "GlbBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace assetpack {

namespace {

// Gives the number of components per element for an accessor type. An unknown type throws rather
// than give a wrong count.
int componentsOf(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4") return 4;
  if (type == "MAT4") return 16;
  throw std::invalid_argument("GlbBuilder: unknown accessor type " + type);
}

void appendUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Fills the asset metadata and points the default scene at index 0, which the caller must then
// add.
GlbBuilder::GlbBuilder() {
  json_["asset"] = {{"version", "2.0"}, {"generator", "Marenta 1522 asset pack"}};
  json_["scene"] = 0;
}

// Zero padding before each view keeps every byteOffset a multiple of 4. A target of 0 leaves the
// field out, as for images. Returns the view's position in bufferViews.
int GlbBuilder::addView(std::span<const std::uint8_t> bytes, int target) {
  while (binary_.size() % 4 != 0) binary_.push_back(0);
  Json view = {{"buffer", 0}, {"byteOffset", binary_.size()}, {"byteLength", bytes.size()}};
  if (target != 0) view["target"] = target;
  binary_.insert(binary_.end(), bytes.begin(), bytes.end());
  Json& views = json_["bufferViews"];
  views.push_back(view);
  return static_cast<int>(views.size()) - 1;
}

int GlbBuilder::addFloats(std::span<const float> values, const std::string& type, int target, bool withBounds) {
  const int components = componentsOf(type);
  // An empty span or a length that is not a whole number of elements throws, for example 7 floats
  // given as VEC3.
  if (values.empty() || values.size() % components != 0) {
    throw std::invalid_argument("GlbBuilder: " + type + " data of " + std::to_string(values.size()) + " floats");
  }
  // The floats are copied byte for byte in host order.
  const int view = addView(std::span(reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()), target);
  Json accessor = {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / components}, {"type", type}};
  if (withBounds) {
    Json low = Json::array();
    Json high = Json::array();
    for (int c = 0; c < components; ++c) {
      float lo = std::numeric_limits<float>::max();
      float hi = std::numeric_limits<float>::lowest();
      // Walks component c of every element; for VEC3, c = 1 visits indices 1, 4, 7 and so on.
      // Because lo starts at the largest float and hi at the lowest, the first value replaces
      // both.
      for (std::size_t i = c; i < values.size(); i += components) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
      }
      // Written as the exact doubles of the stored floats, so a reader's comparison holds bit for bit.
      low.push_back(static_cast<double>(lo));
      high.push_back(static_cast<double>(hi));
    }
    accessor["min"] = low;
    accessor["max"] = high;
  }
  Json& accessors = json_["accessors"];
  accessors.push_back(accessor);
  return static_cast<int>(accessors.size()) - 1;
}

int GlbBuilder::addIndices(std::span<const std::uint16_t> indices) {
  const int view = addView(std::span(reinterpret_cast<const std::uint8_t*>(indices.data()), indices.size_bytes()),
                           kElementArrayBuffer);
  Json& accessors = json_["accessors"];
  accessors.push_back({{"bufferView", view}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}});
  return static_cast<int>(accessors.size()) - 1;
}

int GlbBuilder::addJoints(std::span<const std::uint8_t> joints) {
  const int view = addView(joints, kArrayBuffer);
  Json& accessors = json_["accessors"];
  // Four joint indices per vertex, one byte each, so the count is the byte count divided by 4.
  accessors.push_back({{"bufferView", view}, {"componentType", 5121}, {"count", joints.size() / 4}, {"type", "VEC4"}});
  return static_cast<int>(accessors.size()) - 1;
}

int GlbBuilder::addImage(std::span<const std::uint8_t> bytes, const std::string& mimeType) {
  const int view = addView(bytes, 0);
  Json& images = json_["images"];
  images.push_back({{"bufferView", view}, {"mimeType", mimeType}});
  return static_cast<int>(images.size()) - 1;
}

// Works on copies, so bytes() can be called again after further adds. The binary is padded with
// zeros and the JSON with spaces so both chunk lengths are multiples of 4.
std::vector<std::uint8_t> GlbBuilder::bytes() const {
  Json document = json_;
  std::vector<std::uint8_t> binary = binary_;
  while (binary.size() % 4 != 0) binary.push_back(0);
  // One buffer without a uri, sized after padding, stands for the binary chunk.
  document["buffers"] = Json::array({Json{{"byteLength", binary.size()}}});
  std::string text = toJsonText(document);
  while (text.size() % 4 != 0) text.push_back(' ');

  std::vector<std::uint8_t> out;
  // A 12-byte file header, then for each chunk an 8-byte header of length and type followed by its
  // data. appendUint32 writes the low byte first. Example: JSON padded to 1004 bytes and a binary
  // of 100 give 12 + 8 + 1004 + 8 + 100 = 1132.
  const std::size_t total = 12 + 8 + text.size() + 8 + binary.size();
  out.reserve(total);
  appendUint32(out, 0x46546C67);  // "glTF"
  appendUint32(out, 2);
  appendUint32(out, static_cast<std::uint32_t>(total));
  appendUint32(out, static_cast<std::uint32_t>(text.size()));
  appendUint32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), text.begin(), text.end());
  appendUint32(out, static_cast<std::uint32_t>(binary.size()));
  appendUint32(out, 0x004E4942);  // "BIN\0"
  out.insert(out.end(), binary.begin(), binary.end());
  return out;
}

}  // namespace assetpack
