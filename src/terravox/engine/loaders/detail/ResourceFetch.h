#pragma once

// The routing of an address to where its bytes come from, shared by the file loader and the image loader.

#include <string>
#include <string_view>

#include "platform/Future.h"
#include "terravox/engine/loaders/FileLoader.h"

namespace terravox::engine::detail {

enum class ResourceKind { Http, Asset, LocalFile };

// "http..." addresses go to the HTTP client, "assets..." and "packages..." keys to the asset bundle, anything
// else to the local file reader.
ResourceKind resourceKindOf(std::string_view address);

// The whole resource at `address`, as text (UTF-8, or over HTTP the reply's character set) or as bytes. Reading
// runs on worker threads; the future completes on the calling thread's loop. An HTTP status other than 200 fails
// with HttpStatusError; `who` names the loader in its message.
platform::Future<FileLoader::Response> fetchResource(std::string address, bool asText, std::string who);

}  // namespace terravox::engine::detail
