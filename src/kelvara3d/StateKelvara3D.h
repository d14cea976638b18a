#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/GlobalKey.h"
#include "platform/Value.h"
#include "terravox/VirtualJoystick.h"
#include "terravox/addons/extra/DomLikeListenable.h"
#include "terravox/addons/extra/DomLikeListenableState.h"
#include "terravox/engine/cameras/PerspectiveCamera.h"
#include "terravox/engine/core/Clock.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/renderers/WebGLMultisampleRenderTarget.h"
#include "terravox/engine/renderers/WebGLRenderer.h"
#include "terravox/engine/scenes/Scene.h"
#include "terravox_gl_platform_interface/TerravoxGlPlugin.h"

namespace platform {
class AudioPlayer;
}
namespace platform::ui {
class UiShell;
}
namespace terravox {
struct OnlineReply;
class Session;
class Timer;
}  // namespace terravox

namespace kelvara3d {

class GuidanceController;
class InventoryButton;
struct Player;

// One line of the pop-up menu panel: "text", "command", "icon", "iconpath", "tooltip" as the scripts fill them.
using MenuEntry = platform::ValueMap;

// The state of the game page (`Kelvara3DPage`): the hub of the game. It owns the GL plug-in object, the renderer,
// the multisampled render target whose texture the plug-in shows, the scene, the camera and the frame clock for the
// life of the page, and holds the player's state, the pop-up menu, the heads-up display's flags, the story
// characters the scripts use and the page side of the online mode. The game layer's static lists hold nodes of its
// scene until `close` empties them.
//
// The class spreads over several source files by concern, each adding its operations here under its own heading:
// StateKelvara3D.cpp (defaults, build, GL and renderer set-up), StateKelvara3DFrame.cpp (frame loop and render
// step), StateKelvara3DInput.cpp (the five view handlers), StateKelvara3DLifecycle.cpp (close and dispose),
// StateKelvara3DStandIn.cpp (the stand-in world start-up). Fields are public: the scripts and the display read and
// write them directly, as the page's own code does.
//
// Held by a shared_ptr (the page makes it): timers and handlers keep it weakly, so a frame or timer that comes
// after the page is gone does nothing. UI thread only. A frame step, timer or handler that throws is caught and
// printed, and the loop goes on.
class StateKelvara3D : public std::enable_shared_from_this<StateKelvara3D> {
 public:
  StateKelvara3D();
  virtual ~StateKelvara3D();
  StateKelvara3D(const StateKelvara3D&) = delete;
  StateKelvara3D& operator=(const StateKelvara3D&) = delete;

  // ---- Fields, in the order of the page's field table -------------------------------------------------------
  std::shared_ptr<GuidanceController> guidanceController;
  std::shared_ptr<terravox_gl::TerravoxGlPlugin> glRender;
  std::unique_ptr<terravox::engine::WebGLRenderer> renderer;
  double width = 0;
  double height = 0;
  bool blackout = false;
  std::shared_ptr<terravox::Timer> _timer;
  // Logical size of the view's area at the first build.
  std::optional<std::pair<double, double>> screenSize;
  std::shared_ptr<terravox::engine::Scene> scene;
  std::shared_ptr<terravox::engine::PerspectiveCamera> camera;
  std::shared_ptr<terravox::engine::Clock> clock;
  double dpr = 1;
  bool disposed = false;
  std::shared_ptr<terravox::engine::WebGLMultisampleRenderTarget> renderTarget;
  int64_t renderTextureId = 0;
  bool loaded = false;
  std::shared_ptr<terravox::VirtualJoystick> joystick;
  int64_t touchDownTime = -1;
  double frameStartX = 0;
  double frameStartY = 0;
  double frameStartZ = 0;
  std::vector<std::shared_ptr<Player>> players;
  std::vector<std::shared_ptr<Player>> playerPool;
  platform::ValueList messages;
  std::vector<std::string> whoList;
  int numPlayers = 0;
  std::vector<std::map<std::string, std::string>> chatLines;
  std::shared_ptr<terravox::Session> _session;
  std::string statusText;
  bool showOnlineButtons = false;
  std::shared_ptr<terravox::engine::Object3D> boat2;
  bool sailing = false;
  bool riding = false;
  std::shared_ptr<platform::AudioPlayer> horseridingclop;
  bool clopStarted = false;
  bool donequest = false;
  bool canAttack = true;
  bool ridingHorse2 = false;
  std::shared_ptr<terravox::engine::Object3D> armourer;
  std::shared_ptr<terravox::engine::Object3D> postulant;
  std::shared_ptr<terravox::engine::Object3D> knight22;
  std::shared_ptr<terravox::engine::Object3D> me;
  std::shared_ptr<terravox::engine::Object3D> guard2;
  std::shared_ptr<terravox::engine::Object3D> roomQuartersdoorway;
  std::shared_ptr<terravox::engine::Group> jobknight;
  std::shared_ptr<terravox::engine::Object3D> roomNewsroom;
  std::shared_ptr<terravox::engine::Object3D> journalist2;
  std::shared_ptr<terravox::engine::Object3D> journalist2board;
  std::shared_ptr<terravox::engine::Group> trixie;
  bool journalist2newsroomseen = false;
  bool journalist2beachseen = false;
  bool journalist2inwait = false;
  std::shared_ptr<terravox::engine::Object3D> bandit;
  bool loadedbandit = false;
  std::shared_ptr<terravox::engine::Group> amon;
  std::shared_ptr<terravox::engine::Group> horse;
  std::shared_ptr<terravox::engine::Object3D> horse2;
  bool whistle = false;
  std::shared_ptr<InventoryButton> bottlebutton;
  bool showMap = false;
  double mapMarkerX = -1.0;
  double mapMarkerY = -1.0;
  std::string mapfile;
  int mapwidth = 0;
  int mapheight = 0;
  terravox::engine::Color underwaterColor{0x064273};
  double ridingCameraOffset = 0.55;
  double popupX = -1.0;
  double popupY = -1.0;
  std::shared_ptr<terravox::engine::Object3D> menuobj;
  std::vector<MenuEntry> popupItems;
  std::vector<std::shared_ptr<InventoryButton>> inventoryDisplay;
  std::vector<std::shared_ptr<InventoryButton>> inventoryButtons;
  std::vector<std::string> inventoryNames;
  std::vector<double> inventoryValues;
  std::vector<std::string> inventoryObjectIds;
  std::vector<std::shared_ptr<terravox::engine::Object3D>> npcs;
  std::shared_ptr<terravox::engine::Object3D> corpse;
  double health = 1.0;
  double gold = 100.0;
  double bank = 0.0;
  std::string weaponIcon;
  bool showNod = false;
  bool showResurrection = false;
  bool restart = false;
  double defaultspeed = 8.0;
  int64_t wallHitTime = -1;
  int frameCount = 0;
  int fps = 0;
  int frameCount10 = 0;
  int64_t lastReplyTime = -1;
  bool requestIdle = true;
  double lastX = -99999.0;
  double lastY = -99999.0;
  double lastHeight = -99999.0;
  int beatCount = 0;
  bool moved = false;

  // ---- Statics kept with the page -------------------------------------------------------------------------------
  // The key of the input adapter round the 3D view, shared by every page instance; the pointer-lock controls reach
  // the adapter's listeners through it.
  static platform::GlobalKey<terravox::addons::DomLikeListenableState>& _globalKey();

  // ---- Build and GL set-up (StateKelvara3D.cpp) ---------------------------------------------------------------
  // One frame of the page: the input adapter round the whole view, whose child records the view size on the first
  // build and then draws the heads-up display (`_build`).
  void build(platform::ui::UiShell& shell);
  // Only while `screenSize` is unset: records the shell's view size and pixel ratio and starts the plug-in set-up.
  void initSize(platform::ui::UiShell& shell);
  // The plug-in set-up: "initialize" with the view's options, then 100 ms later the context, then `initScene`.
  platform::Future<void> initPlatformState();
  // `initRenderer`, then `initPage` (not awaited).
  void initScene();
  // The renderer and its one multisampled render target.
  void initRenderer();
  // The heads-up display over the view; draws the 3D view's texture until the display grows its controls.
  virtual void _build(platform::ui::UiShell& shell);
  // Stores an object's trade data: extra "value" and "namevalue".
  void setValue(terravox::engine::Object3D& object, const std::string& name, double value);
  // Runs `change`: the page is drawn anew every frame, so a change shows at the next one.
  void setState(const std::function<void()>& change) { change(); }
  // Whether the page is still on the shell's page stack.
  bool mounted = true;

  // ---- Frame loop and render step (StateKelvara3DFrame.cpp) ---------------------------------------------------
  // One step of a frame: a name for the console and tests, and what it does with the frame's delta.
  struct FrameStep {
    std::string name;
    std::function<void(StateKelvara3D& state, double delta)> run;
  };
  // The frame's steps around the render step, in order; a service adds its row where its update belongs.
  std::vector<FrameStep> frameSteps;
  // The render step's world updates after the joystick (lerps, lights, triggers, fades), in order.
  std::vector<FrameStep> renderUpdates;
  // Called on each frame while `showMap` is set; the map display fills it.
  std::function<void()> mapMarkerUpdate;
  // The music's update, on about one frame in ten; the music service fills it.
  std::function<void()> musicUpdate;
  // Stops the hoof beats and plays the horse's snort when the player dismounts; the sound service fills it.
  std::function<void()> dismountSounds;
  // The delay between frames and while not resumed.
  static constexpr int64_t frameMilliseconds = 40;
  static constexpr int64_t idleMilliseconds = 1000;
  // One frame; schedules the next.
  void animate();
  // Draws the scene into the render target, shows it, then moves the player's surroundings along.
  void render();

  // ---- View input handlers (StateKelvara3DInput.cpp) ---------------------------------------------------------
  // Registers the five handlers on the input adapter once per page; a second call changes nothing.
  void addViewHandlers(terravox::addons::DomLikeListenableState& adapter);
  // Removes them again (by the ids registration returned).
  void removeViewHandlers();
  void onKeyUp(const terravox::addons::DomLikePayload& payload);
  void onKeyDown(const terravox::addons::DomLikePayload& payload);
  void onPointerDown(const terravox::addons::DomLikePayload& payload);
  void onPointerUp(const terravox::addons::DomLikePayload& payload);
  void onPointerMove(const terravox::addons::DomLikePayload& payload);
  // Number of handlers registered by this page.
  size_t viewHandlerCount() const { return viewHandlers_.size(); }

  // ---- Lifecycle (StateKelvara3DLifecycle.cpp) --------------------------------------------------------------
  // Winds the page down: the world's timers, delays, lists and handlers go; with `pop` the splash page shows
  // again.
  platform::Future<void> close(bool pop);
  // The page leaves the stack: the frame loop ends and the plug-in's texture is released.
  void dispose();
  // What `close` with pop does to leave the page; the page sets it to pop itself off the shell's stack.
  std::function<void()> popPage;

  // ---- Online play (StateKelvara3DOnline.cpp) ---------------------------------------------------------------
  // 0 offline, 1 name prompt open, 2 connecting, 3 connected.
  static inline int onlineState = 0;
  // The player's online name, sent with every report.
  static inline std::string playerName;
  // "wave" for the next report once the player waved, otherwise empty.
  static inline std::string playerAction;
  // "Connect to a game": disconnects while connected; otherwise asks for a name (a common one preset) and, given
  // one, starts connecting.
  platform::Future<void> getName();
  // The text prompt: completes with the entered text, or with no value when cancelled.
  virtual platform::Future<std::optional<std::string>> promptDialog(std::string title, std::string text,
                                                                    std::string initialvalue);
  // The one-second exchange: posts the player's report while connecting or connected and applies the reply. At
  // most one runs at a time (`requestIdle`); a failed exchange changes nothing more and the next tick posts again.
  platform::Future<void> clientInterval();
  // Clears the status line ("Connected") one second after connecting.
  void has_connected();
  // Tells the server the player leaves (only while connected) and goes offline; bounded by the session's time-out.
  platform::Future<void> disconnect();
  // Empties what the next report carries once: the action, the typed chat lines and the who request.
  void resetYou();
  // A short message for the player; the console carries it until the heads-up display shows toasts.
  void toast(const std::string& text);
  // The page's session, made on first use when the start-up has not made one.
  terravox::Session& session();

  // ---- World start-up (StateKelvara3DStandIn.cpp until the full start-up replaces it) --------------------------
  platform::Future<void> initPage();
  // The one-second tick: the frames of the last second become `fps`.
  virtual void oneSecondTick();

  // ---- Place tests (StateKelvara3DPlaces.cpp) ------------------------------------------------------------------
  bool isAcropolis() const;
  bool isMarenta() const;
  bool isTerrain() const;
  bool underSea() const;

 protected:
  // Schedules `animate` after `milliseconds`, holding the state weakly, in place of a frame still pending.
  void scheduleFrame(int64_t milliseconds);
  // Forgets the pending frame.
  void cancelFrame();
  // Runs `step` and prints what it throws.
  static void guarded(const std::string& name, const std::function<void()>& step);

 private:
  void setUpFrameSteps();
  void renderScene();
  void afterRender(double renderDelta);
  // Steps 9 to 13 of an exchange: the who list, the teleport, the count, chat, and the other players' avatars.
  platform::Future<void> applyReply(const terravox::OnlineReply& read);

  platform::EventLoop* frameLoop_ = nullptr;
  platform::EventLoop::TimerId frameTimer_ = 0;
  std::unique_ptr<terravox::addons::DomLikeListenable> listenable_;
  terravox::addons::DomLikeListenableState* viewAdapter_ = nullptr;
  std::vector<std::pair<std::string, terravox::addons::DomLikeListenableState::ListenerId>> viewHandlers_;
};

}  // namespace kelvara3d
