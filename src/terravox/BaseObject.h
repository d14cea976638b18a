#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "terravox/CustomTrigger.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Timer.h"
#include "terravox/TouchTrigger.h"
#include "terravox/addons/extra/WebPointerEvent.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/core/Raycaster.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/scenes/Scene.h"

namespace terravox {

struct HighlightOptions {
  // The copy's opacity after deselection; none leaves it as it is.
  std::optional<double> deselectopacity;
  // The copy's size relative to the object's.
  double scale = 1.05;
};

struct ShowHighlightOptions {
  std::optional<double> opacity;
  std::optional<double> scale;
};

// The game layer's operations on any scene node: the timers that belong to a node and the triggers that wake the
// town's scripts. A node's timers are listed under its "timers" key so that one call silences the node: a
// character who dies, starts a scripted scene or switches routine. Timers leave the list when they fire or are
// cancelled. `clearAll` stops everything a character is doing. Triggers live in the nodes' `extra` maps; the list
// of nodes whose distance trigger is tested each frame is held (shared) here. Highlights mark what the player can
// take or use: a translucent one-colour copy of the object (a frame for flat pictures) added beside it, following
// the object's position (not its turn or scale) through `followPositions`, which the frame's update and render
// steps call. The list of highlighted objects is held (shared) here; the copies are held by their parents and only
// weakly by the follow table. All static. UI thread only; throws nothing except `setDistanceTrigger` for missing
// extents, and whatever a trigger's listener throws.
class BaseObject {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // Either `dist` (all four sides) or all four extents; numbers as the caller wrote them, for the log line.
  struct DistanceTriggerBox {
    std::optional<platform::Value> dist = std::nullopt;
    std::optional<platform::Value> ndist = std::nullopt;
    std::optional<platform::Value> edist = std::nullopt;
    std::optional<platform::Value> sdist = std::nullopt;
    std::optional<platform::Value> wdist = std::nullopt;
    bool ignoreifhidden = true;
  };

  // Gives the object a distance trigger and lists it for the per-frame test, or changes the box of the listed
  // one (keeping its listeners and `inside`). Throws std::invalid_argument when neither `dist` nor all four
  // extents are numbers.
  static void setDistanceTrigger(const Pointer& object, const DistanceTriggerBox& box);
  // Lists an object that has a distance trigger again; nothing when already listed or without a trigger.
  static void reenableDistanceTrigger(const Pointer& object);
  // Unlists the object; its trigger, listeners and `inside` stay.
  static void disableDistanceTrigger(const engine::Object3D& object);
  // One new touch trigger for the object and every node now below it.
  static void setTouchTrigger(engine::Object3D& object);
  // A new custom trigger, replacing an earlier one with its listeners.
  static void setCustomTrigger(engine::Object3D& object);
  static bool hasCustomTrigger(const engine::Object3D& object, const std::string& type);
  static std::shared_ptr<DistanceTrigger> getDistanceTrigger(const engine::Object3D& object);
  static std::shared_ptr<CustomTrigger> getCustomTrigger(const engine::Object3D& object);
  static std::shared_ptr<TouchTrigger> getTouchTrigger(const engine::Object3D& object);
  // The per-frame distance test: raises "trigger" true or false on each listed object's trigger whose player side
  // changed. Needs the game camera.
  static void update();
  static const std::vector<Pointer>& triggerList();

  // The tap test of a pointer-up. A press that lasted no more than `touchtime` seconds (downtime is the game
  // clock's milliseconds at the pointer-down) is no tap. Otherwise rays from the game camera go through the tapped
  // point moved 1 pixel at a time along the diagonal, from -spread/2 up to below spread/2 pixels (spread is the
  // number of rays, 1 or more), until one fires: on that ray each distinct touch trigger of a hit node whose own
  // flag is visible fires once, nearest first, with the event as its action. Nodes without a touch trigger (walls,
  // highlight copies) do not stop a ray, and hidden nodes are hit too. `width` and `height` are the view's size in
  // logical pixels. Returns whether any trigger fired. Needs the game camera, its matrices current.
  static bool touchup(int64_t downtime, const std::shared_ptr<addons::WebPointerEvent>& event,
                      const engine::Scene& scene, int64_t spread, double width, double height);
  // The shortest press, in seconds, that counts as a tap.
  static inline double touchtime = 0.1;
  // The raycaster of the tap test, made at first use.
  static engine::Raycaster& ray();

  // Builds the object's highlight copy, hidden, and adds it to `parent`: all its meshes share one new unlit
  // material of the colour (shared) and opacity, transparent, drawn from the back (a flat picture gets a frame of
  // four strips along its edges, drawn from the front). An animated character's copy is bound to bones of its own.
  // The copy hides by distance like the object when the object does so under the same parent.
  static void setHighlight(const Pointer& object, const Pointer& parent, const std::shared_ptr<engine::Color>& color,
                           double opacity, const HighlightOptions& options = {});
  // Shows (and, when given, scales and sets the opacity of) or hides the object's copy, and makes it follow the
  // object's position from now on. A copy that hides by distance stays hidden while its object is hidden, and
  // shows once the object does. Nothing for an object without a copy.
  static void highlight(const Pointer& object, bool on, const ShowHighlightOptions& options = {});
  // For a highlight copy: whether `highlight` last turned it on (false until it does); for any other node:
  // nothing. Hiding by distance shows a copy only while it is on.
  static std::optional<bool> highlightOn(const engine::Object3D& node);
  // The copy's scale: the object's scale when first asked, times `scale`.
  static void setHighLightScale(engine::Object3D& object, double scale);
  static void setHighLightOpacity(engine::Object3D& object, double opacity);
  // Back to the resting opacity given to setHighlight; scale and visibility stay.
  static void deselectHighLight(engine::Object3D& object);
  // deselectHighLight for every highlighted object, in the order they were first highlighted.
  static void deselectHighLights();
  static const std::vector<Pointer>& highlightObjects();
  // Moves every highlight copy shown so far to its object's position. The frame's Space update calls it before
  // hiding by distance, and the render step last before drawing, so what is drawn and hidden follows the object.
  // Pairs whose copy or object is gone are dropped.
  static void followPositions();

  // Sets the visible flag now, or after `delay` seconds (to the nearest millisecond) on a timer listed on the
  // object, so clearing its timers cancels the change.
  static void setVisible(const Pointer& object, bool visible, std::optional<double> delay = std::nullopt);

  // Empties the trigger, highlight and follow lists and restores `touchtime` (the page's close, tests).
  static void reset();

  // Lists the timer on the object (once); a timer that already fired or was cancelled is not listed.
  static void addTimer(engine::Object3D& object, const std::shared_ptr<Timer>& timer);
  // The listed timers (a copy); empty, without creating the key, when the object has none.
  static std::vector<std::shared_ptr<Timer>> getTimers(const engine::Object3D& object);
  // Cancels every listed timer, last first; the key stays with an empty list. Nothing without the key.
  static void clearTimers(engine::Object3D& object);
  // Stops the object's face-always turning, ends its walks (drops the walk ids), cancels its timers, removes its
  // text bubble, pauses chatter and speech (-1) and ends its position lerp. Surface and turn lerps, fades,
  // animations, triggers and visibility are left alone.
  static void clearAll(engine::Object3D& object);

 private:
  friend class Timer;
  // Takes a fired or cancelled timer off the object's list.
  static void forgetTimer(engine::Object3D& object, const Timer& timer);
  static void resetHighlights();
};

}  // namespace terravox
