/*
 * Helpers for reading files confined to a folder: name checks, a ".." segment test, canonical
 * forms of folders and targets, a containment test, and whole-file reads with UTF-8 decoding.
 * Every error message begins with the caller's `who` and shows the name it was given. `isInside`
 * compares path elements, so both of its arguments need the canonical forms that `canonicalFolder`
 * and `canonicalExisting` produce.
 */
#include "platform/detail/ConfinedFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/Utf8.h"

namespace platform::detail {

namespace fs = std::filesystem;

void checkNamesSomething(std::string_view name, const std::string& who, const std::string& noun,
                         const std::string& thing) {
  if (name.empty()) throw std::invalid_argument(who + ": the empty " + noun + " names no " + thing);
  if (name.find('\0') != std::string_view::npos) {
    throw std::invalid_argument(who + ": a " + noun + " with a NUL character names no " + thing);
  }
}

bool hasParentSegment(std::string_view path) {
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    // Only '/' splits segments: "a/../b" yields "a", "..", "b" and returns true, while "a/..b" and
    // "..\x" are single segments that never equal "..".
    if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

fs::path canonicalFolder(const fs::path& folder) {
  std::error_code error;
  // `weakly_canonical` resolves symlinks in the part that exists and keeps the rest as written. If
  // either call fails, the fallback is purely lexical and resolves no symlinks.
  fs::path canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return fs::absolute(folder).lexically_normal();
  return canonical;
}

bool isInside(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  // The comparison is element by element, not by string prefix: with folder /a/b, the path /a/bc
  // fails on "b" versus "bc". A path equal to the folder runs out of elements together with it and
  // counts as inside.
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    // A trailing separator shows up as an empty last element.
    if (outer->empty() && std::next(outer) == folder.end()) break;
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

fs::path canonicalExisting(const fs::path& path, const std::string& missingMessage) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (error) throw std::runtime_error(missingMessage);
  return canonical;
}

std::string inQuotes(std::string_view text) {
  // Appended piece by piece: a '"' + string chain trips a false g++ 12 overlap warning.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

std::vector<uint8_t> readWholeFile(const fs::path& path, const std::string& who, std::string_view name) {
  const std::string shown = inQuotes(name);
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw std::runtime_error(who + ": " + shown + " is not a file");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(who + ": cannot open " + shown + ": " + std::strerror(errno));
  file.seekg(0, std::ios::end);
  // `tellg` gives -1 when seeking fails, which the next check turns into a read error.
  const std::streamoff length = file.tellg();
  if (length < 0) throw std::runtime_error(who + ": cannot read " + shown);
  file.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // An empty file skips the read and yields an empty vector.
  if (length > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), length)) {
    throw std::runtime_error(who + ": cannot read " + shown);
  }
  return bytes;
}

std::string utf8Text(std::span<const uint8_t> bytes, const std::string& who, std::string_view name) {
  try {
    return decodeUtf8(bytes);
  } catch (const std::invalid_argument& malformed) {
    // The decoder's message is kept inside the new one, and the exception type stays
    // `std::invalid_argument`.
    throw std::invalid_argument(who + ": \"" + std::string(name) + "\" is not UTF-8 text (" + malformed.what() + ")");
  }
}

}  // namespace platform::detail
