// The game page's online exchange against our own loopback server: what the page sends, how it moves between
// connecting and connected, what it makes of chat, who lists and teleports, and that a silent server never blocks
// the next tick nor the page's close.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageWorld.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "support/OnlineTestServer.h"
#include "terravox/TerrainTestSupport.h"
#include "terravox/Space.h"
#include "terravox/You.h"
#include "terravox/client/Session.h"

namespace kelvara3d {
namespace {

using terravox_test::OnlineTestServer;

class OnlinePlayTest : public ::testing::Test {
 protected:
  OnlinePlayTest() {
    // Ground under the teleport's target, world (380, 300).
    page.terrain->add(terravox_test::flatPiece("far", 0, 370, 390, -310, -290));
    terravox::Space::init(page.terrain, page.state->scene);
    connectWith(std::chrono::seconds(10));
    StateKelvara3D::onlineState = 2;
    StateKelvara3D::playerName = "Ada";
    page.state->resetYou();
  }
  ~OnlinePlayTest() override {
    StateKelvara3D::onlineState = 0;
    StateKelvara3D::playerName.clear();
    page.state->resetYou();
    server.release();
  }

  void connectWith(std::chrono::milliseconds timeout) {
    page.state->_session =
        std::make_shared<terravox::Session>(terravox::Session::Options{server.origin(), timeout, size_t{1} << 20});
  }

  // Runs the page's loop (virtual clock standing still) until the future completes; the HTTP replies come from
  // worker threads as posts to that loop.
  void finish(const platform::Future<void>& future) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!future.isReady()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the exchange never ended";
      page.world.loop.runUntilIdle();
      std::this_thread::yield();
    }
    if (future.hasError()) ADD_FAILURE() << "the exchange failed";
  }
  void tick() { finish(page.state->clientInterval()); }

  nlohmann::ordered_json lastPosition() const { return server.requests().back().position; }
  std::vector<std::string> chat() const {
    std::vector<std::string> lines;
    for (const auto& line : page.state->chatLines) lines.push_back(line.at("usename") + ": " + line.at("msg"));
    return lines;
  }

  platform::Console::Capture console;
  OnlineTestServer server;
  kelvara3d_test::PageWorld page;
};

TEST_F(OnlinePlayTest, TheFirstReportConnectsAndTheStatusClearsASecondLater) {
  page.state->camera->position.set(379.08, 0.35, -350);
  StateKelvara3D::playerName = "Ann \"the Bold\" & Co";
  server.script({""});
  tick();
  EXPECT_EQ(StateKelvara3D::onlineState, 2) << "an empty reply changes nothing";
  EXPECT_EQ(lastPosition().dump(),
            R"({"name":"Ann \"the Bold\" & Co","x":"379.08","y":"350.0","z":"0","turn":"0.0","action":"",)"
            R"("msg":[],"commands":["connecting"]})");
  EXPECT_FALSE(server.requests().back().hasHeader("cookie"));

  tick();
  EXPECT_EQ(StateKelvara3D::onlineState, 3);
  EXPECT_EQ(page.state->statusText, "Connected");
  page.world.advance(999);
  EXPECT_EQ(page.state->statusText, "Connected");
  page.world.advance(1);
  EXPECT_EQ(page.state->statusText, "");

  tick();
  EXPECT_EQ(lastPosition()["commands"], nlohmann::ordered_json::array());
  EXPECT_FALSE(server.requests().back().header("cookie").empty()) << "the live server's cookie comes back";
  EXPECT_TRUE(page.state->showOnlineButtons);
}

TEST_F(OnlinePlayTest, WhoAndWaveAndChatGoOutOnceWithTheNextReport) {
  terravox::You::actions["who"] = true;
  StateKelvara3D::playerAction = "wave";
  terravox::You::msg = {"hello", "again"};
  tick();
  EXPECT_EQ(lastPosition()["commands"], nlohmann::ordered_json::parse(R"(["who","connecting"])"));
  EXPECT_EQ(lastPosition()["action"], "wave");
  EXPECT_EQ(lastPosition()["msg"], nlohmann::ordered_json::parse(R"(["hello","again"])"));
  EXPECT_EQ(page.state->whoList, std::vector<std::string>{"Ada"});
  tick();
  EXPECT_EQ(lastPosition()["commands"], nlohmann::ordered_json::array());
  EXPECT_EQ(lastPosition()["action"], "");
  EXPECT_EQ(lastPosition()["msg"], nlohmann::ordered_json::array());
}

TEST_F(OnlinePlayTest, ChatKeepsTheLastSixLinesWithTheirSendersAndTheServerMovesThePlayer) {
  server.script({R"({"users":[],"msg":[["-1","n1"],["5","a"],["-1","n2"],["5","b"],["-1","n3"],["x","bad"],)"
                 R"(["5","c"],["-1","n4"],["9","d"]],"player_pos":[380.0,300.0],"num_players":3})"});
  tick();
  EXPECT_EQ(chat(), (std::vector<std::string>{": n2", "Ada: b", ": n3", "Ada: c", ": n4", "Ada: d"}));
  const terravox::engine::Vector3 at = terravox::Space::localToWorldObj(*page.state->camera);
  EXPECT_NEAR(at.x, 380.0, 1e-9);
  EXPECT_NEAR(at.y, 300.0, 1e-9);
  EXPECT_EQ(page.state->numPlayers, 3);
  EXPECT_NE(console.text().find("online reply: malformed message dropped"), std::string::npos);
}

TEST_F(OnlinePlayTest, AMalformedReplyLeavesThePageAsItWasAndTheNextTickPostsAgain) {
  server.script({R"({"users":[],"msg":[["-1","kept"]],"player_pos":[380.0,300.0]})"});
  server.script({"not json"});
  server.script({std::string((size_t{1} << 20) + 1, ' ')});
  tick();
  const terravox::engine::Vector3 before = page.state->camera->position;
  tick();
  tick();
  EXPECT_EQ(chat(), std::vector<std::string>{": kept"});
  EXPECT_EQ(page.state->camera->position.x, before.x);
  EXPECT_TRUE(page.state->requestIdle);
  tick();
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(OnlinePlayTest, ASilentServerEndsTheExchangeAtTheTimeOutAndItsLateReplyIsIgnored) {
  connectWith(std::chrono::milliseconds(300));
  server.script({R"({"users":[],"msg":[["-1","late"]]})", {{"Set-Cookie", "sid=late"}}, 200, true});
  server.script({""});
  tick();
  EXPECT_TRUE(page.state->requestIdle);
  EXPECT_EQ(StateKelvara3D::onlineState, 2);
  while (server.heldCount() == 0) std::this_thread::yield();
  server.release();
  tick();
  EXPECT_EQ(server.requestCount(), 2u);
  EXPECT_FALSE(server.requests().back().hasHeader("cookie"));
  EXPECT_TRUE(page.state->chatLines.empty());
}

TEST_F(OnlinePlayTest, DisconnectTellsTheServerAndCloseWaitsForItOnlyUpToTheTimeOut) {
  tick();
  ASSERT_EQ(StateKelvara3D::onlineState, 3);
  finish(page.state->disconnect());
  EXPECT_EQ(lastPosition().dump(), R"({"name":"Ada","commands":["disconnect"]})");
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_NE(console.text().find("You disconnected from the game"), std::string::npos);
  EXPECT_TRUE(server.playerNames().empty());

  // Connected again, then closed while the server stays silent.
  StateKelvara3D::onlineState = 2;
  tick();
  ASSERT_EQ(StateKelvara3D::onlineState, 3);
  connectWith(std::chrono::milliseconds(300));
  server.script({"", {}, 200, true});
  page.state->loaded = true;
  finish(page.state->close(false));
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_TRUE(page.state->players.empty());
  EXPECT_TRUE(page.state->playerPool.empty());
}

}  // namespace
}  // namespace kelvara3d
