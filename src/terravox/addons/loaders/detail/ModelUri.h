#pragma once

// The one check that every address named inside a model file passes before anything is fetched: glTF buffers and
// images, OBJ material libraries and MTL texture maps. A model file is outside data, so what it names must stay
// inside the folder tree the model was loaded from and must never reach the network or other files of the machine.

#include <string>
#include <string_view>

namespace terravox::addons::detail {

// The address to load for `uri`, a reference written in a model file, where `base` is the model's resource path
// (the folder address the model came from, ending in "/", or empty). `base` is the caller's and is taken as is.
//
// - A "data:" address comes back unchanged (its bytes are in the address itself).
// - Anything else must be a relative path. "\" is read as "/"; empty and "." segments are dropped; ".." removes
//   the segment before it. The result is `base` followed by the normalised path.
//
// Refused with std::invalid_argument, before any request is made (the message names the uri and the reason, and
// carries no loader prefix, so that each loader adds its own): an empty uri or one that names no file after
// normalising; any scheme ("http:", "file:", a drive letter "C:"); a path starting with "/" (absolute) or "//"
// (another host); a ".." that would leave the model's folder; a percent-encoded ".", "/" or "\" (a server that
// decodes it could be led out of the folder); control characters.
std::string resolveModelUri(std::string_view base, std::string_view uri);

}  // namespace terravox::addons::detail
