#include "terravox/engine/loaders/detail/ResourceFetch.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/AssetBundle.h"
#include "platform/HttpClient.h"
#include "platform/LocalFiles.h"
#include "platform/Utf8.h"
#include "platform/WorkerPool.h"
#include "terravox/engine/loaders/HttpStatusError.h"

namespace terravox::engine::detail {

namespace {

using Response = FileLoader::Response;

// The body of an error reply as text for the error record; a body that is not valid in its declared character
// set is still worth showing, byte for byte.
std::string errorBodyText(const platform::HttpResponse& reply) {
  try {
    return reply.text();
  } catch (const std::exception&) {
    return platform::decodeLatin1(reply.bodyBytes());
  }
}

// Reads from a file source (the asset bundle or the local file reader) on a worker thread.
template <typename Source>
platform::Future<Response> readOnWorker(std::shared_ptr<const Source> source, std::string address, bool asText) {
  return platform::WorkerPool::shared().run([source = std::move(source), address = std::move(address), asText] {
    if (asText) return Response::fromText(source->loadString(address));
    return Response::fromBytes(std::make_shared<const std::vector<uint8_t>>(source->load(address)));
  });
}

// Only HTTP needs a look at the reply; files are answered by the worker's future itself.
platform::Future<Response> fetchOverHttp(std::string address, bool asText, std::string who) {
  // Made before it is awaited, keeping temporaries with destructors out of the co_await expression.
  platform::Future<platform::HttpResponse> request = platform::HttpClient::shared().get(address);
  const platform::HttpResponse reply = co_await request;
  if (reply.status != 200) throw HttpStatusError(who, address, reply.status, errorBodyText(reply));
  Response response = asText ? Response::fromText(reply.text()) : Response::fromBytes(reply.body);
  co_return response;
}

}  // namespace

ResourceKind resourceKindOf(std::string_view address) {
  if (address.starts_with("http")) return ResourceKind::Http;
  if (address.starts_with("assets") || address.starts_with("packages")) return ResourceKind::Asset;
  return ResourceKind::LocalFile;
}

platform::Future<Response> fetchResource(std::string address, bool asText, std::string who) {
  try {
    switch (resourceKindOf(address)) {
      case ResourceKind::Http:
        return fetchOverHttp(std::move(address), asText, std::move(who));
      case ResourceKind::Asset:
        return readOnWorker(platform::AssetBundle::shared(), std::move(address), asText);
      case ResourceKind::LocalFile:
        return readOnWorker(platform::LocalFiles::shared(), std::move(address), asText);
    }
  } catch (...) {
    // No asset folder: the request fails like any other read, through its future.
    return platform::makeFailedFuture<Response>(std::current_exception());
  }
  throw std::logic_error("fetchResource: unknown resource kind");
}

}  // namespace terravox::engine::detail
