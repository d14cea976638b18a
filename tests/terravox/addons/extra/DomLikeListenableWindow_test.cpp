#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GlobalKey.h"
#include "platform/ViewHost.h"
#include "support/XvfbServer.h"
#include "terravox/addons/extra/DomLikeListenable.h"

// Xlib's macros (None, Bool, Status) clash with names in the headers above, so it comes last.
#include <SDL_syswm.h>

namespace terravox::addons {
namespace {

using terravox_test::xdotool;

struct Seen {
  std::string name;
  std::shared_ptr<WebPointerEvent> record;
  int32_t keyId = 0;
};

// A real SDL window on a private X server, driven by xdotool as a user would drive it: the adapter round the window
// must turn what X delivers into the named events in the order they happened.
TEST(DomLikeListenableWindow, RealPointerAndKeyEventsArriveInOrder) {
  terravox_test::XvfbServer server;
  if (!server.available()) GTEST_SKIP() << "The window test needs an X server: " << server.reason();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // The press below comes right after the window takes the focus; by default SDL's X11 back end drops a press
  // within 10 ms of the focus, as the click that focused the window.
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  struct Quit {
    ~Quit() { SDL_Quit(); }
  } quit;
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> windowOwner(window, SDL_DestroyWindow);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const std::string xWindow = std::to_string(info.info.x11.window);

  platform::ViewHost host(SDL_GetWindowID(window), 320, 240);
  platform::GlobalKey<DomLikeListenableState> adapterKey;
  DomLikeListenable adapter(adapterKey, nullptr);
  const auto frame = [&] {
    host.beginBuild();
    adapter.build(platform::BuildContext(host, platform::Rect{0, 0, 320, 240}));
    host.runPostFrameCallbacks();
  };
  frame();

  std::vector<Seen> seen;
  std::map<int32_t, bool> held;
  bool heldAtKeyUp = false;
  double hoverX = -1;
  double hoverY = -1;
  DomLikeListenableState& state = *adapterKey.currentState();
  for (const char* name :
       {"touchstart", "pointerdown", "touchmove", "pointermove", "touchend", "pointerup", "keydown", "keyup"}) {
    state.addEventListener(name, [&seen, name](const DomLikePayload& payload) {
      Seen entry;
      entry.name = name;
      if (const auto* record = std::get_if<std::shared_ptr<WebPointerEvent>>(&payload)) entry.record = *record;
      if (const auto* key = std::get_if<platform::LogicalKey>(&payload)) entry.keyId = key->keyId;
      seen.push_back(entry);
    });
  }
  state.addEventListener(
      "keydown", [&](const DomLikePayload& payload) { held[std::get<platform::LogicalKey>(payload).keyId] = true; });
  state.addEventListener("keyup", [&](const DomLikePayload& payload) {
    const int32_t id = std::get<platform::LogicalKey>(payload).keyId;
    heldAtKeyUp = held[id];
    held[id] = false;
  });
  state.addEventListener("mousemove", [&](const DomLikePayload& payload) {
    const auto& record = std::get<std::shared_ptr<WebPointerEvent>>(payload);
    hoverX = record->pageX();
    hoverY = record->pageY();
  });

  // Delivers the window's events, a frame after each, until `done` holds; the limit only stops a broken run.
  bool exposed = false;
  bool focused = false;
  const auto pumpUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed = true;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
      host.handleEvent(event);
      frame();
    }
    return true;
  };
  const auto lastIs = [&](const char* name) { return !seen.empty() && seen.back().name == name; };

  ASSERT_TRUE(pumpUntil([&] { return exposed; })) << "the window was never shown";
  // Xvfb runs no window manager, so the test hands the window the keyboard focus itself.
  ASSERT_EQ(xdotool({"windowfocus", "--sync", xWindow}), 0) << "xdotool failed (scripts/deps installs it)";
  ASSERT_TRUE(pumpUntil([&] { return focused; })) << "the window never got the focus";
  ASSERT_EQ(xdotool({"mousemove", "--window", xWindow, "100", "100"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return hoverX == 100 && hoverY == 100; })) << "no hover at (100, 100)";
  ASSERT_EQ(xdotool({"mousedown", "3"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return lastIs("pointerdown"); })) << "no pointerdown";
  ASSERT_EQ(xdotool({"mousemove", "--window", xWindow, "130", "100"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return lastIs("pointermove") && seen.back().record->pageX() == 130; }))
      << "no pointermove to (130, 100)";
  ASSERT_EQ(xdotool({"mouseup", "3"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return lastIs("pointerup"); })) << "no pointerup";
  ASSERT_EQ(xdotool({"key", "w"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return lastIs("keyup"); })) << "no keyup";

  // Every pointer name comes right after its touch twin, with the same record; then the twins drop out, and
  // the moves of one drag count as one step of the order.
  std::vector<std::string> order;
  std::vector<std::shared_ptr<WebPointerEvent>> moves;
  const std::map<std::string, std::string> twins = {
      {"pointerdown", "touchstart"}, {"pointermove", "touchmove"}, {"pointerup", "touchend"}};
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& entry = seen[i];
    if (entry.name.rfind("touch", 0) == 0) continue;
    if (const auto twin = twins.find(entry.name); twin != twins.end()) {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(seen[i - 1].name, twin->second);
      EXPECT_EQ(seen[i - 1].record, entry.record);
    }
    if (entry.name == "pointermove") moves.push_back(entry.record);
    if (entry.name == "pointermove" && !order.empty() && order.back() == "pointermove") continue;
    order.push_back(entry.name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"pointerdown", "pointermove", "pointerup", "keydown", "keyup"}));
  const auto find = [&](const char* name) {
    for (const Seen& entry : seen) {
      if (entry.name == name) return entry;
    }
    return Seen{};
  };
  ASSERT_NE(find("pointerdown").record, nullptr);
  EXPECT_EQ(find("pointerdown").record->button(), 2);
  EXPECT_EQ(find("pointerdown").record->pageX(), 100);
  double movedX = 0;
  double movedY = 0;
  for (const auto& move : moves) {
    EXPECT_EQ(move->button(), 2);
    movedX += move->movementX();
    movedY += move->movementY();
  }
  EXPECT_EQ(movedX, 30);
  EXPECT_EQ(movedY, 0);
  EXPECT_EQ(find("keydown").keyId, SDLK_w);
  EXPECT_EQ(find("keyup").keyId, SDLK_w);
  EXPECT_TRUE(heldAtKeyUp);
  EXPECT_FALSE(held[SDLK_w]);
}

}  // namespace
}  // namespace terravox::addons
