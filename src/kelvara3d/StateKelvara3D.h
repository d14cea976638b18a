#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AppLifecycleState.h"
#include "platform/EventLoop.h"
#include "platform/Future.h"
#include "platform/GlobalKey.h"
#include "platform/Rect.h"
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
class Toasts;
class UiShell;
}  // namespace platform::ui
namespace terravox {
struct OnlineReply;
class Session;
class Timer;
}  // namespace terravox

namespace kelvara3d {

class GuidanceController;
class InventoryButton;
struct Player;
class World;

// One line of the pop-up menu panel: "text", "command", "icon", "iconpath", "tooltip" as the scripts fill them.
using MenuEntry = platform::ValueMap;

// Named arguments of the page's object rules (declared outside the class, so that they can be defaulted there).
// `StateKelvara3D::setGetObject`: the highlight colour (RGB), whether it shows at rest, its scales at rest and
// when tapped, and the take icon's tooltip.
struct GetObjectOptions {
  uint32_t color = 0x0000ff;
  bool on = true;
  double scalenotselected = 1.025;
  double scaleselected = 1.05;
  std::string takelabel = "Take";
};
// `StateKelvara3D::dropReadButton`: the read entry's label and an optional extra entry with what it does.
struct ReadButtonOptions {
  std::string label = "Read";
  std::optional<std::string> extracustomlabel = std::nullopt;
  std::function<void()> extracustomfunc = nullptr;
};

// The state of the game page (`Kelvara3DPage`): the hub of the game. It owns the GL plug-in object, the renderer,
// the multisampled render target whose texture the plug-in shows, the scene, the camera and the frame clock for the
// life of the page, and holds the player's state, the pop-up menu, the heads-up display's flags, the story
// characters the scripts use and the page side of the online mode. The game layer's static lists hold nodes of its
// scene until `close` empties them.
//
// The class spreads over several source files by concern, each adding its operations here under its own heading:
// StateKelvara3D.cpp (defaults, build, GL and renderer set-up), StateKelvara3DFrame.cpp (frame loop and render
// step), StateKelvara3DInput.cpp (the five view handlers), StateKelvara3DLifecycle.cpp (close and dispose),
// world/StateKelvara3DStartUp.cpp (the world start), world/StateKelvara3DScenery.cpp (the scenery loader),
// StateKelvara3DMoney.cpp (health, gold, bank and prices), StateKelvara3DInventory.cpp (the inventory lists and
// row), StateKelvara3DObjects.cpp (taking, eating, reading, wielding and dropping the town's loose objects),
// StateKelvara3DCombat.cpp (strikable characters), StateKelvara3DAttack.cpp (the player's attack),
// StateKelvara3DDeath.cpp (death, prison and the ending), StateKelvara3DCompanions.cpp (horse and guide),
// StateKelvara3DPlaces.cpp (place tests), StateKelvara3DBuild.cpp (the heads-up display), StateKelvara3DHandlers.cpp
// (its controls' handlers and the map marker), StateKelvara3DDialogs.cpp (the dialogs), StateKelvara3DHeartbeat.cpp
// (the one-second pulse), StateKelvara3DAppLifecycle.cpp (sound across focus changes) and StateKelvara3DRestart.cpp
// (the relaunch that keeps progress). Fields are public: the scripts and the display read and write them directly,
// as the page's own code does.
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
  // The heads-up display over the view (StateKelvara3DBuild.cpp).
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
  // Whether a frame draws the scene. Off, a frame still runs every update and moves the scene's matrices on, but
  // leaves the GPU alone: script tests that run minutes of game time, and the benchmark's CPU-only frames.
  bool drawFrames = true;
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
  // Winds the page down: the world's timers, delays, lists and handlers go, with the handles of its characters
  // and objects and the GL objects of its scene; with `pop` the splash page shows again. A close asked for while
  // one runs does no work of its own and completes with the running one, which then also leaves the page when
  // either asked for that.
  platform::Future<void> close(bool pop);
  // Whether a close is under way.
  bool closing() const;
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
  // Rises with every close: a name prompt or an exchange that began before it leaves the online state alone.
  static inline uint64_t onlineGeneration = 0;
  // "Connect to a game": disconnects while connected; without a server address only says that online play is not
  // set up; otherwise asks for a name (a common one preset) and, given one, starts connecting.
  platform::Future<void> getName();
  // The text prompt: completes with the entered text, or with no value when cancelled.
  virtual platform::Future<std::optional<std::string>> promptDialog(std::string title, std::string text,
                                                                    std::string initialvalue);
  // The one-second exchange: posts the player's report while connecting or connected and applies the reply. At
  // most one runs at a time (`requestIdle`); a failed exchange changes nothing more and the next tick posts again,
  // except while connecting, which it ends (`couldNotConnect`).
  platform::Future<void> clientInterval();
  // Back offline with "Could not connect" on the status line for three seconds, so the player can try again.
  void couldNotConnect();
  // The online state back to its start (offline, no name, no status) for the next page or world; what is still
  // under way from before ends without touching it. The page's close calls it after the disconnect.
  void leaveOnline();
  // Clears the status line ("Connected") one second after connecting.
  void has_connected();
  // Tells the server the player leaves (only while connected) and goes offline; bounded by the session's time-out.
  platform::Future<void> disconnect();
  // Empties what the next report carries once: the action, the typed chat lines and the who request.
  void resetYou();
  // The page's session, made on first use when the start-up has not made one.
  terravox::Session& session();

  // ---- Money, health and prices (StateKelvara3DMoney.cpp) ------------------------------------------------------
  // `health` = value clamped to 0..1, saved as a double under "health".
  void setHealth(double value);
  // `gold` = a number, or the number a text holds; "gold" is saved with the value as given (a text as that text,
  // an integer as its decimal text). With a delay (whole seconds) the difference from the gold now is added when
  // it comes due and the new gold saved then, so what is spent meanwhile stays spent; `close` adds what is still
  // pending. A text that holds no number, or an amount beyond 2^53 either way, changes and saves nothing and
  // prints a line.
  void setGold(const platform::Value& value, std::optional<int64_t> delay = std::nullopt);
  // `bank` = value, saved under "bank"; an amount that is not finite or beyond 2^53 either way is refused as gold
  // is.
  void setBank(double value);
  static double getBuyPrice(double value, double factor) { return value * factor; }
  static double getSellPrice(double value, double factor) { return value * factor; }
  // The character says that the player has not enough money.
  void actorCannotBuy(const std::shared_ptr<terravox::engine::Object3D>& character);

  // ---- Inventory (StateKelvara3DInventory.cpp) ------------------------------------------------------------------
  // Appends one held item to the four lists, rebuilds the row and saves a non-empty id as true.
  void addInventory(const std::string& name, std::shared_ptr<InventoryButton> button, double value,
                    const std::string& objectid = "");
  // Removes the most recently added item of that name and rebuilds the row; its id's key goes once no held item
  // carries the id. False (and nothing changes) when no item of that name is held.
  bool removeInventory(const std::string& name);
  // Removes the held item at that position as `removeInventory` does; a position past the end changes nothing.
  // When the last item named as the wielded weapon goes, the player returns to fists (`returnToFists`).
  void removeInventoryAt(size_t index);
  // Rebuilds `inventoryDisplay`: each kind once, at its first item's place with that item's button, followed by
  // the count when more than one is held.
  void displayInventory();
  // The object's trade value (extra "value"), 0 when it has none.
  static double getValue(const terravox::engine::Object3D& object);

  // ---- World objects (StateKelvara3DObjects.cpp) ----------------------------------------------------------------
  // The name of the item in the avatar's right hand; empty when none.
  static inline std::string weapon;
  // The bone the avatar holds items in, and the attack button's picture for an empty hand.
  static constexpr const char* wieldBone = "Bip01_R_Hand";
  static constexpr const char* fistIcon = "icons/fist.png";

  // Makes the object takeable: a highlight at rest, and a tap opens the take panel 40 pixels above the tap
  // (nothing while the avatar holds the object). Throws std::invalid_argument for a null object.
  void setGetObject(const std::shared_ptr<terravox::engine::Object3D>& object, const GetObjectOptions& options = {});
  // The take choice puts the object into the inventory, as the pick-up last registered on it; with an id that the
  // store holds and no held item carries, the object is taken at once. The object needs its touch trigger: without one
  // the future fails with std::invalid_argument.
  platform::Future<void> setPickupObject(std::shared_ptr<terravox::engine::Object3D> object, std::string name,
                                         std::shared_ptr<InventoryButton> button,
                                         std::optional<std::string> objectid = std::nullopt);
  // The take choice eats the object: health x 3 + 0.2. The object needs its touch trigger.
  void setEatObject(const std::shared_ptr<terravox::engine::Object3D>& object);
  // Takes the object (when a direct child) and its highlight copy out of the scene.
  void removeObject(const std::shared_ptr<terravox::engine::Object3D>& object);
  // Inventory buttons of an item: Drop; Read (or `label`) and Drop and the custom entry; Wield and Drop.
  std::shared_ptr<InventoryButton> dropButton(std::string name, std::shared_ptr<terravox::engine::Object3D> object,
                                              std::string iconpath);
  std::shared_ptr<InventoryButton> dropReadButton(std::string name, std::shared_ptr<terravox::engine::Object3D> object,
                                                  std::vector<std::string> lines, std::string iconpath,
                                                  ReadButtonOptions options = {});
  std::shared_ptr<InventoryButton> dropWieldButton(std::string name, std::shared_ptr<terravox::engine::Object3D> object,
                                                   std::string iconpath,
                                                   std::optional<std::string> iconwield = std::nullopt);
  // Puts a held item on the ground 0.65 ahead of the player, highlighted at rest, and out of the inventory.
  void dropItem(const std::string& name, const std::shared_ptr<terravox::engine::Object3D>& object);
  // The hand lets go of what it holds (back in its own pose), `weapon` is empty and the attack button shows the fist.
  void returnToFists();
  // Poses the item for the hand by its name, or gives it back the pose it had before its first posing.
  void setWeaponWield(const std::shared_ptr<terravox::engine::Object3D>& object, bool wield, const std::string& name);
  // Copies the recorded pose of source to target (a clone then unwields into its template's pose).
  static void copyQuaternion(terravox::engine::Object3D& target, const terravox::engine::Object3D& source);
  // The character turns to the camera and holds something out, drawing the hand back 1.3 s later; with a delay
  // (whole seconds) all of it starts then.
  void giveAnimation(const std::shared_ptr<terravox::engine::Object3D>& character,
                     std::optional<int64_t> delay = std::nullopt);
  // A blue label without background over the object.
  platform::Future<void> addMsgToObj(const std::shared_ptr<terravox::engine::Object3D>& object, std::string text,
                                     double scale = 0.3, double z = 20);

  // ---- Toasts ----------------------------------------------------------------------------------------------------
  // The shell's toast queue, recorded by `build`; tests set their own. Without one a toast is printed.
  platform::ui::Toasts* toastQueue = nullptr;
  void toast(const std::string& text);

  // ---- Heads-up display (StateKelvara3DBuild.cpp) ---------------------------------------------------------------
  // Where the display reads the product's web page; empty hides nothing but opens nothing.
  static std::string productPageAddress();
  // Asks for the guided tour; it starts once the next frame (which places its anchors) has been drawn.
  void startGuidedTour() { tourRequested_ = true; }
  // The boxes of the tour's anchors as the last frame drew them, by step (2 map, 3 connect, 4 key help).
  const std::map<int, std::pair<std::string, platform::Rect>>& tourAnchors() const { return tourAnchors_; }

  // ---- Heads-up display handlers (StateKelvara3DHandlers.cpp) -------------------------------------------------
  void nod();
  void dismount();
  void resurrection();
  // Opens Settings with the game view's keyboard capture suspended and restores it when Settings has closed.
  platform::Future<void> settingsHandler();
  void toggleMap();
  // Gold as the top bar shows it: rounded to a whole number, halves away from zero.
  static std::string goldText(double gold);
  // The frame loop's marker step: the current map picture and the player's place on it, unchanged when no
  // picture holds the player.
  void updateMapMarker();
  // Restart (the relaunch that keeps progress); tests swap it for a recorder.
  std::function<void()> restartHook;
  // Plays a sound effect of the asset folder at a volume.
  std::function<void(const std::string& path, double volume)> playSoundHook;
  // The switches of the sound services that Settings shows and sets; each does nothing while unset. `apply` gives
  // the services the choices just made in `muteSetting` and `musicMuteSetting`.
  struct AudioSwitches {
    std::function<bool()> soundMuted;
    std::function<bool()> musicMuted;
    std::function<void()> apply;
  };
  AudioSwitches audioHooks;
  // Points the sound and saved-state hooks at the game's services (the page does so when it is made).
  void connectServices();
  // The saved-state operations Settings uses; each does nothing while unset.
  std::function<void(const std::string& key, const platform::Value& value)> persistenceSetHook;
  std::function<platform::Future<void>()> persistenceResetHook;

  // ---- Dialogs (StateKelvara3DDialogs.cpp) --------------------------------------------------------------------
  // Info; returns at once.
  void help();
  // Settings; completes when it has closed.
  platform::Future<void> settings();
  // The chat line; completes with the text, or none when cancelled.
  platform::Future<std::optional<std::string>> chatDialog();
  // The Speak button: the chat line with the keyboard capture suspended, its text queued for the server.
  platform::Future<void> msg();
  // Whether a dialog is open.
  bool dialogOpen() const;
  // The game view's input adapter's keyboard-capture switch (nothing while the adapter is not built).
  void setFocusSuspended(bool suspended);

  // ---- World start-up (world/StateKelvara3DStartUp.cpp, world/StateKelvara3DScenery.cpp) ---------------------
  // Builds the world, in named steps; a step that fails is printed as "start-up step <name> failed: <reason>" and
  // the next one runs. Runs again on a restart, replacing the previous world.
  virtual platform::Future<void> initPage();
  // Loads the scenery (grass, trees, rocks) into the scene of the current world; a kind that fails is printed and
  // the next kind still loads.
  platform::Future<void> hotload();
  // What the current start created and its handlers share; null before the first start and after `close`.
  std::shared_ptr<World> world;
  // How many of the town's districts a start places, in their order (all of them but in tests).
  size_t districtsToPlace = std::numeric_limits<size_t>::max();
  // The default room's four ambience players exist (they are statics of the page).
  static inline bool roomDefaultSoundsReady = false;
  // The one-second tick: the online exchange, then the heartbeat; neither is awaited, and what either fails with
  // is printed under its name.
  virtual void oneSecondTick();

  // ---- Heartbeat (StateKelvara3DHeartbeat.cpp) --------------------------------------------------------------
  // Once a second while resumed: the sea tint (or the fog of the weather's level above the sea), the place saved
  // after a move, a fatal fall on the high rock, the edge slow-down, the hoof beats' volume, the heading, hour and
  // weather saved, and the frame count taken as `fps`.
  platform::Future<void> heartbeat();
  // The walking speed factor at world (x, y): 0.5 from 5 inside the map's edges, falling to 0 at an edge; only the
  // x edges count where an x and a y edge are both near.
  static double edgeSpeedFactor(double x, double y);
  // Seconds from a fatal fall to the flight to the chapel.
  static constexpr int64_t fallEndoSeconds = 10;
  // The chapel's world point, where prayer brings the dead back and where the flight after death ends.
  static constexpr double chapelX = 374.846;
  static constexpr double chapelY = 272.103;

  // ---- Restart (StateKelvara3DRestart.cpp) -----------------------------------------------------------------
  // Health, gold and bank (through their setters), the story flags and the sound choices from the store, the
  // current values where a key is absent; the sound choices are applied at once. Part of every world start.
  platform::Future<void> loadSavedState();
  // The Restart control: closes the world without leaving the page, keeps in the store only gold, bank, the story
  // flags, "donejob", the sound choices and the carried items' ids, starts the page state afresh with health 1
  // and runs the world start again, which takes the carried items back.
  platform::Future<void> restartGame();

  // ---- Sound across focus changes (StateKelvara3DAppLifecycle.cpp) -------------------------------------------
  // The player's sound choices ("mute", "musicmute"), kept in memory: the start-up sets them from the store and
  // Settings when they change. A resume and a restart give every player the page keeps these values back.
  static inline bool muteSetting = false;
  static inline bool musicMuteSetting = false;
  // Gives every player the page keeps the player's choices, for a resume and for Settings alike: rooms, weather,
  // the default room's ambience and sound effects follow `muteSetting`, music `musicMuteSetting`. When sound comes
  // back on (or always, with `restartAmbience`), what the player's place plays starts: the default room's ambience
  // again as on entering it ("triggeronresume"), or the current room's loop when no pair plays it.
  static void applyMuteSettings(bool restartAmbience = false);
  // Silences every loop and effect (leaving the foreground, closing).
  static void muteAll();
  // Stops the four default-room players when they exist.
  static void stopDefaultRoomSounds();
  // The application's reaction to a lifecycle change: silence when inactive; the player's sound choices and the
  // default room's ambience again when resumed.
  static void lifecycleChanged(platform::AppLifecycleState state);

  // ---- Strikable characters (StateKelvara3DCombat.cpp) ----------------------------------------------------------
  // Registers a character the player can strike; registering twice lists it twice.
  void addnpc(const std::shared_ptr<terravox::engine::Object3D>& npc, const std::string& corpsename, bool getcorpse,
              std::optional<std::string> deathsoundpath = std::nullopt);
  // A townsman: a fighter answers blows, a peaceful one knocks the player out.
  void addcitizennpc(const std::shared_ptr<terravox::engine::Object3D>& npc, const std::string& name, bool fightsback);
  void addknightnpc(const std::shared_ptr<terravox::engine::Object3D>& npc, const std::string& name);
  static void setActorHealth(terravox::engine::Object3D& npc, double value);
  static double getActorHealth(const terravox::engine::Object3D& npc);
  static bool actorIsDead(const terravox::engine::Object3D& npc);
  static bool actorIsAttacking(const terravox::engine::Object3D& npc);
  // Starts the character's attack on the player: a blow every 5 s while the player stands within reach and the
  // character is in sight (a hidden character never strikes).
  void actorAttack(const std::shared_ptr<terravox::engine::Object3D>& npc, const std::string& attackaction = "punch");
  double getActorDamage() const;
  // The player's flinch under a blow.
  void youStruck();
  // Kills the character once: the fall, the death sound, "deadtrigger" and, for animals, a takeable body.
  void actorDie(const std::shared_ptr<terravox::engine::Object3D>& npc);
  // After a death: the body gets the take behaviour, and taking it carries "corpse_" + its kind, worth 0, whose
  // Drop leaves a copy of `corpse` 1 in front of the player.
  void makeBodyTakeable(const std::shared_ptr<terravox::engine::Object3D>& body);
  // Scale 0.006 and the armourer's clips.
  void setDefaultActor(const std::shared_ptr<terravox::engine::Object3D>& actor);

  // ---- The player's attack (StateKelvara3DAttack.cpp) ----------------------------------------------------------
  // The attack button: the swing, its sound, and a blow to the nearest living character in front.
  void playerAttack();
  // Who a blow struck now would land on: the nearest living registered character within reach in front of the
  // player, or null when none is.
  std::shared_ptr<terravox::engine::Object3D> blowTarget() const;
  static double getYouDamage();
  // Knocks the character 0.15 back along the player's heading and returns it 0.1 s later.
  void actorStruck(const std::shared_ptr<terravox::engine::Object3D>& npc);

  // ---- Death, prison and the ending (StateKelvara3DDeath.cpp) ------------------------------------------------------
  // The player's death view; the callers set the health.
  void youDie();
  // The flight to the chapel, where the Resurrection button waits; with a delay in whole seconds it starts later.
  void endo(std::optional<int64_t> delay = std::nullopt);
  // The player as the flight leaves him, for a world that starts with the player dead: above the chapel point,
  // heading 0, immobile, without the attack button and with the Resurrection button.
  void waitAtChapel();
  void toPrison();
  // The ending of the main quest, once: 15 s later the cut-scene that makes the player a knight.
  void foundTraitor();
  // One timed step of the ending's cut-scene: seconds after its start, whose step it is (empty for the page's own:
  // sounds, flags, the player), and what it does.
  struct EndingStep {
    double time;
    std::string who;
    std::function<void(StateKelvara3D& state)> run;
  };
  static const std::vector<EndingStep>& endingTimeline();
  // The game clock's milliseconds at which the wait before the cut-scene ends: a call before then does nothing.
  int64_t traitorWaitUntil = -1;

  // ---- Horse and guide (StateKelvara3DCompanions.cpp) ----------------------------------------------------------
  void callHorse();
  void callGuide();
  // The own horse's mount listener is registered once per horse (marked "mountlistener" on it): later calls and
  // a second mount reuse it.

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
  // Prints what `running` fails with, once it completes, the same way: for work that nobody awaits.
  static void guarded(const std::string& name, const platform::Future<void>& running);

 private:
  // A delayed gold change waiting for its time: the difference it adds.
  struct PendingGold {
    uint64_t id;
    double delta;
  };

  // The work of `close`, and its last part: the old world's statics, handles and GL objects let go.
  platform::Future<void> closeWorld(bool pop);
  void forgetWorld();
  // Gives back the GL objects of the scene and of the carried things outside it (held items, a taken body), which
  // only their buttons keep: the renderer and its context outlive the world.
  void releaseWorldGpuResources();
  platform::Future<void> closing_;
  // A close has been asked to leave the page: a restart under way stops.
  bool leaving_ = false;

  // Adds and saves the pending gold change `id`, or every pending one.
  void applyPendingGold(std::optional<uint64_t> id = std::nullopt);

  struct Dialog;
  struct PopupSnapshot {
    double x = -1;
    double y = -1;
    std::vector<MenuEntry> items;
    std::shared_ptr<terravox::engine::Object3D> menuobj;
  };
  static platform::Rect lastItemBox();
  void buildView(platform::ui::UiShell& shell);
  void buildPopup();
  void buildInventory();
  void buildMap(platform::ui::UiShell& shell);
  void buildStrip(platform::ui::UiShell& shell);
  // The top bar's controls in their order, each with its size and what draws it.
  struct BarItem;
  std::vector<BarItem> topBarItems();
  void buildTour(platform::ui::UiShell& shell);
  void buildDialog(platform::ui::UiShell& shell);
  void choosePopupEntry(const platform::Value& command);
  void openDialog(std::shared_ptr<Dialog> dialog);
  // Settings' "Reset Game": leaves the page, then clears the saved game.
  void resetGame();
  bool resetAfterClose_ = false;

  platform::ui::UiShell* shell_ = nullptr;
  bool tourRequested_ = false;
  bool tourStartsAfterFrame_ = false;
  std::map<int, std::pair<std::string, platform::Rect>> tourAnchors_;
  // The right edge of the inventory row drawn this frame; 0 without one.
  float inventoryRight_ = 0;
  std::shared_ptr<Dialog> dialog_;
  // The pop-up panel as last drawn, and whether one of its entries is being pressed.
  PopupSnapshot popupShown_;
  bool popupHeld_ = false;
  int tourStepShown_ = -2;
  double tourStepSince_ = 0;
  // The map view's zoom (1 to 4), its pan and whether it fills the window.
  float mapZoom_ = 1;
  float mapPanX_ = 0;
  float mapPanY_ = 0;
  bool mapFullScreen_ = false;

  void setUpFrameSteps();
  void dieFromFall();
  // The page's game fields back to their defaults before a relaunch.
  void resetForRelaunch();
  void renderScene();
  void afterRender(double renderDelta);
  // Seconds since the previous motion step on the same clock; the first step on a clock takes the render delta.
  double motionStep(double renderDelta);
  // Steps 9 to 13 of an exchange: the who list, the teleport, the count, chat, and the other players' avatars.
  platform::Future<void> applyReply(const terravox::OnlineReply& read);

  platform::EventLoop* frameLoop_ = nullptr;
  platform::EventLoop::TimerId frameTimer_ = 0;
  // The clock of the previous motion step and its elapsed time then.
  std::weak_ptr<terravox::engine::Clock> motionClock_;
  double motionElapsed_ = 0;
  std::unique_ptr<terravox::addons::DomLikeListenable> listenable_;
  terravox::addons::DomLikeListenableState* viewAdapter_ = nullptr;
  std::vector<std::pair<std::string, terravox::addons::DomLikeListenableState::ListenerId>> viewHandlers_;
  // The window system's time of the pointer-down that `touchDownTime` stamps, when it had one.
  std::optional<uint32_t> touchDownStamp_;
  std::vector<PendingGold> pendingGold_;
  uint64_t pendingGoldCount_ = 0;
  // The buttons given to pick-ups: the objects' own listeners hold them only weakly, since a button holds its
  // object.
  std::vector<std::shared_ptr<InventoryButton>> pickupButtons_;
  // The "triggermenu" listener of the pick-up on each touch trigger: a pick-up registered again on the same object
  // replaces it, so the object is taken as the one item it was last made.
  std::map<std::weak_ptr<terravox::engine::EventDispatcher>, terravox::engine::EventDispatcher::ListenerId,
           std::owner_less<>>
      pickupListeners_;
};

}  // namespace kelvara3d
