/*
 * Exercises Session, which posts form fields to one server address through the event loop and
 * hands back a future for the response. The fixture runs the loop until a post completes and
 * captures console output, while OnlineTestServer plays scripted replies in order and records each
 * request it receives. The tests follow the cookie a reply sets onto later posts. They check what
 * a session refuses to keep or follow: oversized cookies, redirects, overlong bodies, late replies
 * and certificates nobody vouches for. A session without an address fails each post at once.
 */
#include "terravox/client/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Console.h"
#include "platform/EventLoop.h"
#include "support/OnlineTestServer.h"
#include "support/RunLoop.h"
#include "support/SelfSignedCertificate.h"
#include "support/TempFolder.h"
#include "terravox/client/PositionReport.h"

namespace terravox {
namespace {

using platform::Future;
using platform::HttpResponse;
using terravox_test::OnlineTestServer;

// Builds a report with every field set, by default a player at the origin with no action, chat or
// commands.
PositionReport report(std::string name, double x = 0, double y = 0, double turn = 0, std::string action = "",
                      std::vector<std::string> msg = {}, std::vector<std::string> commands = {}) {
  PositionReport made;
  made.name = std::move(name);
  made.x = x;
  made.y = y;
  made.turn = turn;
  made.action = std::move(action);
  made.msg = std::move(msg);
  made.commands = std::move(commands);
  return made;
}

class SessionTest : public ::testing::Test {
 protected:
  // Waits on the loop for a post and returns it once complete.
  Future<HttpResponse> settled(Future<HttpResponse> future) {
    bool done = false;
    // The callback only sets a flag; the exchange progresses only while the loop runs, so the wait
    // happens in runLoopUntil, and if that gives up a failure is recorded and the unfinished
    // future is still returned.
    future.onComplete([&](const Future<HttpResponse>&) { done = true; });
    EXPECT_TRUE(terravox_test::runLoopUntil(loop, [&] { return done; }));
    return future;
  }

  HttpResponse postReport(Session& session, const PositionReport& report) {
    // Sends the report as the single form field PositionReport::field; get hands back the response
    // or, as the failing tests rely on, throws the exchange's error as std::runtime_error.
    return settled(session.post({{PositionReport::field, report.toJson()}})).get();
  }

  static Session::Options at(const OnlineTestServer& server,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    // Options are the server origin, the time-out (ten seconds unless given) and the longest body
    // accepted, 1 << 20 = 1048576 bytes, the figure the over-limit error quotes.
    return Session::Options{server.origin(), timeout, size_t{1} << 20};
  }

  platform::EventLoop loop;
  // Holds what the session writes to the console, so tests can count lines and check that no
  // cookie value is printed.
  platform::Console::Capture console;
};

TEST_F(SessionTest, TheFirstReportIsOneFormFieldInTheFixedOrderWithoutACookie) {
  OnlineTestServer server;
  Session session(at(server));
  EXPECT_EQ(session.url(), server.url());
  // The name carries quotes and an ampersand: the quotes must survive JSON escaping, and the &
  // must be percent-encoded or the body would split into two fields.
  postReport(session, report("Ann \"the Bold\" & Co", 379.08, 350, 450, "", {}, {"connecting"}));

  ASSERT_EQ(server.requestCount(), 1u);
  const OnlineTestServer::Request request = server.requests()[0];
  EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_FALSE(request.hasHeader("cookie"));
  EXPECT_TRUE(request.body.starts_with("position=")) << request.body;
  EXPECT_EQ(request.body.find('&'), std::string::npos) << "one field only, the name's & encoded";
  // Every value travels as a string; whole numbers keep a decimal point, so y 350 becomes "350.0"
  // and turn 450 stays "450.0" rather than being wrapped, while z, which report never sets, goes
  // as "0".
  EXPECT_EQ(request.position.dump(),
            R"({"name":"Ann \"the Bold\" & Co","x":"379.08","y":"350.0","z":"0","turn":"450.0","action":"",)"
            R"("msg":[],"commands":["connecting"]})");
}

TEST_F(SessionTest, TheDisconnectCarriesOnlyTheNameAndTheCommand) {
  EXPECT_EQ(PositionReport::disconnectJson("Ada"), R"({"name":"Ada","commands":["disconnect"]})");
}

TEST_F(SessionTest, TheCookieOfTheLastReplyThatSetOneGoesWithEveryLaterPost) {
  OnlineTestServer server;
  // The first reply sets a cookie with a Path attribute, the second none, the third a new value:
  // only name=value is sent, and it is kept until a later reply replaces it.
  server.script({"", {{"Set-Cookie", "sid=abc; Path=/"}}});
  server.script({""});
  server.script({"", {{"Set-Cookie", "sid=def"}}});
  server.script({""});
  Session session(at(server));
  for (int i = 0; i < 4; ++i) postReport(session, report("Ada"));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_FALSE(requests[0].hasHeader("cookie"));
  EXPECT_EQ(requests[1].header("cookie"), "sid=abc");
  EXPECT_EQ(requests[2].header("cookie"), "sid=abc");
  EXPECT_EQ(requests[3].header("cookie"), "sid=def");
  // No cookie value may reach the console.
  EXPECT_EQ(console.text().find("sid="), std::string::npos) << console.text();
}

TEST_F(SessionTest, ACookieOverFourKilobytesIsNotKeptSoLaterPostsStillGoThrough) {
  struct Case {
    const char* what;
    size_t length;
    bool kept;
  };
  for (const Case& c :
       {Case{"at the limit", Session::maxCookieSize, true}, Case{"one byte over", Session::maxCookieSize + 1, false},
        Case{"ninety kilobytes", 90 * 1024, false}}) {
    SCOPED_TRACE(c.what);
    OnlineTestServer server;
    // sid= is four bytes, so the cookie is exactly c.length bytes: at maxCookieSize it is kept,
    // and one byte more leaves the earlier sid=abc in place.
    const std::string big = "sid=" + std::string(c.length - 4, 'x');
    server.script({"", {{"Set-Cookie", "sid=abc; Path=/"}}});
    server.script({"", {{"Set-Cookie", big + "; Path=/"}}});
    server.script({""});
    Session session(at(server));
    // Every post must still succeed, including the one whose reply carried the oversized cookie.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(postReport(session, report("Ada")).status, 200);

    ASSERT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.requests()[2].header("cookie"), c.kept ? big : "sid=abc");
  }
}

TEST_F(SessionTest, ARedirectIsNotFollowedSoTheCookieReachesNoOtherServer) {
  OnlineTestServer server;
  OnlineTestServer elsewhere;
  server.script({"", {{"Set-Cookie", "sid=abc"}}});
  server.script({"", {{"Location", elsewhere.url()}}, 302});
  Session session(at(server));
  postReport(session, report("Ada"));
  // The 302 comes back to the caller as the response; nothing is posted to the Location, which
  // would otherwise carry sid=abc to another server.
  const HttpResponse moved = postReport(session, report("Ada"));
  EXPECT_EQ(moved.status, 302);
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(elsewhere.requestCount(), 0u);
}

TEST_F(SessionTest, ABodyOverTheLimitEndsTheExchangeAndItsCookieIsNotTaken) {
  OnlineTestServer server;
  // One byte over the 1048576-byte limit, and this reply also sets a cookie.
  server.script({std::string((size_t{1} << 20) + 1, ' '), {{"Set-Cookie", "sid=big"}}});
  server.script({""});
  Session session(at(server));
  try {
    postReport(session, report("Ada"));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("longer than 1048576 bytes"), std::string::npos) << error.what();
  }
  // The failed exchange stored no cookie, so the next post goes without one.
  EXPECT_EQ(session.headers().count("cookie"), 0u);
  postReport(session, report("Ada"));
  EXPECT_FALSE(server.requests()[1].hasHeader("cookie"));
}

TEST_F(SessionTest, APostThatIsNotAnsweredEndsAtTheTimeOutAndTheLateReplyIsDropped) {
  OnlineTestServer server;
  // The last script item makes the server hold this reply until release; the reply also sets a
  // cookie.
  server.script({"{\"users\":[],\"msg\":[]}", {{"Set-Cookie", "sid=late"}}, 200, true});
  server.script({""});
  Session session(at(server, std::chrono::milliseconds(300)));
  // With a 300-millisecond time-out the held post fails with std::runtime_error.
  EXPECT_THROW(postReport(session, report("Ada")), std::runtime_error);
  // These waits do not run the event loop, and the reply is released only after the post has
  // already failed.
  EXPECT_TRUE(terravox_test::waitWithoutLoop([&] { return server.heldCount() == 1; }));
  server.release();
  EXPECT_TRUE(terravox_test::waitWithoutLoop([&] { return server.heldCount() == 0; }));

  // The late reply's sid=late is never adopted: the next post succeeds without a cookie, and the
  // session holds none.
  const HttpResponse next = postReport(session, report("Ada"));
  EXPECT_EQ(next.status, 200);
  ASSERT_EQ(server.requestCount(), 2u);
  EXPECT_FALSE(server.requests()[1].hasHeader("cookie"));
  EXPECT_EQ(session.headers().count("cookie"), 0u);
}

TEST_F(SessionTest, AServerWithACertificateNobodyVouchesForIsRefused) {
  const terravox_test::TempFolder folder;
  // The server presents a self-signed certificate; the post fails before any request reaches the
  // handler, so reached stays false and no cookie is stored.
  const terravox_test::SelfSignedCertificate certificate(folder.path());
  bool reached = false;
  terravox_test::LoopbackServer server(certificate.certificate, certificate.key, [&](httplib::Server& routes) {
    routes.Post(OnlineTestServer::path, [&](const httplib::Request&, httplib::Response& response) {
      reached = true;
      response.set_header("Set-Cookie", "sid=tls");
      response.set_content("{\"users\":[],\"msg\":[]}", "application/json");
    });
  });
  Session session(Session::Options{server.origin(), std::chrono::seconds(10), size_t{1} << 20});
  EXPECT_THROW(postReport(session, report("Ada")), std::runtime_error);
  EXPECT_FALSE(reached);
  EXPECT_EQ(session.headers().count("cookie"), 0u);
}

TEST_F(SessionTest, WithoutAServerEveryPostFailsAtOnceAndSaysWhyOnce) {
  // An empty origin gives an empty url; each post returns a future that has already failed, and
  // the reason is logged once rather than once per post.
  Session session(Session::Options{"", std::chrono::seconds(10), size_t{1} << 20});
  EXPECT_EQ(session.url(), "");
  Future<HttpResponse> first = session.post({{PositionReport::field, "{}"}});
  Future<HttpResponse> second = session.post({{PositionReport::field, "{}"}});
  EXPECT_TRUE(first.isReady() && first.hasError());
  EXPECT_TRUE(second.isReady() && second.hasError());
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(SessionTest, TheTestServerKeepsPlayersByCookieAndRelaysChatWhoAndWaves) {
  OnlineTestServer server;
  Session ada(at(server));
  Session bob(at(server));
  postReport(ada, report("Ada", 100, 200, 0, "", {}, {"connecting"}));
  // Bob connects with a wave and a chat line holding quotes; Ada then asks who is online.
  postReport(bob, report("Bob", 300, 400, 90, "wave", {"hello \"all\""}, {"connecting"}));
  const nlohmann::json seen =
      nlohmann::json::parse(postReport(ada, report("Ada", 100, 200, 0, "", {}, {"who"})).text());
  // Ada sees only the other player, Bob, with his position as text and the chat tagged with Bob's
  // id, while who and num_players count both players.
  EXPECT_EQ(seen["users"].size(), 1u);
  EXPECT_EQ(seen["users"][0][1], "Bob");
  EXPECT_EQ(seen["users"][0][2], "300.0");
  EXPECT_EQ(seen["users"][0][6], "wave");
  EXPECT_EQ(seen["msg"][0][1], "hello \"all\"");
  EXPECT_EQ(seen["msg"][0][0], seen["users"][0][0]);
  EXPECT_EQ(seen["who"].size(), 2u);
  EXPECT_EQ(seen["num_players"], 2);

  // A wave is seen once.
  const nlohmann::json again = nlohmann::json::parse(postReport(ada, report("Ada", 100, 200)).text());
  // Bob's wave and message came with the previous poll, so this one carries neither.
  EXPECT_EQ(again["users"][0][6], "");
  EXPECT_TRUE(again["msg"].empty());

  // A disconnect gets an empty reply and removes Bob from the server's players.
  EXPECT_EQ(settled(bob.post({{PositionReport::field, PositionReport::disconnectJson("Bob")}})).get().text(), "");
  EXPECT_EQ(server.playerNames(), std::vector<std::string>{"Ada"});
}

TEST(SessionLogTest, ALongBodyIsCutForTheLogAtACharacterBoundary) {
  // A short body comes back unchanged; a longer one is cut to the limit with its full size
  // appended, so 400 bytes cut to 10 end in "... (400 bytes)".
  EXPECT_EQ(Session::logExcerpt("short"), "short");
  EXPECT_EQ(Session::logExcerpt(std::string(400, 'x'), 10), "xxxxxxxxxx... (400 bytes)");
  // A limit of 3 would cut inside the two-byte character, so the cut moves back to 2 bytes,
  // leaving "ab" of the 6.
  EXPECT_EQ(Session::logExcerpt("ab\xC3\xA9"
                                "cd",
                                3),
            "ab... (6 bytes)");
}

}  // namespace
}  // namespace terravox
