#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Future.h"
#include "terravox/engine/core/Object3D.h"

namespace terravox {

struct SpeechOptions {
  // Seconds before the speech starts (on a timer listed on the character).
  std::optional<double> delay;
  // Fixed and random parts of the wait between lines, whole seconds.
  int64_t minwait = 5;
  int64_t randwait = 10;
  // Extra scale of the bubbles.
  std::optional<double> scale;
};

struct ChatterOptions {
  std::optional<double> delay;
  // Random part of the wait between lines, whole seconds; the fixed part is 5.
  int64_t randwait = 20;
  std::optional<double> scale;
};

struct BubbleOptions {
  // Opacity of the black background, 0..1.
  double backgroundopacity = 0.5;
  std::optional<double> scale;
  // ARGB; when absent the bubble is white, or in the speaker's name colour while `Mob::namecolors` holds.
  std::optional<uint32_t> textcolor;
  // Line width in pixels.
  double width = 200;
};

// ---- Walks: named arguments (declared outside the class, so that they can be defaulted there) ----

// A way-point list shared with the caller: a way-point is x, y (world), an optional height z above the ground and
// an optional speed in units per second; a two-number way-point gets its 0 height appended in place when a leg to
// it starts.
using Waypoints = std::shared_ptr<std::vector<std::vector<double>>>;

struct MoveToOptions {
  std::optional<std::string> action = std::nullopt;
  std::optional<double> actionduration = std::nullopt;
  // Seconds before the walk starts, on a timer registered on the character.
  std::optional<double> delay = std::nullopt;
  bool facedir = true;
  // The walk id and way-point of a continuing leg; callers leave them.
  int64_t id = -1;
  size_t index = 0;
  std::optional<std::string> stopaction = std::nullopt;
  // True: follow the ground on every frame; otherwise a straight line to the end point.
  std::optional<bool> surfaceonly = std::nullopt;
};

struct MoveToLoopOptions {
  int64_t id = -1;
  size_t index = 0;
  bool randomposition = false;
  std::optional<bool> surfaceonly = std::nullopt;
};

struct RandomWalkOptions {
  std::optional<std::string> action = std::nullopt;
  std::optional<double> actionduration = std::nullopt;
  int64_t id = -1;
  bool reset = false;
  std::optional<std::string> stopaction = std::nullopt;
  std::optional<double> z = std::nullopt;
};

struct PlaceBeforeCameraOptions {
  std::optional<double> delay = std::nullopt;
  std::optional<double> offset = std::nullopt;
  std::optional<double> speed = std::nullopt;
  std::optional<double> time = std::nullopt;
};

// What non-player characters say: names, text bubbles (a text sprite hung inside the character above its head),
// speeches (fixed lines one after another) and chatter (a random line every now and then). The town's scripts call
// it to make shopkeepers, guards and quest givers answer; the frame loop calls `update` on about one frame in ten
// to show the lines that came due; the online mode labels avatars with their players' names. State lives in the
// characters' `extra` maps; the statics hold the characters given a speech or chatter (shared, for the life of the
// page; `reset` empties them). Times are the game clock's milliseconds. All static; UI thread only.
//
// A dead character (`Actor::isDead`) says nothing: a speech, chatter or bubble asked of it changes nothing (its
// bubble's future completes at once). A speech or chatter without lines prints a line and changes nothing.
// `setText`'s future fails when the text cannot be drawn (see `Texture::makeText`); `update` prints such failures.
// Nothing else throws.
class Mob {
 public:
  using Pointer = std::shared_ptr<engine::Object3D>;

  // A due line, handed from `nextSpeech` and `nextChatter` to `update`.
  struct Line {
    Pointer object;
    std::string chatter;
    double z = 0;
    double width = 0;
    std::optional<double> scale;
  };

  // Starts a speech (its first line due at once), pausing chatter for good. Returns how long it lasts in seconds,
  // counting the delay: -1 when randwait is not 0, else delay + lines x minwait.
  static double setSpeech(const Pointer& character, std::vector<std::string> lines, double z,
                          const SpeechOptions& options = {});
  static void pauseSpeech(engine::Object3D& character);
  // The next due speech line of a visible character, the most recently spoken to first; advances that speech.
  static std::optional<Line> nextSpeech();
  static double nextSpeechTime(const engine::Object3D& character);

  // Starts chatter: a random line of `lines` every 5 to 5 + randwait seconds, the first after such a wait.
  static void setChatter(const Pointer& character, std::vector<std::string> lines, double width, double z,
                         const ChatterOptions& options = {});
  static void pauseChatter(engine::Object3D& character);
  // The next due chatter line of a visible character, the last listed first; schedules its following line.
  static std::optional<Line> nextChatter();
  static double randomNextChat(const engine::Object3D& character);

  // Shows at most one due chatter line and then one due speech line, without waiting for them.
  static void update();

  // Hangs a new bubble at local height z once its text is drawn, replacing (and disposing) the current one; a
  // `clearText` on the character while the text is being drawn stops it (the future completes, nothing hangs).
  static platform::Future<void> setText(const Pointer& character, std::string text, double z,
                                        const BubbleOptions& options = {});
  // Takes the bubble off the character and disposes its texture and material, and stops the bubbles still being
  // drawn for it.
  static void clearText(engine::Object3D& character);

  static void setName(engine::Object3D& character, std::string name);
  // "" for a character without a name.
  static std::string getName(const engine::Object3D& character);

  // Characters given a speech, the most recently given last, each once.
  static const std::vector<Pointer>& speechlist();
  // Characters given chatter, in the order of their first chatter, each once.
  static const std::vector<Pointer>& chatterlist();
  // Told of every line a character says, as its bubble is asked for (speech, chatter and single lines alike): the
  // play-through's transcript and the tests read what was said through it. Empty by default.
  static inline std::function<void(const engine::Object3D& character, const std::string& text)> said;
  // Set by the page while the online client is connected: bubbles take their speaker's name colour.
  static inline bool namecolors = false;
  // Empties both lists and turns name colours off (the page's close, tests).
  static void reset();

  // ---- Walks (MobWalks.cpp) ----
  // Characters walk leg by leg: each leg is a lerp (Space), a turn towards its end, a clip (Actor) and a one-shot
  // timer for the next leg. A walk's id in the character's state lets a newer walk, or `BaseObject::clearAll`,
  // end an older one at its next step. Way-point and loop legs and a random walk's pauses after a step run on
  // plain delays (`PlainDelays`), so clearing the character's timers leaves them; start pauses, random steps and
  // the arrival before the camera are timers registered on the character. A clip the character lacks is left out
  // (it moves unanimated); a speed that is not above 0 ends the walk with a printed line. No walk starts or takes
  // another step on a dead character (`Actor::isDead`).

  // Walks the way-points in order; answers the estimated seconds of a new walk (its delay included), -1 for a
  // continuing leg, nothing for a leg whose walk was replaced or cleared.
  static platform::Future<std::optional<double>> moveTo(Pointer character, Waypoints waypoints,
                                                        MoveToOptions options = {});
  // Walks the closed route for ever ("walk"), resuming at the way-point it last walked to.
  static platform::Future<void> moveToLoop(Pointer character, Waypoints waypoints, MoveToLoopOptions options = {});
  // Walks to random points within `range` of its home point at `speed`; with a walk ratio below 1 it pauses
  // after each step.
  static platform::Future<void> randomwalk(Pointer character, double range, double speed, double ratio,
                                           RandomWalkOptions options = {});
  // Forgets the random walk's home point, stop point and one-time placement.
  static void resetrandomwalk(engine::Object3D& character);
  // Walks ("walk") to `distance` ahead of the player (moved `offset` to the right), then faces him and plays the
  // stop action. Throws std::invalid_argument when neither `time` nor `speed` is given.
  static platform::Future<void> placeBeforeCamera(Pointer character, double distance, std::string stopaction,
                                                  PlaceBeforeCameraOptions options = {});
  // False once the page closes: loops and random walks stop at their next step.
  static inline bool running = true;
};

}  // namespace terravox
