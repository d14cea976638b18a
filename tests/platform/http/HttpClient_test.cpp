/*
 * Tests HttpClient against a local server whose routes echo what they receive or reply in fixed
 * ways. Replies complete their futures on the loop's thread, and text is decoded by the reply's
 * charset. Redirects are followed only for GET and only to HTTP. Forms are percent-encoded, POST
 * bodies are held to a size limit, and failures carry the request in their message. Each test
 * drives the EventLoop until the future completes and checks runLoopUntil's result, so a stuck
 * request fails the test.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/RefusingPort.h"
#include "support/RunLoop.h"

namespace platform {
namespace {

using terravox_test::LoopbackServer;
using terravox_test::RefusingPort;
using terravox_test::runLoopUntil;

// Waits on the loop for a future and returns it once complete.
template <typename T>
Future<T> settled(EventLoop& loop, Future<T> future) {
  bool done = false;
  // The completion only sets a flag. Running the loop until the flag is set lets the future
  // complete on the loop's thread.
  future.onComplete([&](const Future<T>&) { done = true; });
  EXPECT_TRUE(runLoopUntil(loop, [&] { return done; }));
  // Returning the future rather than its value lets the caller's get() rethrow a failure inside
  // EXPECT_THROW or try.
  return future;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // A held reply must be let go before the server can stop.
  ~HttpClientTest() override { releaseSlowReply(); }

  void releaseSlowReply() {
    // A promise takes set_value only once, hence the flag. A test that releases early leaves the
    // destructor nothing to do.
    if (!slowReplyReleased) slowReply.set_value();
    slowReplyReleased = true;
  }

  EventLoop loop;
  std::promise<void> slowReply;
  bool slowReplyReleased = false;
  // Shared, so the /slow handler on a server thread can wait on it while the fixture keeps the
  // promise.
  std::shared_future<void> slowReplyHeld = slowReply.get_future().share();
  // Members initialize in declaration order, so the promise and its future exist before the server
  // whose /slow route waits on them.
  LoopbackServer server{[this](httplib::Server& routes) {
    routes.Get("/hello.txt", [](const httplib::Request& request, httplib::Response& response) {
      // Echoes the request's X-Token so the test can see its request headers arrived.
      response.set_header("X-Echo", request.get_header_value("X-Token"));
      response.set_content("h\xC3\xA9llo", "text/plain; charset=utf-8");
    });
    routes.Get("/bytes.bin", [](const httplib::Request&, httplib::Response& response) {
      // The explicit length of 4 keeps the zero byte, which a plain C string would end at.
      response.set_content(std::string("\0\1\2\xFF", 4), "application/octet-stream");
    });
    routes.Get("/latin1.txt", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("caf\xE9", "text/plain; charset=ISO-8859-1");
    });
    routes.Get("/moved",
               [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello.txt"); });
    routes.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      // A redirect to a non-HTTP scheme, which the client is expected to refuse.
      response.set_redirect("file:///etc/passwd");
    });
    routes.Post("/form", [](const httplib::Request& request, httplib::Response& response) {
      // Joins the content type, token, both decoded form values and the raw body with '|'. One
      // reply then checks both the encoding and the server's decoding of it.
      response.set_content(request.get_header_value("Content-Type") + "|" + request.get_header_value("X-Token") + "|" +
                               request.get_param_value("a b") + "|" + request.get_param_value("name") + "|" +
                               request.body,
                           "text/plain");
    });
    routes.Post("/moved-form",
                [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/form"); });
    routes.Post("/large", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(1000, 'x'), "text/plain");
    });
    routes.Post("/large-chunked", [](const httplib::Request&, httplib::Response& response) {
      // No declared length: the limit must hold while the body streams in.
      response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string piece(100, 'y');
        // Ten writes of 100 make exactly 1000 bytes, as /large does, so both routes fit a limit of
        // 1000 and exceed 999.
        for (int i = 0; i < 10; ++i) sink.write(piece.data(), piece.size());
        sink.done();
        return true;
      });
    });
    routes.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      // Blocks this server thread until the test calls releaseSlowReply.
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
  // Asked for in lower case though sent as X-Echo, so header lookup must ignore case.
  EXPECT_EQ(response.header("x-echo"), "abc");
  EXPECT_EQ(response.charset(), "utf-8");
  EXPECT_EQ(response.text(), "h\xC3\xA9llo");

  const HttpResponse bytes = settled(loop, client.get(server.url("/bytes.bin"))).get();
  EXPECT_EQ(*bytes.body, (std::vector<uint8_t>{0, 1, 2, 255}));
  // The byte after "caf" in the ISO-8859-1 body comes back as two UTF-8 bytes, because text()
  // converts by the declared charset.
  EXPECT_EQ(settled(loop, client.get(server.url("/latin1.txt"))).get().text(), "caf\xC3\xA9");
}

TEST_F(HttpClientTest, AnErrorStatusIsStillAReply) {
  const HttpResponse missing = settled(loop, client.get(server.url("/missing.png"))).get();
  // A 404 completes the future with a reply rather than failing it.
  EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
  const HttpResponse moved = settled(loop, client.get(server.url("/moved"))).get();
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.text(), "h\xC3\xA9llo");
  // A redirect to file: fails the future with runtime_error, and so does asking for a file:
  // address directly.
  EXPECT_THROW(settled(loop, client.get(server.url("/to-file"))).get(), std::runtime_error);
  EXPECT_THROW(settled(loop, client.get("file:///etc/passwd")).get(), std::runtime_error);
}

TEST_F(HttpClientTest, PostSendsTheFormPercentEncodedWithItsHeaders) {
  const HttpClient::Form form = {{"a b", "x&y=z"}, {"name", "\"Ann\" \xC3\xA9+%"}};
  // Spaces become %20, not '+'. '&', '=', '+', '%' and quotes are escaped, so the server decodes
  // each value back exactly.
  EXPECT_EQ(HttpClient::encodeForm(form), "a%20b=x%26y%3Dz&name=%22Ann%22%20%C3%A9%2B%25");
  const HttpResponse echoed =
      settled(loop, client.post(server.url("/form"), form, {{"X-Token", "t1"}}, HttpClient::PostLimits{})).get();
  EXPECT_EQ(echoed.text(), "application/x-www-form-urlencoded; charset=utf-8|t1|x&y=z|\"Ann\" \xC3\xA9+%|" +
                               HttpClient::encodeForm(form));
}

TEST_F(HttpClientTest, PostHandsARedirectBackInsteadOfFollowingIt) {
  const HttpResponse moved =
      settled(loop, client.post(server.url("/moved-form"), {{"a", "1"}}, {}, HttpClient::PostLimits{})).get();
  // The 302 and its Location come back to the caller instead of the client posting again to /form.
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(moved.header("location"), "/form");
}

TEST_F(HttpClientTest, PostFailsForABodyOverItsLimitDeclaredOrStreamed) {
  // Each route is tried with a limit equal to its body and then one byte under it.
  for (const char* path : {"/large", "/large-chunked"}) {
    SCOPED_TRACE(path);
    const HttpResponse fits =
        settled(loop, client.post(server.url(path), {}, {}, HttpClient::PostLimits{std::chrono::seconds(10), 1000}))
            .get();
    // A body of exactly 1000 bytes passes a limit of 1000, so the limit is inclusive.
    EXPECT_EQ(fits.body->size(), 1000u);
    try {
      settled(loop, client.post(server.url(path), {}, {}, HttpClient::PostLimits{std::chrono::seconds(10), 999})).get();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("longer than 999 bytes"), std::string::npos) << error.what();
    }
  }
}

TEST_F(HttpClientTest, NoConnectionFailsTheFutureWithTheAddress) {
  // RefusingPort supplies a port with nothing accepting on it, so the request cannot connect.
  const RefusingPort closed;
  const std::string address = "http://127.0.0.1:" + std::to_string(closed.port()) + "/x.png";
  try {
    settled(loop, client.get(address)).get();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // Only the prefix is checked: it carries the method and full address, while the cause after
    // "failed: " varies.
    EXPECT_NE(std::string(error.what()).find("HttpClient: GET " + address + " failed: "), std::string::npos)
        << error.what();
  }
}

TEST_F(HttpClientTest, AReplyThatTakesLongerThanTheTotalTimeOutFails) {
  HttpClient impatient(HttpClient::Options{std::chrono::seconds(5), std::chrono::milliseconds(200), 1});
  // The server holds /slow until the test releases it, so this request can end only by the client
  // giving up.
  Future<HttpResponse> reply = impatient.get(server.url("/slow"));
  bool failed = false;
  try {
    settled(loop, reply).get();
  } catch (const std::runtime_error& error) {
    failed = std::string(error.what()).find("failed") != std::string::npos;
  }
  // Released only after the future has settled, so the failure came from the client. This also
  // frees the server thread before teardown.
  releaseSlowReply();
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace platform
