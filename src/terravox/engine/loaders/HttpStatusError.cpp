/*
 * Builds the error's message from the loader name, status and address, and keeps the address,
 * status and body for the handler.
 */
#include "terravox/engine/loaders/HttpStatusError.h"

#include <utility>

namespace terravox::engine {

HttpStatusError::HttpStatusError(const std::string& who, std::string url, int status, std::string body)
    : std::runtime_error("ENGINE." + who + ": HTTP status " + std::to_string(status) + " for " + url),
      url_(std::move(url)),
      status_(status),
      body_(std::move(body)) {}

}  // namespace terravox::engine
