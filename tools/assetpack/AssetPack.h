#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetpack {

// Writes the whole stand-in asset pack under root: "assets/..." and "icons/...". Every file comes from code and
// one fixed seed, so two runs give the same bytes. Returns the relative paths written, in writing order.
// Throws std::runtime_error when a file cannot be written or an encoder fails.
std::vector<std::string> writeAssetPack(const std::filesystem::path& root);

}  // namespace assetpack
