// The two companions of the heads-up display's buttons: the own horse, which comes when called and is mounted by
// walking into it, and Amon the guide, who comes at the whistle and tells what he knows of the place. Their
// delayed walks and clips are their own timers; the arming of the mount trigger, the guide's choice of lines and
// the delayed sounds are plain delays.
#include <memory>
#include <string>
#include <vector>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/detail/ExtraValue.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/Mob.h"
#include "terravox/PlainDelays.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/You.h"

namespace kelvara3d {

using terravox::BaseObject;
using terravox::Mob;
using terravox::PlainDelays;
using terravox::Space;
using terravox::You;

namespace {

// Player speed set on mounting the horse.
constexpr double kRidingSpeed = 25;
// Distance within which the job knight notices the mount and says "Have fun".
constexpr double kKnightHearing = 5;

// Guide lines for the town, built once on the first call and then reused.
const std::vector<std::string>& townLines() {
  static const std::vector<std::string> lines{"We're in the town of Marenta",
                                              "It has traditionally",
                                              "been a fishing village.",
                                              "It was founded by the Dorians around 3000BC.",
                                              "Marenta is famous for its temple of Athena Marentia",
                                              "which you can see high up in the east.",
                                              "Why not explore it?"};
  return lines;
}

const std::vector<std::string>& acropolisLines() {
  static const std::vector<std::string> lines{"We're at the Acropolis. ",
                                              "Its been a natural fortress used by",
                                              "the Greeks, Romans & now the Knights.",
                                              "Around 300BC the temple Athena Marentia",
                                              "complex was built.",
                                              "Its dedicated to the goddess Athena.",
                                              "Additions to the Acropolis have been made",
                                              "by the Romans & quite recently the",
                                              "Knights Hospitaller, setting up their",
                                              "head quarters in the church of St John."};
  return lines;
}

const std::vector<std::string>& countryLines() {
  static const std::vector<std::string> lines{"We are outside of the town of Marenta",
                                              "We are on the island of Kelvara.",
                                              "and are 40km south of the ",
                                              "town of Kelvara",
                                              "During summer it can get",
                                              "really hot out here"};
  return lines;
}

// A fixed wait of 5 between lines with no random part, text at scale 0.4, and an optional delay
// before the first line.
terravox::SpeechOptions timedSpeech(std::optional<double> delay = std::nullopt) {
  return {.delay = delay, .minwait = 5, .randwait = 0, .scale = 0.4};
}

// The current room's own guide lines, when it has them.
std::optional<std::vector<std::string>> roomLines() {
  // A room's "guide" entry overrides the default lines; when it is missing or is not a list,
  // callGuide falls back to its place checks.
  if (!You::room || !You::room->extra.contains("guide")) return std::nullopt;
  const auto& value = detail::extraValue(*You::room, "guide");
  if (!value.isList()) return std::nullopt;
  std::vector<std::string> lines;
  for (const auto& line : value.asList()) {
    // Non-string items are skipped, so a list with no strings yields an empty vector, and that
    // still takes priority over the defaults.
    if (line.isString()) lines.push_back(line.asString());
  }
  return lines;
}

}  // namespace

void StateKelvara3D::callHorse() {
  // Refusals are checked in order (underwater, sailing, indoors), each with its own toast; a
  // missing horse is refused silently.
  if (underSea()) {
    toast("Unfortunately you cannot call your horse while underwater");
    return;
  }
  if (sailing) {
    toast("Unfortunately you cannot call your horse while sailing a boat");
    return;
  }
  if (You::indoors()) {
    toast("Unfortunately you cannot call your horse while indoors");
    return;
  }
  if (!horse) return;
  // The horse may have been taken out of the scene, so it is added back before it is shown.
  if (horse->parent() != scene.get()) scene->add(horse);
  horse->visible = true;
  // The arrival has two stages: the horse is first placed 3 before the camera with an offset of 2,
  // then after a delay of 1.1 it moves to 1.3 away.
  Mob::placeBeforeCamera(horse, 3, "idle", {.offset = 2, .time = 1});
  Mob::placeBeforeCamera(horse, 1.3, "idle", {.delay = 1.1, .time = 2});

  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  PlainDelays::start(3000, [weakState] {
    auto state = weakState.lock();
    if (!state || !state->horse) return;
    // After 3000 the horse gets a distance trigger of 0.5, so walking into it mounts.
    BaseObject::setDistanceTrigger(state->horse, {.dist = 0.5});
    // One listener however often the horse is called, so one entry mounts once.
    if (state->horse->extra.contains("mountlistener")) return;
    state->horse->extra["mountlistener"] = true;
    BaseObject::getDistanceTrigger(*state->horse)
        ->addEventListener("trigger", [weakState](terravox::engine::Event& event) {
          auto page = weakState.lock();
          // Only an event whose action is boolean true mounts the horse; any other action is
          // ignored.
          if (!page || !event.action.isBool() || !event.action.asBool()) return;
          guarded("mount horse", [&] {
            // The audio player for the looping hoof beats is created on the first mount and reused
            // on every later one.
            if (!page->clopStarted) {
              page->clopStarted = true;
              page->horseridingclop = terravox::Sound::getAudioPlayer();
            }
            terravox::Sound::play("sounds/horseclop.mp3", 0.5,
                                  {.delay = 2.0, .fadein = 2.0, .loop = true, .sound = page->horseridingclop});
            // The riding flag is set through setState; callGuide reads it to choose where Amon
            // stops.
            page->setState([&] { page->riding = true; });
            You::speed = kRidingSpeed;
            terravox::Sound::play("sounds/horse.mp3", 0.5);
            if (page->jobknight && Space::getDistanceBetweenObjs(*page->jobknight, *page->camera) <= kKnightHearing) {
              Mob::setSpeech(page->jobknight, {"Have fun"}, 80, timedSpeech());
            }
          });
        });
  });
}

void StateKelvara3D::callGuide() {
  if (sailing) {
    toast("Amon the guide isn't able to walk on water");
    return;
  }
  if (underSea()) {
    toast("Amon can't find you when your underwater");
    return;
  }
  // The whistle sounds even when Amon is missing or already within 1, but in those cases he does
  // not move.
  terravox::Sound::play("sounds/whistle.mp3", 1);
  if (!amon || Space::getDistanceBetweenObjs(*amon, *camera) <= 1) return;

  amon->visible = true;
  // His timers, text and distance trigger are cleared first, so an earlier walk or speech cannot
  // overlap this one; the trigger is re-enabled after 2000.
  BaseObject::clearTimers(*amon);
  Mob::clearText(*amon);
  BaseObject::disableDistanceTrigger(*amon);
  Space::faceObjectAlways(amon, camera);
  Mob::placeBeforeCamera(amon, 2, "idle", {.offset = 2, .time = 1});
  // With the player on horseback Amon stops at 0.8 with an offset of 0.2, instead of 0.5 on foot.
  if (riding) {
    Mob::placeBeforeCamera(amon, 0.8, "idle", {.delay = 1.3, .offset = 0.2, .time = 2});
  } else {
    Mob::placeBeforeCamera(amon, 0.5, "idle", {.delay = 1.3, .time = 2});
  }
  // The bow starts after a delay of 4 and then settles into "idle2".
  terravox::Actor::playActionThen(amon, "bow", "idle2", {.delay = 4, .duration = 0.5});

  std::weak_ptr<StateKelvara3D> weakState = weak_from_this();
  PlainDelays::start(2000, [weakState] {
    auto state = weakState.lock();
    if (!state || !state->amon) return;
    BaseObject::reenableDistanceTrigger(state->amon);
    std::vector<std::string> lines;
    // Lines are chosen in priority order: the room's own lines, then Marenta, the Acropolis and
    // open terrain, and otherwise a single apology.
    if (auto own = roomLines()) {
      lines = *own;
    } else if (state->isMarenta()) {
      lines = townLines();
    } else if (state->isAcropolis()) {
      lines = acropolisLines();
    } else if (state->isTerrain()) {
      lines = countryLines();
    } else {
      lines = {"Sorry, I don't have much information on this place"};
    }
    // Speech starts after a delay of 3, with the lines spaced by timedSpeech's fixed wait.
    Mob::setSpeech(state->amon, lines, 80, timedSpeech(3));
  });
}

}  // namespace kelvara3d
