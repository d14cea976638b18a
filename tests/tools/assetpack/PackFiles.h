/*
 * readBytes is the single file reader that every other helper builds on, and each one reports
 * failure by throwing std::runtime_error. Glb checks and splits a file once in its constructor,
 * then answers later queries from the parsed json and the binary copy. viewBytes cuts out a buffer
 * view, floats and indices decode accessors from that view, and positionBounds folds floats over
 * every mesh. decodePicture chooses a decoder by file extension, and both decoders fill the same
 * Picture layout of four bytes per pixel, row by row.
 */
#pragma once

// Reading the generated asset pack back in tests, with libraries that are not the engine's: the pack's folder,
// whole files, GLB chunks through nlohmann-json, and picture headers through libpng and libjpeg.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <nlohmann/json.hpp>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetpack_test {

// Returns the folder given by TV_ASSET_PACK_ROOT, which every test uses to resolve paths inside
// the pack.
inline std::filesystem::path packRoot() { return TV_ASSET_PACK_ROOT; }

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  // Reads the whole file in binary mode; an empty file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& file) {
  const auto bytes = readBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Little-endian: bytes 01 02 00 00 give 0x0201, which is 513. The last byte is widened before the
// shift of 24 so that the top bit stays unsigned.
inline std::uint32_t readUint32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("GLB: read past the end");
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A GLB split into its JSON and binary chunks, with typed access to float accessors.
struct Glb {
  nlohmann::json json;
  std::vector<std::uint8_t> binary;

  // The 12-byte header holds the magic, the version and the total length, and all three are
  // checked before any chunk is read.
  explicit Glb(const std::filesystem::path& file) {
    const auto bytes = readBytes(file);
    if (readUint32(bytes, 0) != 0x46546C67 || readUint32(bytes, 4) != 2) throw std::runtime_error("not a GLB 2: " + file.string());
    if (readUint32(bytes, 8) != bytes.size()) throw std::runtime_error("GLB length differs from the file: " + file.string());
    std::size_t at = 12;
    // Each chunk is an 8-byte length and type followed by its data; the loop stops once fewer than
    // 8 bytes remain.
    while (at + 8 <= bytes.size()) {
      const std::uint32_t length = readUint32(bytes, at);
      const std::uint32_t type = readUint32(bytes, at + 4);
      if (at + 8 + length > bytes.size()) throw std::runtime_error("GLB chunk past the end: " + file.string());
      const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
      // Chunks of any other type are stepped over, and a second chunk of the same type replaces
      // the first.
      if (type == 0x4E4F534A) json = nlohmann::json::parse(begin, begin + length);
      if (type == 0x004E4942) binary.assign(begin, begin + length);
      at += 8 + length;
    }
  }

  std::vector<std::uint8_t> viewBytes(int view) const {
    const auto& v = json.at("bufferViews").at(view);
    // byteOffset is optional and counts as 0 when absent; byteLength is required, and at() throws
    // without it.
    const std::size_t offset = v.value("byteOffset", 0u);
    const std::size_t length = v.at("byteLength");
    if (offset + length > binary.size()) throw std::runtime_error("buffer view past the binary chunk");
    return {binary.begin() + static_cast<std::ptrdiff_t>(offset), binary.begin() + static_cast<std::ptrdiff_t>(offset + length)};
  }

  // Float components of a tightly packed float accessor.
  std::vector<float> floats(int accessor) const {
    const auto& a = json.at("accessors").at(accessor);
    if (a.at("componentType") != 5126) throw std::runtime_error("accessor is not float");
    const std::string type = a.at("type");
    // The component count follows the accessor type: a VEC3 accessor with a count of 10 gives 30
    // floats, read from 120 bytes.
    const std::size_t components = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
    const std::size_t count = a.at("count");
    const auto bytes = viewBytes(a.at("bufferView"));
    const std::size_t offset = a.value("byteOffset", 0u);
    if (offset + count * components * 4 > bytes.size()) throw std::runtime_error("accessor past its view");
    std::vector<float> out(count * components);
    // The raw bytes are copied straight into the float array.
    std::memcpy(out.data(), bytes.data() + offset, out.size() * 4);
    return out;
  }

  std::vector<std::uint32_t> indices(int accessor) const {
    const auto& a = json.at("accessors").at(accessor);
    const int type = a.at("componentType");
    // The component width is 1 or 2 bytes for the first two types, and 4 bytes for any other type.
    const std::size_t width = type == 5121 ? 1 : type == 5123 ? 2 : 4;
    const std::size_t count = a.at("count");
    const auto bytes = viewBytes(a.at("bufferView"));
    const std::size_t offset = a.value("byteOffset", 0u);
    if (offset + count * width > bytes.size()) throw std::runtime_error("accessor past its view");
    std::vector<std::uint32_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t value = 0;
      // Each index is assembled little-endian, one byte at a time, then widened to 32 bits.
      for (std::size_t b = 0; b < width; ++b) value |= static_cast<std::uint32_t>(bytes[offset + i * width + b]) << (8 * b);
      out[i] = value;
    }
    return out;
  }

  // The node index that has the given name, or -1.
  int nodeNamed(const std::string& name) const {
    const auto& nodes = json.at("nodes");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // The first node whose name matches wins.
      if (nodes[i].value("name", "") == name) return static_cast<int>(i);
    }
    return -1;
  }

  // Returns the first node that lists node among its children, or -1 for a root node or an index
  // no node lists.
  int parentOf(int node) const {
    const auto& nodes = json.at("nodes");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      for (const auto& child : nodes[i].value("children", nlohmann::json::array())) {
        if (child == node) return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Bounds of every POSITION of every primitive of every mesh, in the mesh's own space.
  std::array<float, 6> positionBounds() const {
    // The minimum x, y, z come first and the maximum x, y, z last; with no positions at all, the
    // starting ±1e30 values are returned unchanged.
    std::array<float, 6> bounds = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const auto& mesh : json.at("meshes")) {
      for (const auto& primitive : mesh.at("primitives")) {
        const auto values = floats(primitive.at("attributes").at("POSITION"));
        for (std::size_t i = 0; i < values.size(); ++i) {
          // Position values run x, y, z in turn, so i % 3 chooses the axis.
          bounds[i % 3] = std::min(bounds[i % 3], values[i]);
          bounds[3 + i % 3] = std::max(bounds[3 + i % 3], values[i]);
        }
      }
    }
    return bounds;
  }
};

// A decoded picture: size, channels of the file, and RGBA pixels.
struct Picture {
  // rgba holds width × height × 4 bytes, row-major, starting at the top row.
  int width = 0, height = 0;
  // Set only by decodePng; a JPEG always leaves it false.
  bool fileHasAlpha = false;
  std::vector<std::uint8_t> rgba;

  std::array<int, 4> at(int x, int y) const {
    // Pixel (x, y) starts at byte (y × width + x) × 4; at() does no bounds check of its own.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

inline Picture decodePng(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw std::runtime_error("libpng cannot read");
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // The alpha flag is read before the format is forced to RGBA, so it describes the file, not the
  // output.
  picture.fileHasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  // The buffer size is computed after the format is switched to RGBA, so it holds four bytes per
  // pixel.
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed stride for RGBA.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) throw std::runtime_error("libpng cannot decode");
  return picture;
}

// The manager must be the first member, because the error exit casts the err pointer back to a
// JpegFailure.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

inline Picture decodeJpeg(const std::vector<std::uint8_t>& bytes) {
  jpeg_decompress_struct info{};
  JpegFailure error{};
  info.err = jpeg_std_error(&error.manager);
  // libjpeg is C: its error exit jumps back here instead of throwing through its frames.
  error.manager.error_exit = [](j_common_ptr common) { std::longjmp(reinterpret_cast<JpegFailure*>(common->err)->jump, 1); };
  // setjmp returns 0 on the first pass and nonzero when error_exit jumps back, and in that case
  // the decompressor is released before throwing.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    throw std::runtime_error("libjpeg cannot decode");
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Asking for RGB output means libjpeg converts grayscale and other color spaces to three
  // channels.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  Picture picture;
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
  // Scanlines are read one at a time into row, then widened to RGBA with alpha set to 255.
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW pointer = row.data();
    jpeg_read_scanlines(&info, &pointer, 1);
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
      p[0] = row[x * 3];
      p[1] = row[x * 3 + 1];
      p[2] = row[x * 3 + 2];
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

inline Picture decodePicture(const std::filesystem::path& file) {
  const auto bytes = readBytes(file);
  // Only the exact extension ".png" selects libpng; every other file is decoded as a JPEG.
  if (file.extension() == ".png") return decodePng(bytes);
  return decodeJpeg(bytes);
}

}  // namespace assetpack_test
