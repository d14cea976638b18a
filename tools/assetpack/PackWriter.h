#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assetpack {

// Writes the files of the pack under one root folder. Each file is written under a temporary name beside its
// final place and then renamed over it, so a reader (or an interrupted build) never sees half a file.
// Throws std::runtime_error when a folder cannot be made or a file cannot be written.
class PackWriter {
 public:
  explicit PackWriter(std::filesystem::path root);

  void write(std::string_view relativePath, std::span<const std::uint8_t> bytes);
  void write(std::string_view relativePath, std::string_view text);
  // For encoders that write a file themselves (libsndfile): returns the temporary path to write to, and
  // commit() then renames it into place.
  std::filesystem::path temporaryFor(std::string_view relativePath);
  void commit(std::string_view relativePath);

  const std::filesystem::path& root() const { return root_; }
  const std::vector<std::string>& written() const { return written_; }

 private:
  std::filesystem::path finalPath(std::string_view relativePath) const;

  std::filesystem::path root_;
  std::vector<std::string> written_;
};

}  // namespace assetpack
