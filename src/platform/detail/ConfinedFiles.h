#pragma once

// Path checks and whole-file reads shared by the asset bundle and the local file reader, which both read only
// inside the folders they were given.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// Throws std::invalid_argument for an empty name or one with a NUL character (which the file system would cut
// short): "<who>: the empty <noun> names no <thing>".
void checkNamesSomething(std::string_view name, const std::string& who, const std::string& noun,
                         const std::string& thing);

// True when one of the '/'-separated segments of `path` is "..".
bool hasParentSegment(std::string_view path);

// `text` between double quotes, as the messages show keys and paths.
std::string inQuotes(std::string_view text);

// The absolute, symlink-free form of a folder; a folder that does not exist (yet) keeps its normalised
// absolute form.
std::filesystem::path canonicalFolder(const std::filesystem::path& folder);

// True when the symlink-free `path` is `folder` itself or lies below it (both canonical).
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// The symlink-free form of an existing `path`; throws std::runtime_error with `missingMessage` when nothing is
// there.
std::filesystem::path canonicalExisting(const std::filesystem::path& path, const std::string& missingMessage);

// Every byte of the regular file at `path`; `name` is how messages show it, `who` prefixes them.
std::vector<uint8_t> readWholeFile(const std::filesystem::path& path, const std::string& who, std::string_view name);

// The bytes as text after the UTF-8 check; the error names `who` and `name`.
std::string utf8Text(std::span<const uint8_t> bytes, const std::string& who, std::string_view name);

}  // namespace platform::detail
