#pragma once

// A real HTTP server on 127.0.0.1 and a port the system picks, for tests of the HTTP client, the loaders and the
// online client. Routes are set up by the caller before the server starts; handlers run on the server's own
// threads. The HTTPS form serves with a certificate and key read from PEM files (see SelfSignedCertificate.h).

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace terravox_test {

class LoopbackServer {
 public:
  using Routes = std::function<void(httplib::Server&)>;

  explicit LoopbackServer(const Routes& routes) : server_(std::make_unique<httplib::Server>()) { start(routes); }
  LoopbackServer(const std::filesystem::path& certificate, const std::filesystem::path& key, const Routes& routes)
      : server_(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())), scheme_("https") {
    if (!server_->is_valid()) throw std::runtime_error("LoopbackServer: the certificate or key cannot be used");
    start(routes);
  }
  ~LoopbackServer() {
    server_->stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // Scheme, host and port, without a path.
  std::string origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }

 private:
  void start(const Routes& routes) {
    routes(*server_);
    // The socket listens from here on, so requests made before the accept loop runs simply queue.
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Without a socket the accept loop would never report running, and the wait below would never end.
    if (port_ < 0) throw std::runtime_error("LoopbackServer: no port could be bound on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Stopping a server whose accept loop has not started yet would not stop it.
    while (!server_->is_running()) std::this_thread::yield();
  }

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::thread thread_;
};

}  // namespace terravox_test
