// The game page's online exchange against our own loopback server: what the page sends, how it moves between
// connecting and connected, what it makes of chat, who lists and teleports, and that a silent server never blocks
// the next tick nor the page's close.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PageWorld.h"
#include "kelvara3d/Player.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/Promise.h"
#include "platform/ui/Toasts.h"
#include "support/OnlineTestServer.h"
#include "support/RefusingPort.h"
#include "support/RunLoop.h"
#include "terravox/Actor.h"
#include "terravox/Mob.h"
#include "terravox/Space.h"
#include "terravox/TerrainTestSupport.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/client/Session.h"
#include "terravox/engine/animation/AnimationMixer.h"
#include "terravox/engine/objects/Group.h"

namespace kelvara3d {
namespace {

using terravox_test::OnlineTestServer;
using terravox_test::RefusingPort;

// Tests the game page's online client against a loopback server whose replies are scripted one per
// request, and can be held back until released. The fixture builds a PageWorld with flat ground
// and a session pointing at that server, then sets the static online state to connecting (2) with
// the name Ada. The destructor resets those statics because they outlive each test. tick runs one
// clientInterval exchange to its end by pumping the page's loop while worker threads post the HTTP
// replies. Assertions then read the server's recorded requests, the page state and the captured
// console. As the tests use them, the online states are 0 offline, 1 asking for a name, 2
// connecting and 3 connected.
class OnlinePlayTest : public ::testing::Test {
 protected:
  // The ground piece is added before Space::init, so the terrain already has ground when the space
  // is set up with it.
  OnlinePlayTest() {
    // Ground under the teleport's target, world (380, 300).
    page.terrain->add(terravox_test::flatPiece("far", 0, 370, 390, -310, -290));
    terravox::Space::init(page.terrain, page.state->scene);
    connectWith(std::chrono::seconds(10));
    StateKelvara3D::onlineState = 2;
    StateKelvara3D::playerName = "Ada";
    page.state->resetYou();
  }
  // The statics are shared by every test and must go back to offline with no name. release frees
  // any reply still held, so the server is not left waiting.
  ~OnlinePlayTest() override {
    StateKelvara3D::onlineState = 0;
    StateKelvara3D::playerName.clear();
    page.state->resetYou();
    server.release();
  }

  // Replaces the session. The timeout bounds each exchange, and tests shorten it to 300 ms so that
  // a held reply runs past it.
  void connectWith(std::chrono::milliseconds timeout) {
    page.state->_session =
        std::make_shared<terravox::Session>(terravox::Session::Options{server.origin(), timeout, size_t{1} << 20});
  }

  // Runs the page's loop (virtual clock standing still) until the future completes; the HTTP replies come from
  // worker threads as posts to that loop.
  void finish(const platform::Future<void>& future) {
    // The deadline uses the wall clock, because the replies come from real threads while the
    // virtual clock stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!future.isReady()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the exchange never ended";
      page.world.loop.runUntilIdle();
      std::this_thread::yield();
    }
    // A future that ends in an error stops the loop too, but it is still counted as a failure.
    if (future.hasError()) ADD_FAILURE() << "the exchange failed";
  }
  void tick() { finish(page.state->clientInterval()); }

  // The position the last request carried; null, with a failure, when none came.
  nlohmann::ordered_json lastPosition() const {
    const auto requests = server.requests();
    if (requests.empty()) {
      ADD_FAILURE() << "the server had no request";
      return nullptr;
    }
    return requests.back().position;
  }
  std::vector<std::string> chat() const {
    std::vector<std::string> lines;
    // Lines are keyed "usename" and "msg". A server notice has an empty sender and prints as ":
    // text".
    for (const auto& line : page.state->chatLines) lines.push_back(line.at("usename") + ": " + line.at("msg"));
    return lines;
  }

  platform::Console::Capture console;
  OnlineTestServer server;
  kelvara3d_test::PageWorld page;
};

TEST_F(OnlinePlayTest, TheStatusLineNamesOnlyTheWeatherThatIsUp) {
  // Offline, a tick still prints the status line that this test reads.
  StateKelvara3D::onlineState = 0;
  terravox::Weather::wind = 0.5;
  terravox::Weather::cloud = 0;
  terravox::Weather::fog = 0.25;
  // Cloud at 0 and rain at -1 must both be left out, while wind 0.5 prints as w0.50 and fog as
  // f0.25.
  terravox::Weather::rain = -1;
  tick();
  std::string status;
  for (const auto& line : console.lines()) {
    // rfind from position 0 is a prefix test. The last matching line is kept.
    if (line.rfind("pos: ", 0) == 0) status = line;
  }
  EXPECT_NE(status.find(" w0.50 f0.25 t"), std::string::npos) << status;
  EXPECT_EQ(status.find(" c"), std::string::npos) << status;
  EXPECT_EQ(status.find(" r"), std::string::npos) << status;
}

TEST_F(OnlinePlayTest, TheFirstReportConnectsAndTheStatusClearsASecondLater) {
  // The expected report shows the mapping: x goes out as 379.08 and camera z -350 goes out as y
  // "350.0".
  page.state->camera->position.set(379.08, 0.35, -350);
  // Quotes and an ampersand in the name check that the report is JSON-escaped.
  StateKelvara3D::playerName = "Ann \"the Bold\" & Co";
  // An empty first reply keeps the state at connecting. The first report asks "connecting" and
  // carries no cookie.
  server.script({""});
  tick();
  EXPECT_EQ(StateKelvara3D::onlineState, 2) << "an empty reply changes nothing";
  EXPECT_EQ(lastPosition().dump(),
            R"({"name":"Ann \"the Bold\" & Co","x":"379.08","y":"350.0","z":"0","turn":"0.0","action":"",)"
            R"("msg":[],"commands":["connecting"]})");
  ASSERT_FALSE(server.requests().empty());
  EXPECT_FALSE(server.requests().back().hasHeader("cookie"));

  // The server's default reply connects (state 3). "Connected" is cleared only after exactly 1000
  // ms: it is still there at 999.
  tick();
  EXPECT_EQ(StateKelvara3D::onlineState, 3);
  EXPECT_EQ(page.state->statusText, "Connected");
  page.world.advance(999);
  EXPECT_EQ(page.state->statusText, "Connected");
  page.world.advance(1);
  EXPECT_EQ(page.state->statusText, "");

  tick();
  EXPECT_EQ(lastPosition()["commands"], nlohmann::ordered_json::array());
  ASSERT_FALSE(server.requests().empty());
  // The cookie set by the live server comes back on the next request.
  EXPECT_FALSE(server.requests().back().header("cookie").empty()) << "the live server's cookie comes back";
  EXPECT_TRUE(page.state->showOnlineButtons);
}

TEST_F(OnlinePlayTest, WhoAndWaveAndChatGoOutOnceWithTheNextReport) {
  // The who flag, the wave action and the two messages each go out on one report and are cleared
  // for the next. "who" precedes "connecting" in the commands.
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
  // Of nine entries, ["x","bad"] is dropped and logged. The eight left are n1, a, n2, b, n3, c,
  // n4, d, and only the last six remain. player_pos moves the camera to world (380, 300), which is
  // over the fixture's ground.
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
  // The scripts answer in turn: a valid reply, text that is no JSON, and a body one byte longer
  // than the 1 << 20 the session is given. Only the first applies.
  server.script({R"({"users":[],"msg":[["-1","kept"]],"player_pos":[380.0,300.0]})"});
  server.script({"not json"});
  server.script({std::string((size_t{1} << 20) + 1, ' ')});
  tick();
  const terravox::engine::Vector3 before = page.state->camera->position;
  tick();
  tick();
  EXPECT_EQ(chat(), std::vector<std::string>{": kept"});
  EXPECT_EQ(page.state->camera->position.x, before.x);
  // After the failed exchanges the page is idle again, so the fourth tick posts a fourth request.
  EXPECT_TRUE(page.state->requestIdle);
  tick();
  EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(OnlinePlayTest, ASilentServerEndsTheExchangeAtTheTimeOutAndItsLateReplyIsIgnored) {
  // Connected: a failed exchange leaves the connection as it is (while connecting it would end it).
  StateKelvara3D::onlineState = 3;
  connectWith(std::chrono::milliseconds(300));
  // The script fields are body, headers, status and hold. This reply, with its cookie, is held
  // past the 300 ms timeout, so the tick ends without it.
  server.script({R"({"users":[],"msg":[["-1","late"]]})", {{"Set-Cookie", "sid=late"}}, 200, true});
  server.script({""});
  tick();
  EXPECT_TRUE(page.state->requestIdle);
  EXPECT_EQ(StateKelvara3D::onlineState, 3);
  // Confirms that the reply was really held before it is released. Once released, its cookie and
  // chat line must not be applied.
  ASSERT_TRUE(terravox_test::waitWithoutLoop([&] { return server.heldCount() > 0; })) << "the reply was never held";
  server.release();
  tick();
  ASSERT_EQ(server.requestCount(), 2u);
  EXPECT_FALSE(server.requests().back().hasHeader("cookie"));
  EXPECT_TRUE(page.state->chatLines.empty());
}

TEST_F(OnlinePlayTest, DisconnectTellsTheServerAndCloseWaitsForItOnlyUpToTheTimeOut) {
  tick();
  ASSERT_EQ(StateKelvara3D::onlineState, 3);
  finish(page.state->disconnect());
  // A disconnect report carries only the name and the command. The server then lists no players.
  EXPECT_EQ(lastPosition().dump(), R"({"name":"Ada","commands":["disconnect"]})");
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_NE(console.text().find("You disconnected from the game"), std::string::npos);
  EXPECT_TRUE(server.playerNames().empty());

  // Connected again, then closed while the server stays silent.
  StateKelvara3D::onlineState = 2;
  tick();
  ASSERT_EQ(StateKelvara3D::onlineState, 3);
  connectWith(std::chrono::milliseconds(300));
  // A held, empty reply makes the server silent, so the close must finish by the 300 ms timeout
  // alone.
  server.script({"", {}, 200, true});
  page.state->loaded = true;
  finish(page.state->close(false));
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_TRUE(page.state->players.empty());
  // The close empties both the shown players and the pool of reusable avatars.
  EXPECT_TRUE(page.state->playerPool.empty());
}

TEST_F(OnlinePlayTest, AConnectionThatFailsGoesBackOfflineSaysSoForThreeSecondsAndCanBeTriedAgain) {
  RefusingPort refusing;
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // Each case fails the first report in a different way: a non-JSON 403 reply, a reply held past
  // 300 ms, and a port that refuses connections.
  const std::vector<Case> cases = {
      {"a reply that is no JSON",
       [&] {
         server.script({"<html>Forbidden</html>", {}, 403});
       }},
      {"no reply in time",
       [&] {
         connectWith(std::chrono::milliseconds(300));
         server.script({R"({"users":[],"msg":[]})", {}, 200, true});
       }},
      {"nothing listening",
       [&] {
         page.state->_session = std::make_shared<terravox::Session>(
             terravox::Session::Options{refusing.origin(), std::chrono::seconds(10), size_t{1} << 20});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from a fresh session in the connecting state. The arrange step may
    // then replace that session.
    connectWith(std::chrono::seconds(10));
    StateKelvara3D::onlineState = 2;
    page.state->statusText = "Connecting...";
    c.arrange();
    tick();
    // Frees the reply held in the time-out case, so it cannot answer the next case's request.
    server.release();
    EXPECT_EQ(StateKelvara3D::onlineState, 0) << "Connect is offered again";
    EXPECT_EQ(page.state->statusText, "Could not connect");
    EXPECT_FALSE(terravox::Mob::namecolors);
    // "Could not connect" lasts exactly 3000 ms: it is still shown at 2999.
    page.world.advance(2999);
    EXPECT_EQ(page.state->statusText, "Could not connect");
    page.world.advance(1);
    EXPECT_EQ(page.state->statusText, "");
  }

  // Tried again with the server answering.
  connectWith(std::chrono::seconds(10));
  StateKelvara3D::onlineState = 2;
  tick();
  EXPECT_EQ(StateKelvara3D::onlineState, 3);
  EXPECT_EQ(page.state->statusText, "Connected");
}

TEST_F(OnlinePlayTest, AReplyNestedAHundredThousandLevelsIsDroppedWithOneLineAndTheNextOneApplied) {
  StateKelvara3D::onlineState = 3;
  // 100,000 nested brackets must be refused with exactly one "nest deeper" line. The next reply
  // still applies, and the connection stays up.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  server.script({R"({"users":[)" + deep + R"(],"msg":[["-1","lost"]]})"});
  server.script({R"({"users":[],"msg":[["-1","next"]]})"});
  tick();
  tick();
  size_t refusals = 0;
  for (const std::string& line : console.lines()) refusals += line.find("nest deeper") != std::string::npos;
  // Only the first 2000 characters of the console go into the failure message.
  EXPECT_EQ(refusals, 1u) << console.text().substr(0, 2000);
  EXPECT_EQ(chat(), std::vector<std::string>{": next"});
  EXPECT_EQ(StateKelvara3D::onlineState, 3);
}

TEST_F(OnlinePlayTest, ClosingThePageWhileConnectingLeavesTheNextPageOfflineWithoutAName) {
  // The reply to the connecting report is held, so the close happens while that exchange is still
  // open.
  server.script({R"({"users":[],"msg":[["-1","late"]]})", {}, 200, true});
  const platform::Future<void> exchange = page.state->clientInterval();
  ASSERT_TRUE(terravox_test::waitWithoutLoop([&] { return server.heldCount() > 0; })) << "the reply was never held";
  page.state->loaded = true;
  finish(page.state->close(false));
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  // The close also clears the static name and the status, so the next page starts offline.
  EXPECT_EQ(StateKelvara3D::playerName, "");
  EXPECT_EQ(page.state->statusText, "");

  // The reply to the report sent before the close connects nothing.
  server.release();
  // The late reply, released after the close, ends the exchange but changes no state, chat or name
  // colours.
  finish(exchange);
  EXPECT_EQ(StateKelvara3D::onlineState, 0);
  EXPECT_TRUE(page.state->chatLines.empty());
  EXPECT_FALSE(terravox::Mob::namecolors);
}

// Avatars are copies of the pack's armourer, citizen3 and knight, standing in for the town's armourer, Amon and
// the guard.
class OnlineAvatarTest : public OnlinePlayTest {
 protected:
  // Loads the three models into the avatar sources the page copies from. amon must be a Group.
  // Connected state lets the users in each reply be shown.
  OnlineAvatarTest() {
    page.state->armourer = load("armourer");
    page.state->amon = std::dynamic_pointer_cast<terravox::engine::Group>(load("citizen3"));
    page.state->guard2 = load("knight");
    if (!page.state->amon) ADD_FAILURE() << "the model's root is no group";
    StateKelvara3D::onlineState = 3;
  }

  // Polls the page's loop for up to 60 seconds of wall-clock time while the model loads.
  std::shared_ptr<terravox::engine::Object3D> load(const std::string& name) {
    platform::Future<terravox::Actor::Pointer> loading = terravox::Actor::createActor("assets/actors/" + name + ".glb");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loading.isReady() && std::chrono::steady_clock::now() < deadline) {
      page.world.loop.runUntilIdle();
      std::this_thread::yield();
    }
    return loading.get();
  }

  // Builds one users entry: id, name, x, "10.0", "0", "90.0" and action, as strings. The tests
  // vary only the id, name, x and action.
  static std::string user(const std::string& id, const std::string& name, const std::string& x,
                          const std::string& action = "") {
    return "[\"" + id + "\",\"" + name + "\",\"" + x + "\",\"10.0\",\"0\",\"90.0\",\"" + action + "\"]";
  }
  // Scripts one reply with the given users and no messages, then runs one exchange.
  void reply(const std::string& users) {
    server.script({"{\"users\":[" + users + "],\"msg\":[]}"});
    tick();
  }
  std::shared_ptr<Player> shown(const std::string& id) const {
    for (const auto& player : page.state->players)
      if (player->id == id) return player;
    return nullptr;
  }
  // True only if the actor has a clip of that name and its action is active on the actor's mixer.
  static bool playing(const std::shared_ptr<terravox::engine::Object3D>& actor, const std::string& clip) {
    const auto mixer = terravox::Actor::getActorMixer(*actor);
    const auto found = terravox::Actor::getAnimationByName(*actor, clip);
    return found && mixer->isActiveAction(*mixer->clipAction(found));
  }
  std::vector<std::string> copies() const {
    std::vector<std::string> lines;
    for (const std::string& line : console.lines())
      if (line.starts_with("copied ")) lines.push_back(line);
    return lines;
  }
};

TEST_F(OnlineAvatarTest, NewPlayersGetCopiesInTurnAndADepartedOnesAvatarIsReusedWithANewLabel) {
  // Four newcomers take copies in turn: armourer, amon, guard2, then armourer again. Each copy is
  // added to the scene and labelled with the player's name.
  reply(user("1", "Ann", "1") + "," + user("2", "Bob", "2") + "," + user("3", "Cy", "3") + "," + user("4", "Di", "4"));
  EXPECT_EQ(copies(), (std::vector<std::string>{"copied armourer", "copied amon", "copied guard2", "copied armourer"}));
  ASSERT_EQ(page.state->players.size(), 4u);
  for (const auto& player : page.state->players) {
    SCOPED_TRACE(player->name);
    EXPECT_EQ(player->actor->parent(), page.state->scene.get());
    EXPECT_EQ(terravox::Mob::getName(*player->actor), player->name);
  }

  const auto annsAvatar = shown("1")->actor;
  // Ann is missing from this reply, so her avatar is taken off the scene and put in the pool.
  reply(user("2", "Bob", "2") + "," + user("3", "Cy", "3") + "," + user("4", "Di", "4"));
  EXPECT_EQ(page.state->players.size(), 3u);
  ASSERT_EQ(page.state->playerPool.size(), 1u);
  EXPECT_EQ(annsAvatar->parent(), nullptr);

  // Eve gets the pooled avatar, relabelled, so no fifth copy is made.
  reply(user("2", "Bob", "2") + "," + user("3", "Cy", "3") + "," + user("4", "Di", "4") + "," + user("5", "Eve", "5"));
  EXPECT_EQ(copies().size(), 4u) << "the pooled avatar is used";
  ASSERT_TRUE(shown("5"));
  EXPECT_EQ(shown("5")->actor, annsAvatar);
  EXPECT_EQ(terravox::Mob::getName(*annsAvatar), "Eve");
  EXPECT_TRUE(page.state->playerPool.empty());
}

TEST_F(OnlineAvatarTest, AMoveStartsTheWalkTheSamePlaceTheIdleAndAWavePlaysOnce) {
  // On first sight the avatar idles. A change of x from 10.0 to 10.5 starts the walk.
  reply(user("1", "Ann", "10.0"));
  const auto avatar = shown("1")->actor;
  EXPECT_TRUE(playing(avatar, "idle2"));
  reply(user("1", "Ann", "10.5"));
  EXPECT_TRUE(shown("1")->walking);
  EXPECT_TRUE(playing(avatar, "walk"));
  // No frames run here, so the glide is finished by hand.
  terravox::Space::worldToLocalSurfaceObj(avatar, 10.5, 10.0, 0);
  reply(user("1", "Ann", "10.5"));
  EXPECT_FALSE(shown("1")->walking);
  EXPECT_TRUE(playing(avatar, "idle2"));
  EXPECT_FALSE(playing(avatar, "walk"));
  // A wave action plays the wave clip without starting a walk, and prints "wave" on its own line.
  reply(user("1", "Ann", "10.5", "wave"));
  EXPECT_FALSE(shown("1")->walking);
  EXPECT_TRUE(playing(avatar, "wave"));
  EXPECT_NE(console.text().find("\nwave"), std::string::npos);
}

TEST_F(OnlineAvatarTest, AMalformedEntryKeepsItsAvatarAndALongNameIsKeptCut) {
  const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  // The 40-character name is cut to its first 32 characters, both in the player record and on the
  // avatar's label.
  reply(user("1", "Ann", "1") + "," + user("2", name40, "2"));
  EXPECT_EQ(shown("2")->name, name40.substr(0, 32));
  EXPECT_EQ(terravox::Mob::getName(*shown("2")->actor), name40.substr(0, 32));
  // "abc" is no number, so Ann's entry is malformed. Her avatar stays shown and is not pooled.
  reply(user("1", "Ann", "abc") + "," + user("2", name40, "2"));
  EXPECT_TRUE(shown("1"));
  EXPECT_TRUE(page.state->playerPool.empty());
  // Still only two copies exist. The unchanged name is logged as "not changed sprite" instead of
  // being relabelled.
  reply(user("1", "Ann", "1") + "," + user("2", name40, "2"));
  EXPECT_EQ(copies().size(), 2u);
  EXPECT_NE(console.text().find("not changed sprite"), std::string::npos) << "the kept name is not relabelled";
}

// A page whose name prompt the test answers.
class PromptingState : public StateKelvara3D {
 public:
  // Records each prompt as title|text|initial value and makes a fresh promise, which the test
  // resolves later through answer.
  platform::Future<std::optional<std::string>> promptDialog(std::string title, std::string text,
                                                            std::string initialvalue) override {
    asked.push_back(title + "|" + text + "|" + initialvalue);
    answer.emplace();
    return answer->future();
  }
  std::vector<std::string> asked;
  std::optional<platform::Promise<std::optional<std::string>>> answer;
};

TEST(OnlineNameTest, ACancelledPromptStaysOfflineAndAGivenNameStartsConnecting) {
  const auto prompting = std::make_shared<PromptingState>();
  kelvara3d_test::PageWorld page(prompting);
  // A server that refuses every connection: the prompt's answers only start connecting.
  RefusingPort refusing;
  page.state->_session = std::make_shared<terravox::Session>(terravox::Session::Options{refusing.origin()});
  // The two scripted randoms give the two default names that the prompts offer, Alonso and then
  // Diego.
  page.world.scriptRandoms({0.0, 0.99});
  StateKelvara3D::onlineState = 0;

  // While the prompt is open the state is 1. An empty answer counts as a cancel and goes back to
  // 0.
  const platform::Future<void> cancelled = page.state->getName();
  EXPECT_EQ(StateKelvara3D::onlineState, 1);
  ASSERT_EQ(prompting->asked.size(), 1u);
  EXPECT_EQ(prompting->asked[0], "Player Name|To play online enter your players name|Alonso");
  prompting->answer->setValue(std::optional<std::string>());
  page.world.loop.runUntilIdle();
  EXPECT_TRUE(cancelled.isReady());
  EXPECT_EQ(StateKelvara3D::onlineState, 0);

  const platform::Future<void> named = page.state->getName();
  ASSERT_EQ(prompting->asked.size(), 2u);
  EXPECT_EQ(prompting->asked[1], "Player Name|To play online enter your players name|Diego");
  // A given name is stored and starts connecting (state 2, "Connecting...").
  prompting->answer->setValue(std::optional<std::string>("Ximena"));
  page.world.loop.runUntilIdle();
  EXPECT_TRUE(named.isReady());
  EXPECT_EQ(StateKelvara3D::onlineState, 2);
  EXPECT_EQ(StateKelvara3D::playerName, "Ximena");
  EXPECT_EQ(page.state->statusText, "Connecting...");
  // There is no fixture here, so the test itself puts the statics back.
  StateKelvara3D::onlineState = 0;
  StateKelvara3D::playerName.clear();
}

TEST(OnlineNameTest, WithoutAServerConnectOnlySaysThatOnlinePlayIsNotSetUp) {
  const auto prompting = std::make_shared<PromptingState>();
  kelvara3d_test::PageWorld page(prompting);
  // With an empty origin, getName asks for no name, shows one toast and stays offline.
  page.state->_session = std::make_shared<terravox::Session>(terravox::Session::Options{""});
  platform::ui::Toasts toasts;
  page.state->toastQueue = &toasts;
  StateKelvara3D::onlineState = 0;

  const platform::Future<void> connecting = page.state->getName();
  page.world.loop.runUntilIdle();
  EXPECT_TRUE(connecting.isReady());
  EXPECT_TRUE(prompting->asked.empty()) << "no name is asked for";
  EXPECT_EQ(toasts.texts(), std::vector<std::string>{"Online play is not set up"});
  EXPECT_EQ(StateKelvara3D::onlineState, 0) << "Connect is still offered";
  EXPECT_EQ(page.state->statusText, "");
}

}  // namespace
}  // namespace kelvara3d
