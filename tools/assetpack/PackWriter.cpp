/*
 * Writes each pack file to its final path with ".partial" appended and renames it into place. The
 * relative path is recorded in written_ only after the rename succeeds.
 */
#include "PackWriter.h"

#include <fstream>
#include <stdexcept>

namespace assetpack {

namespace fs = std::filesystem;

PackWriter::PackWriter(fs::path root) : root_(std::move(root)) {}

fs::path PackWriter::finalPath(std::string_view relativePath) const { return root_ / fs::path(relativePath); }

fs::path PackWriter::temporaryFor(std::string_view relativePath) {
  const fs::path target = finalPath(relativePath);
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) throw std::runtime_error("cannot make the folder " + target.parent_path().string() + ": " + error.message());
  // The suffix is appended rather than swapped for the extension: "models/a.glb" becomes
  // "models/a.glb.partial".
  fs::path temporary = target;
  temporary += ".partial";
  return temporary;
}

// Rebuilds the same temporary name, so this must follow a completed write to the path that
// temporaryFor returned.
void PackWriter::commit(std::string_view relativePath) {
  const fs::path target = finalPath(relativePath);
  fs::path temporary = target;
  temporary += ".partial";
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) throw std::runtime_error("cannot rename " + temporary.string() + ": " + error.message());
  written_.emplace_back(relativePath);
}

void PackWriter::write(std::string_view relativePath, std::span<const std::uint8_t> bytes) {
  const fs::path temporary = temporaryFor(relativePath);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing inside the block flushes and releases the file before the rename. Checking after the
    // close also catches a failed flush.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  commit(relativePath);
}

void PackWriter::write(std::string_view relativePath, std::string_view text) {
  write(relativePath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace assetpack
