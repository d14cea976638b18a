#pragma once

// A real HTTP server on 127.0.0.1 and a port the system picks, for tests of the HTTP client and the loaders.
// Routes are set up by the caller before the server starts; handlers run on the server's own threads.

#include <httplib.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace terravox_test {

class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    // The socket listens from here on, so requests made before the accept loop runs simply queue.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Without a socket the accept loop would never report running, and the wait below would never end.
    if (port_ < 0) throw std::runtime_error("LoopbackServer: no port could be bound on 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping a server whose accept loop has not started yet would not stop it.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace terravox_test
