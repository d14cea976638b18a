#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "terravox/engine/core/Object3D.h"
#include "terravox/engine/math/Vector3.h"

namespace terravox {

// A vector kept in a node's `extra` map. The map holds values and object handles only, so vectors go in this
// small box; a writer always stores a new box, so a value read earlier never changes under its reader.
class ExtraVector : public platform::DynamicObject {
 public:
  explicit ExtraVector(const engine::Vector3& value) : value(value) {}
  engine::Vector3 value;
};

// A room's "indoorsfunc": asked whether the player counts as indoors.
class IndoorsFunction : public platform::DynamicObject {
 public:
  explicit IndoorsFunction(std::function<bool()> function) : function(std::move(function)) {}
  std::function<bool()> function;
};

// The keys of a node's `extra` map that the game layer reads and writes, and typed access to them. The map itself
// stays a plain string-keyed map (the page, the scripts and the environment keep keys of their own in it); this
// class is the one list of the game layer's key names and of the kind each holds:
//   numbers     times in ms, durations in s, headings, opacities, distances, intensities, ids
//   vectors     ExtraVector boxes ("lerpinitialpos" and the other lerp end points)
//   nodes       node handles ("namesprite", "select", "wielding", "object3d")
//   timers      the "timers" list (see BaseObject)
//   functions   IndoorsFunction ("indoorsfunc")
// Readers answer nothing (an empty optional, null) when the key is absent or holds another kind; they never throw.
class ObjectExtra {
 public:
  // Triggers and timers.
  static constexpr const char* trigger = "trigger";
  static constexpr const char* touchTrigger = "touchtrigger";
  static constexpr const char* customTrigger = "customtrigger";
  static constexpr const char* timers = "timers";
  // Smooth motion and visibility.
  static constexpr const char* lerpFromTime = "lerpfromtime";
  static constexpr const char* lerpToTime = "lerptotime";
  static constexpr const char* lerpInitialPos = "lerpinitialpos";
  static constexpr const char* lerpFinalPos = "lerpfinalpos";
  static constexpr const char* lerpSurfaceFromTime = "lerpsurfacefromtime";
  static constexpr const char* lerpSurfaceToTime = "lerpsurfacetotime";
  static constexpr const char* lerpSurfaceInitialPos = "lerpsurfaceinitialpos";
  static constexpr const char* lerpSurfaceFinalPos = "lerpsurfacefinalpos";
  static constexpr const char* lerpFromTimeTurn = "lerpfromtimeturn";
  static constexpr const char* lerpToTimeTurn = "lerptotimeturn";
  static constexpr const char* lerpInitialTurn = "lerpinitialturn";
  static constexpr const char* lerpFinalTurn = "lerpfinalturn";
  static constexpr const char* cameraDist = "cameradist";
  static constexpr const char* lerpOpacity = "lerpopacity";
  static constexpr const char* ambient = "ambient";
  static constexpr const char* lerpFromTimeOpacity = "lerpfromtimeopacity";
  static constexpr const char* lerpToTimeOpacity = "lerptotimeopacity";
  static constexpr const char* lerpInitialOpacity = "lerpinitialopacity";
  static constexpr const char* lerpFinalOpacity = "lerpfinalopacity";
  static constexpr const char* lerpInitialOpacityFirst = "lerpinitialopacityfirst";
  // Characters.
  static constexpr const char* moveToId = "movetoid";
  static constexpr const char* moveToIdRand = "movetoidrand";
  static constexpr const char* nameSprite = "namesprite";
  static constexpr const char* nextSpeech = "nextspeech";
  static constexpr const char* nextChatter = "nextchatter";
  static constexpr const char* moveToLoopIndex = "movetoloopindex";
  static constexpr const char* randomWalkInitPos = "randomwalkinitpos";
  static constexpr const char* randomWalkX = "randomwalkx";
  static constexpr const char* randomWalkY = "randomwalky";
  static constexpr const char* randomWalkHasReset = "randomwalkhasreset";
  // Set true by the page when a character dies; walks, clips, speech and turns no longer start on its body (see
  // Actor::isDead).
  static constexpr const char* dead = "dead";
  // Actors.
  static constexpr const char* animations = "animations";
  static constexpr const char* mixer = "mixer";
  static constexpr const char* origRotation = "origrotation";
  static constexpr const char* wielding = "wielding";
  // Speech, chatter and names.
  static constexpr const char* mobName = "mobname";
  static constexpr const char* speech = "speech";
  static constexpr const char* speechPos = "speechpos";
  static constexpr const char* speechMinWait = "speechminwait";
  static constexpr const char* speechRandWait = "speechrandwait";
  static constexpr const char* speechZ = "speechz";
  static constexpr const char* speechWidth = "speechwidth";
  static constexpr const char* speechScale = "speechscale";
  static constexpr const char* chatter = "chatter";
  static constexpr const char* chatterMinWait = "chatterminwait";
  static constexpr const char* chatterRandWait = "chatterrandwait";
  static constexpr const char* chatterZ = "chatterz";
  static constexpr const char* chatterWidth = "chatterwidth";
  static constexpr const char* chatterScale = "chatterscale";
  // Highlights.
  static constexpr const char* select = "select";
  static constexpr const char* selectX = "selectx";
  static constexpr const char* selectY = "selecty";
  static constexpr const char* selectZ = "selectz";
  static constexpr const char* deselectOpacity = "deselectopacity";
  // Pictures.
  static constexpr const char* isPlane = "isplane";
  // Configuration.
  static constexpr const char* configName = "configname";
  static constexpr const char* object = "object";
  static constexpr const char* object3d = "object3d";
  static constexpr const char* randomMirror = "randommirror";
  static constexpr const char* spriteFlip = "spriteflip";
  static constexpr const char* hasPosition = "hasposition";
  // Lights.
  static constexpr const char* initIntensity = "initintensity";
  static constexpr const char* currentIntensity = "currentintensity";
  // Rooms.
  static constexpr const char* indoors = "indoors";
  static constexpr const char* autoIndoors = "autoindoors";
  static constexpr const char* indoorsFunc = "indoorsfunc";
  static constexpr const char* roomX = "x";
  static constexpr const char* roomY = "y";
  static constexpr const char* roomName = "name";
  static constexpr const char* backgroundSound = "backgroundsound";
  static constexpr const char* backgroundVolume = "backgroundvolume";
  static constexpr const char* backgroundRandomSound = "backgroundrandomsound";
  static constexpr const char* backgroundRandomSoundGap = "backgroundrandomsoundgap";
  static constexpr const char* backgroundSoundGapNext = "backgroundsoundgapnext";
  static constexpr const char* exitRoom = "exitroom";
  static constexpr const char* roomMinX = "roomminx";
  static constexpr const char* roomMaxX = "roommaxx";
  static constexpr const char* roomMinY = "roomminy";
  static constexpr const char* roomMaxY = "roommaxy";

  static bool has(const engine::Object3D& object, const char* key) { return object.extra.contains(key); }
  static void remove(engine::Object3D& object, const char* key) { object.extra.erase(key); }

  static std::optional<double> getNumber(const engine::Object3D& object, const char* key);
  static void setNumber(engine::Object3D& object, const char* key, double value);
  static void setInt(engine::Object3D& object, const char* key, int64_t value);
  // True only for a stored bool true.
  static bool isTrue(const engine::Object3D& object, const char* key);
  static void setBool(engine::Object3D& object, const char* key, bool value);
  static std::optional<std::string> getString(const engine::Object3D& object, const char* key);

  static std::optional<engine::Vector3> getVector(const engine::Object3D& object, const char* key);
  static void setVector(engine::Object3D& object, const char* key, const engine::Vector3& value);

  static std::shared_ptr<engine::Object3D> getNode(const engine::Object3D& object, const char* key);
  static void setNode(engine::Object3D& object, const char* key, std::shared_ptr<engine::Object3D> node);

  static std::shared_ptr<IndoorsFunction> getIndoorsFunc(const engine::Object3D& object);
  static void setIndoorsFunc(engine::Object3D& object, std::function<bool()> function);
};

}  // namespace terravox
