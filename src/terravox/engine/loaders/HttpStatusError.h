#pragma once

#include <stdexcept>
#include <string>

namespace terravox::engine {

// What a loader fails with when an HTTP reply's status is not 200: the reply is an error, never the file.
// It keeps the status and the body text (often the server's explanation) for whoever handles the error.
class HttpStatusError : public std::runtime_error {
 public:
  // `who` names the loader in the message: "ENGINE.FileLoader: HTTP status 404 for http://host/file".
  HttpStatusError(const std::string& who, std::string url, int status, std::string body);

  const std::string& url() const { return url_; }
  int status() const { return status_; }
  const std::string& body() const { return body_; }

 private:
  std::string url_;
  int status_;
  std::string body_;
};

}  // namespace terravox::engine
