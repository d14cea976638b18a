/*
 * Confines file reads to a list of root folders. The constructor stores each root through
 * detail::canonicalFolder, and resolve turns a requested path into an existing absolute file,
 * accepting it only when it lies inside one of those roots; load and loadString read only files
 * that pass resolve. One process-wide reader is kept in a SharedInstance, built on first use from
 * defaultRoots unless setShared installed another.
 */
#include "platform/LocalFiles.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/AssetBundle.h"
#include "platform/detail/ConfinedFiles.h"
#include "platform/detail/SharedInstance.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

detail::SharedInstance<LocalFiles> sharedFiles;

}  // namespace

LocalFiles::LocalFiles(std::vector<fs::path> roots) {
  for (const fs::path& root : roots) roots_.push_back(detail::canonicalFolder(root));
}

std::vector<fs::path> LocalFiles::defaultRoots() {
  std::vector<fs::path> roots;
  // The asset bundle's root comes first when AssetBundle::shared() can give one; a runtime_error
  // from it only leaves that root out.
  try {
    roots.push_back(AssetBundle::shared()->root());
  } catch (const std::runtime_error&) {
    // No asset folder: only the working folder is allowed.
  }
  // The error_code overload keeps a failed current_path from throwing; the working folder is then
  // not a root, and with no bundle either the list is empty and resolve accepts no file.
  std::error_code error;
  const fs::path working = fs::current_path(error);
  if (!error) roots.push_back(working);
  return roots;
}

std::shared_ptr<const LocalFiles> LocalFiles::shared() {
  return sharedFiles.get([] { return std::make_shared<const LocalFiles>(defaultRoots()); });
}

void LocalFiles::setShared(std::shared_ptr<const LocalFiles> files) {
  sharedFiles.set(std::move(files));
}

fs::path LocalFiles::resolve(std::string_view path) const {
  detail::checkNamesSomething(path, "LocalFiles", "path", "file");
  // The ".." test runs on the text before the disk is touched, so such a path is refused even when
  // it would lead back inside a root.
  if (detail::hasParentSegment(path)) {
    throw std::invalid_argument("LocalFiles: the path " + detail::inQuotes(path) + " leaves the allowed folders");
  }
  const fs::path file =
      detail::canonicalExisting(fs::absolute(fs::path(path)), "LocalFiles: no file at " + detail::inQuotes(path));
  // Containment is tested on the file canonicalExisting returned, not on the text the caller gave.
  const bool allowed =
      std::any_of(roots_.begin(), roots_.end(), [&](const fs::path& root) { return detail::isInside(file, root); });
  if (!allowed)
    throw std::invalid_argument("LocalFiles: the path " + detail::inQuotes(path) + " leaves the allowed folders");
  return file;
}

std::vector<uint8_t> LocalFiles::load(std::string_view path) const {
  return detail::readWholeFile(resolve(path), "LocalFiles", path);
}

std::string LocalFiles::loadString(std::string_view path) const {
  return detail::utf8Text(load(path), "LocalFiles", path);
}

}  // namespace platform
