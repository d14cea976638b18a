/*
 * Resolves asset keys to files under one canonical root and reads them. Each key is checked twice:
 * as text before touching the file system, and again after symlinks are resolved. The process-wide
 * bundle is built lazily from `findRoot` unless one has been set.
 */
#include "platform/AssetBundle.h"

#include <stdexcept>
#include <system_error>

#include "platform/detail/ConfinedFiles.h"
#include "platform/detail/SharedInstance.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

detail::SharedInstance<AssetBundle> sharedBundle;

// The error_code form turns an unreadable path into false instead of an exception.
bool holdsAssets(const fs::path& folder) {
  std::error_code error;
  return !folder.empty() && fs::is_directory(folder / "assets", error);
}

}  // namespace

AssetBundle::AssetBundle(const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) {
    throw std::invalid_argument("AssetBundle: the asset folder " + detail::inQuotes(root.string()) + " does not exist");
  }
  // Stored canonical so that the containment check in `resolve` compares symlink-free paths on
  // both sides.
  root_ = detail::canonicalFolder(root);
}

std::optional<fs::path> AssetBundle::findRoot() {
  std::error_code error;
  // Linux's link to the running executable. On failure the error is set and the source tree is
  // tried next.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error && holdsAssets(executable.parent_path())) return executable.parent_path();
  const fs::path sourceTree(TV_SOURCE_DIR);
  if (holdsAssets(sourceTree)) return sourceTree;
  return std::nullopt;
}

std::shared_ptr<const AssetBundle> AssetBundle::shared() {
  return sharedBundle.get([] {
    const std::optional<fs::path> root = findRoot();
    if (!root) {
      throw std::runtime_error("AssetBundle: no asset folder found beside the executable or in the source tree");
    }
    return std::make_shared<const AssetBundle>(*root);
  });
}

void AssetBundle::setShared(std::shared_ptr<const AssetBundle> bundle) {
  sharedBundle.set(std::move(bundle));
}

fs::path AssetBundle::resolve(std::string_view key) const {
  detail::checkNamesSomething(key, "AssetBundle", "key", "asset");
  // "/etc/x" and "assets/../x" are refused here, without any file access.
  if (key.front() == '/' || detail::hasParentSegment(key)) {
    throw std::invalid_argument("AssetBundle: the key " + detail::inQuotes(key) + " leaves the asset folder");
  }
  const fs::path file =
      detail::canonicalExisting(root_ / fs::path(key), "AssetBundle: no asset under the key " + detail::inQuotes(key));
  // Catches a symlink inside the root whose target lies outside it, which the textual check cannot
  // see.
  if (!detail::isInside(file, root_)) {
    throw std::invalid_argument("AssetBundle: the key " + detail::inQuotes(key) + " leaves the asset folder");
  }
  return file;
}

std::vector<uint8_t> AssetBundle::load(std::string_view key) const {
  return detail::readWholeFile(resolve(key), "AssetBundle", key);
}

std::string AssetBundle::loadString(std::string_view key) const {
  return detail::utf8Text(load(key), "AssetBundle", key);
}

}  // namespace platform
