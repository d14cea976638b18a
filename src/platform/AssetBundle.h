#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The game's packaged files (models, textures, sounds, maps, icons, the scene configuration), read-only, under
// one root folder. A key such as "assets/config.json", "icons/book.png" or "packages/x/y" is a path below the
// root, written with '/'. The loaders read through the shared bundle, from worker threads as well as the UI
// thread; a bundle never changes after construction, so that is safe.
//
// The root is the folder that holds the "assets" folder: the executable's own folder when it has one (an
// installed game), else the source tree (a development build). Keys never leave the root: an absolute key, a
// ".." segment or a symbolic link that leads outside is refused with std::invalid_argument; a key with nothing
// under it gives std::runtime_error.
class AssetBundle {
 public:
  // A bundle over `root`, which must be an existing folder (std::invalid_argument otherwise).
  explicit AssetBundle(const std::filesystem::path& root);

  // The folder beside the executable that holds "assets", else the source tree when it does; none otherwise.
  static std::optional<std::filesystem::path> findRoot();
  // The bundle the loaders use: the one set with `setShared`, else one over `findRoot()` made on first use.
  // Throws std::runtime_error when neither exists.
  static std::shared_ptr<const AssetBundle> shared();
  // Replaces the shared bundle (the shell, or tests with a bundle of their own); null goes back to `findRoot`.
  static void setShared(std::shared_ptr<const AssetBundle> bundle);

  // The symlink-free root folder.
  const std::filesystem::path& root() const { return root_; }

  // The file a key names, after the checks above.
  std::filesystem::path resolve(std::string_view key) const;
  std::vector<uint8_t> load(std::string_view key) const;
  // The file as text; std::invalid_argument when it is not well-formed UTF-8.
  std::string loadString(std::string_view key) const;

 private:
  std::filesystem::path root_;
};

}  // namespace platform
