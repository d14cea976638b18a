#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reading of local files by path for the loaders (an address that is neither a data address, nor HTTP, nor an
// asset key), confined to a list of allowed folders so that an address taken from a model file cannot reach
// other files of the machine. A relative path is taken from the working folder. A path with a ".." segment, or
// one that ends up outside every allowed folder (also through a symbolic link), is refused with
// std::invalid_argument; a path with nothing there gives std::runtime_error. Safe to use from any thread.
class LocalFiles {
 public:
  explicit LocalFiles(std::vector<std::filesystem::path> roots);

  // The asset bundle's root (when there is one) and the working folder.
  static std::vector<std::filesystem::path> defaultRoots();
  // The reader the loaders use: the one set with `setShared`, else one over `defaultRoots()` made on first use.
  static std::shared_ptr<const LocalFiles> shared();
  // Replaces the shared reader; null goes back to the default roots.
  static void setShared(std::shared_ptr<const LocalFiles> files);

  // The allowed folders, symlink-free.
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  // The file a path names, after the checks above.
  std::filesystem::path resolve(std::string_view path) const;
  std::vector<uint8_t> load(std::string_view path) const;
  // The file as text; std::invalid_argument when it is not well-formed UTF-8.
  std::string loadString(std::string_view path) const;

 private:
  std::vector<std::filesystem::path> roots_;
};

}  // namespace platform
