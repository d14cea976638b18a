#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/RunLoop.h"

namespace platform {
namespace {

using terravox_test::LoopbackServer;
using terravox_test::runLoopUntil;

// Waits on the loop for a future and returns it once complete.
template <typename T>
Future<T> settled(EventLoop& loop, Future<T> future) {
  bool done = false;
  future.onComplete([&](const Future<T>&) { done = true; });
  EXPECT_TRUE(runLoopUntil(loop, [&] { return done; }));
  return future;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // A held reply must be let go before the server can stop.
  ~HttpClientTest() override { releaseSlowReply(); }

  void releaseSlowReply() {
    if (!slowReplyReleased) slowReply.set_value();
    slowReplyReleased = true;
  }

  EventLoop loop;
  std::promise<void> slowReply;
  bool slowReplyReleased = false;
  std::shared_future<void> slowReplyHeld = slowReply.get_future().share();
  LoopbackServer server{[this](httplib::Server& routes) {
    routes.Get("/hello.txt", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Echo", request.get_header_value("X-Token"));
      response.set_content("h\xC3\xA9llo", "text/plain; charset=utf-8");
    });
    routes.Get("/bytes.bin", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string("\0\1\2\xFF", 4), "application/octet-stream");
    });
    routes.Get("/latin1.txt", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("caf\xE9", "text/plain; charset=ISO-8859-1");
    });
    routes.Get("/moved",
               [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello.txt"); });
    routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file:///etc/passwd");
    });
    routes.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      slowReplyHeld.wait();
      response.set_content("late", "text/plain");
    });
  }};
  HttpClient client;
};

TEST_F(HttpClientTest, GetDeliversStatusHeadersAndBodyOnTheLoop) {
  const std::thread::id uiThread = std::this_thread::get_id();
  std::thread::id deliveredOn;
  Future<HttpResponse> reply = client.get(server.url("/hello.txt"), {{"X-Token", "abc"}});
  reply.onComplete([&](const Future<HttpResponse>&) { deliveredOn = std::this_thread::get_id(); });
  ASSERT_TRUE(runLoopUntil(loop, [&] { return deliveredOn != std::thread::id(); }));
  EXPECT_EQ(deliveredOn, uiThread);
  const HttpResponse response = reply.get();
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.header("x-echo"), "abc");
  EXPECT_EQ(response.charset(), "utf-8");
  EXPECT_EQ(response.text(), "h\xC3\xA9llo");

  const HttpResponse bytes = settled(loop, client.get(server.url("/bytes.bin"))).get();
  EXPECT_EQ(*bytes.body, (std::vector<uint8_t>{0, 1, 2, 255}));
  EXPECT_EQ(settled(loop, client.get(server.url("/latin1.txt"))).get().text(), "caf\xC3\xA9");
}

TEST_F(HttpClientTest, AnErrorStatusIsStillAReply) {
  const HttpResponse missing = settled(loop, client.get(server.url("/missing.png"))).get();
  EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
  const HttpResponse moved = settled(loop, client.get(server.url("/moved"))).get();
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.text(), "h\xC3\xA9llo");
  EXPECT_THROW(settled(loop, client.get(server.url("/to-file"))).get(), std::runtime_error);
  EXPECT_THROW(settled(loop, client.get("file:///etc/passwd")).get(), std::runtime_error);
}

TEST_F(HttpClientTest, NoConnectionFailsTheFutureWithTheAddress) {
  // A port that was free a moment ago: nothing listens there any more.
  int closedPort;
  {
    LoopbackServer gone{[](httplib::Server&) {}};
    closedPort = gone.port();
  }
  const std::string address = "http://127.0.0.1:" + std::to_string(closedPort) + "/x.png";
  try {
    settled(loop, client.get(address)).get();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("HttpClient: GET " + address + " failed: "), std::string::npos)
        << error.what();
  }
}

TEST_F(HttpClientTest, AReplyThatTakesLongerThanTheTotalTimeOutFails) {
  HttpClient impatient(HttpClient::Options{std::chrono::seconds(5), std::chrono::milliseconds(200), 1});
  Future<HttpResponse> reply = impatient.get(server.url("/slow"));
  bool failed = false;
  try {
    settled(loop, reply).get();
  } catch (const std::runtime_error& error) {
    failed = std::string(error.what()).find("failed") != std::string::npos;
  }
  releaseSlowReply();
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace platform
