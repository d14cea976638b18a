// The game page's side of the online mode: the one-second exchange with the multiplayer server, the other players'
// avatars, the chat and who lists, and the disconnect. What a reply holds is checked by OnlineReply; this file
// only applies it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelvara3d/Player.h"
#include "kelvara3d/StateKelvara3D.h"
#include "platform/Console.h"
#include "platform/HttpClient.h"
#include "platform/Value.h"
#include "terravox/Actor.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/PlainDelays.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Time.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/client/OnlineReply.h"
#include "terravox/client/PositionReport.h"
#include "terravox/client/Session.h"
#include "terravox/engine/objects/Sprite.h"

namespace kelvara3d {

using platform::Console;
using terravox::OnlineReply;
using terravox::PositionReport;
using terravox::Session;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace state_online_detail {

std::string twoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The names offered in the name prompt; one occurs twice, so it comes up more often.
constexpr const char* onlineNames[] = {"Alonso",   "Beatriz", "Catalina", "Diego",  "Elena",  "Fernando", "Gaspar",
                                       "Ines",     "Juana",   "Lorenzo",  "Marta",  "Nuno",   "Olalla",   "Pedro",
                                       "Quiteria", "Rodrigo", "Sancha",   "Tomas",  "Urraca", "Vasco",    "Ximena",
                                       "Yago",     "Zoraida", "Alvaro",   "Leonor", "Diego"};

// Chat keeps at most this many messages.
constexpr size_t keptMessages = 6;

// An avatar's clip for one second, every other clip stopped. Made outside the awaiting coroutine's co_await
// expression: g++ 12 mishandles temporaries with destructors (the clip's name) inside one.
platform::Future<void> play(const std::shared_ptr<terravox::engine::Object3D>& actor, const char* clip) {
  return terravox::Actor::playAction(actor, clip, {.duration = 1.0, .stopallactions = true});
}

// Holds the 3D view's pointer lock back while a dialog takes the keyboard, or gives it back.
void suspendFocus(bool suspend) {
  if (auto* adapter = StateKelvara3D::_globalKey().currentState()) adapter->suspendFocus = suspend;
}

// Lets the next tick post again however the exchange that holds it ends.
struct IdleAgain {
  StateKelvara3D& state;
  ~IdleAgain() { state.requestIdle = true; }
};

}  // namespace state_online_detail
using namespace state_online_detail;

terravox::Session& StateKelvara3D::session() {
  if (!_session) _session = std::make_shared<Session>();
  return *_session;
}

void StateKelvara3D::resetYou() {
  playerAction.clear();
  terravox::You::msg = {};
  terravox::You::actions["who"] = false;
}

platform::Future<void> StateKelvara3D::getName() {
  if (onlineState == 3) {
    const platform::Future<void> leaving = disconnect();
    co_await leaving;
    co_return;
  }
  // Without a server address there is nothing to connect to: the player hears so and stays offline.
  if (session().url().empty()) {
    toast("Online play is not set up");
    co_return;
  }
  const std::shared_ptr<StateKelvara3D> self = shared_from_this();
  const uint64_t generation = onlineGeneration;
  setState([&] {
    onlineState = 1;
    suspendFocus(true);
  });
  constexpr size_t nameCount = std::size(onlineNames);
  const size_t pick = std::min(nameCount - 1, static_cast<size_t>(terravox::Math::random() * nameCount));
  const platform::Future<std::optional<std::string>> asking =
      promptDialog("Player Name", "To play online enter your players name", onlineNames[pick]);
  const std::optional<std::string> name = co_await asking;
  setState([&] { suspendFocus(false); });
  // The page closed while the prompt was open: the name belongs to no page any more.
  if (generation != onlineGeneration) co_return;
  if (!name || name->empty()) {
    setState([] { onlineState = 0; });
    co_return;
  }
  setState([&] {
    statusText = "Connecting...";
    playerName = *name;
  });
  messages.clear();
  whoList.clear();
  for (const auto& player : players) {
    const platform::Future<void> stopping = terravox::Actor::stopAnimations(player->actor);
    co_await stopping;
    const platform::Future<void> idling = terravox::Actor::playAction(player->actor, "idle", {.duration = 3.0});
    co_await idling;
  }
  setState([] { onlineState = 2; });
}

void StateKelvara3D::has_connected() {
  setState([this] { statusText.clear(); });
}

platform::Future<void> StateKelvara3D::clientInterval() {
  if (terravox::System::appstate != platform::AppLifecycleState::resumed || !requestIdle || !camera) co_return;
  requestIdle = false;
  // The exchange runs over several event turns; the page stays alive until it ends, and however it ends (a reply
  // applied, a failure, an error anywhere) the next tick may post again.
  const std::shared_ptr<StateKelvara3D> self = shared_from_this();
  const IdleAgain idleAgain{*this};
  const terravox::engine::Vector3 p = terravox::Space::localToWorldObj(*camera);
  // The weather levels that are up, each after its letter.
  std::string weatherLevels;
  for (const auto& [letter, level] :
       {std::pair{"w", terravox::Weather::wind}, std::pair{"c", terravox::Weather::cloud},
        std::pair{"f", terravox::Weather::fog}, std::pair{"r", terravox::Weather::rain}}) {
    if (level > 0) weatherLevels += std::string(" ") + letter + twoDecimals(level);
  }
  Console::print("pos: " + twoDecimals(p.x) + " " + twoDecimals(p.y) +
                 "  turn:" + twoDecimals(terravox::Math::standardAngle(terravox::Camera::turn)) +
                 "  movedir:" + twoDecimals(terravox::Math::standardAngle(terravox::You::getMoveDir())) +
                 weatherLevels + " t" + twoDecimals(terravox::Time::hour) + " v" + twoDecimals(terravox::You::speed) +
                 " pitch" + twoDecimals(terravox::Camera::pitch));
  if (onlineState != 2 && onlineState != 3) co_return;

  PositionReport report;
  report.name = playerName;
  report.x = p.x;
  report.y = p.y;
  report.turn = terravox::Camera::turn;
  report.action = playerAction;
  report.msg = terravox::You::msg;
  if (terravox::You::actions["who"]) report.commands.push_back("who");
  if (onlineState == 2) report.commands.push_back("connecting");
  const platform::HttpClient::Form form = {{PositionReport::field, report.toJson()}};
  Console::print("position " + Session::logExcerpt(form.front().second));
  resetYou();
  setState([this] { showOnlineButtons = onlineState == 3 && lastReplyTime > 0; });

  const uint64_t generation = onlineGeneration;
  bool failed = false;
  try {
    const platform::Future<platform::HttpResponse> posting = session().post(form);
    const platform::HttpResponse reply = co_await posting;
    const std::string body = reply.text();
    Console::print("resp- " + Session::logExcerpt(body));
    // A reply that comes after the page closed belongs to no page any more.
    if (!body.empty() && generation == onlineGeneration) {
      lastReplyTime = terravox::System::currentMilliseconds();
      // Read before connecting: an unusable first reply is a failed connection, not a connected one.
      const OnlineReply read = OnlineReply::read(body);
      if (onlineState == 2) {
        setState([this] {
          onlineState = 3;
          statusText = "Connected";
        });
        terravox::Mob::namecolors = true;
        std::weak_ptr<StateKelvara3D> weak = weak_from_this();
        terravox::PlainDelays::start(1000, [weak] {
          if (auto state = weak.lock()) state->has_connected();
        });
      }
      for (const std::string& problem : read.problems) Console::print("online reply: " + problem);
      const platform::Future<void> applying = applyReply(read);
      co_await applying;
    }
  } catch (const std::exception& error) {
    Console::print(std::string("online exchange failed: ") + error.what());
    failed = true;
  }
  if (failed && generation == onlineGeneration && onlineState == 2) couldNotConnect();
}

void StateKelvara3D::couldNotConnect() {
  static const std::string text = "Could not connect";
  setState([this] {
    onlineState = 0;
    statusText = text;
  });
  // Cleared after three seconds unless a new connection has replaced the text by then.
  std::weak_ptr<StateKelvara3D> weak = weak_from_this();
  terravox::PlainDelays::start(3000, [weak] {
    const auto state = weak.lock();
    if (state && state->statusText == text) state->setState([&] { state->statusText.clear(); });
  });
}

void StateKelvara3D::leaveOnline() {
  ++onlineGeneration;
  onlineState = 0;
  playerName.clear();
  playerAction.clear();
  terravox::Mob::namecolors = false;
  lastReplyTime = -1;
  setState([this] {
    statusText.clear();
    showOnlineButtons = false;
  });
}

platform::Future<void> StateKelvara3D::applyReply(const OnlineReply& read) {
  if (read.who) setState([&] { whoList = *read.who; });
  if (read.playerPos)
    terravox::Space::worldToLocalSurfaceObj(camera, (*read.playerPos)[0], (*read.playerPos)[1],
                                            terravox::Camera::cameraoffset);
  if (read.numPlayers) numPlayers = static_cast<int>(std::min<int64_t>(*read.numPlayers, 1 << 30));

  for (const OnlineReply::Message& message : read.messages)
    messages.push_back(
        platform::Value(platform::ValueList{platform::Value(message.id), platform::Value(message.text)}));
  if (messages.size() > keptMessages) messages.erase(messages.begin(), messages.end() - keptMessages);

  for (size_t i = players.size(); i-- > 0;) {
    if (read.listsPlayer(players[i]->id)) continue;
    if (scene && players[i]->actor) scene->remove(players[i]->actor);
    playerPool.push_back(players[i]);
    players.erase(players.begin() + static_cast<ptrdiff_t>(i));
  }

  for (const OnlineReply::User& user : read.users) {
    std::shared_ptr<Player> player;
    for (const auto& shown : players)
      if (shown->id == user.id) player = shown;
    Console::print("player found " + (player ? player->name : std::string("null")));
    const bool found = player != nullptr;
    if (!found) {
      if (playerPool.empty()) {
        const size_t kind = players.size() % 3;
        const std::shared_ptr<terravox::engine::Object3D> source =
            kind == 0   ? armourer
            : kind == 1 ? std::static_pointer_cast<terravox::engine::Object3D>(amon)
                        : guard2;
        Console::print(kind == 0 ? "copied armourer" : kind == 1 ? "copied amon" : "copied guard2");
        player = std::make_shared<Player>();
        platform::Future<terravox::Actor::Pointer> copying = terravox::Actor::copyActor(source);
        player->actor = co_await copying;
        player->actor->visible = true;
      } else {
        player = playerPool.front();
        playerPool.erase(playerPool.begin());
      }
      if (scene) scene->add(player->actor);
      players.push_back(player);
    }
    const std::shared_ptr<terravox::engine::Object3D> actor = player->actor;

    const bool labelChanged = !(found && player->name == user.name);
    if (labelChanged) {
      const auto children = actor->children();
      for (const auto& child : children)
        if (std::dynamic_pointer_cast<terravox::engine::Sprite>(child)) actor->remove(child);
      terravox::Mob::setName(*actor, user.name);
      const platform::Future<void> labelling = terravox::Mob::setText(actor, user.name, 100);
      co_await labelling;
    }

    const terravox::engine::Vector3 c = terravox::Space::localToWorldObj(*actor);
    player->id = user.id;
    player->name = user.name;
    if (labelChanged) {
      co_await play(actor, "idle2");
      terravox::Space::worldToLocalSurfaceObj(actor, user.x, user.y, 0);
    } else {
      Console::print("not changed sprite");
      const double d = std::hypot(user.x - c.x, user.y - c.y);
      if (d > 0.01 && !player->walking) {
        Console::print("is walking");
        player->walking = true;
        co_await play(actor, "walk");
      } else if (d < 0.01 && player->walking) {
        Console::print("is not walking");
        player->walking = false;
        co_await play(actor, "idle2");
      }
      terravox::Space::worldToLocalSurfaceObjLerp(actor, user.x, user.y, 0, 1.0);
    }
    if (user.action == "wave") {
      Console::print("wave");
      player->walking = false;
      const platform::Future<void> waving = terravox::Actor::playActionThen(actor, "wave", "idle2");
      co_await waving;
    }
    terravox::Space::objTurn(*actor, user.heading);
  }

  Console::print("msgs " + platform::Value(messages).toJson());
  std::vector<std::map<std::string, std::string>> lines;
  for (const platform::Value& message : messages) {
    const platform::ValueList& pair = message.asList();
    const std::string id = pair[0].asString();
    const std::string& text = pair[1].asString();
    if (id.starts_with('-')) {
      lines.push_back({{"usename", ""}, {"msg", text}});
      continue;
    }
    std::string name = playerName;
    for (const auto& shown : players)
      if (shown->id == id) name = shown->name;
    Console::print("added msg for " + name + " id" + id);
    lines.push_back({{"usename", name}, {"msg", text}});
  }
  setState([&] { chatLines = std::move(lines); });
}

platform::Future<void> StateKelvara3D::disconnect() {
  if (onlineState != 3) co_return;
  const std::shared_ptr<StateKelvara3D> self = shared_from_this();
  lastReplyTime = -1;
  setState([this] {
    showOnlineButtons = false;
    onlineState = 0;
    statusText.clear();
    chatLines.clear();
    messages.clear();
    whoList.clear();
  });
  const platform::HttpClient::Form form = {{PositionReport::field, PositionReport::disconnectJson(playerName)}};
  resetYou();
  try {
    const platform::Future<platform::HttpResponse> posting = session().post(form);
    co_await posting;
  } catch (const std::exception& error) {
    Console::print(std::string("online disconnect failed: ") + error.what());
  }
  toast("You disconnected from the game");
  terravox::Mob::namecolors = false;
}

}  // namespace kelvara3d
