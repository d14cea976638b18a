/*
 * Attaches the townsfolk reactions of the market quarter. `attach` builds one `MarketTownsfolk`
 * over the quarter's handles and a weak state, stores it in `world.scripts`, and subscribes its
 * handlers to the distance triggers of characters, rooms and the bed, and to the touch menus of
 * the pie and the bread. Each listener holds only a weak pointer to the script, so events arriving
 * after it is gone are dropped. Handlers mostly queue delayed actions, speech, sounds and walks.
 * The knight's seat, Jeremy's warning and the exercise sound live in the shared `MarketQuarter`,
 * and the beggar's hits run on a periodic timer that `blow` itself cancels.
 */
#include "kelvara3d/town/MarketTownsfolk.h"

#include <cmath>
#include <functional>
#include <utility>

#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/MarketQuarter.h"
#include "kelvara3d/town/detail/TavernsQuarterParts.h"
#include "kelvara3d/world/World.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Math.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/Timer.h"
#include "terravox/You.h"

namespace kelvara3d {

namespace {

using terravox::Actor;
using terravox::BaseObject;
using terravox::Space;
using town::chatter;
using town::say;
using Pointer = std::shared_ptr<terravox::engine::Object3D>;

// How far ahead of the player the beggar and Jeremy stop.
constexpr double facingDistance = 0.4;
// The beggar stops hitting once the player is farther than this.
constexpr double beggarReach = 2;

// Copies the points into a shared vector, the form `Mob::moveTo` takes as its path.
terravox::Waypoints waypoints(std::vector<std::vector<double>> points) {
  return std::make_shared<std::vector<std::vector<double>>>(std::move(points));
}

// A one-shot step after `seconds`, on a timer of the character, so clearing its timers cancels it.
void after(const Pointer& character, double seconds, std::function<void()> step) {
  // Seconds become whole milliseconds, e.g. 3 becomes 3000.
  auto timer = terravox::Timer::oneShot(std::llround(seconds * 1000), std::move(step));
  BaseObject::addTimer(*character, timer);
}

// "wave" backwards over 1 s, then "idle".
void wave(const Pointer& character) {
  Actor::playActionThen(character, "wave", "idle", {.backwards = true, .duration = 1.0, .durationthen = 2.0});
}

// One plain chatter character: a member pointer into `MarketQuarter`, the half-size of its
// distance trigger as listed there, and the lines `chatter` speaks when the player enters.
struct ChatterRow {
  Pointer MarketQuarter::*character;
  double box;
  std::vector<std::string> lines;
};

// A function-local static built on first call; `attach` keeps references to its rows inside
// listeners, which stay valid because the vector lives until program exit.
const std::vector<ChatterRow>& chatterRows() {
  static const std::vector<ChatterRow> rows{
      {&MarketQuarter::butcher,
       1,
       {"Pleased to meet you & meat to please you", "My brother in a knight. His name is Sir Loin"}},
      {&MarketQuarter::ratWatcher,
       1,
       {"Did you see that, a big rat?", "Are you going to get rid of the rats?", "My word, a big rat!",
        "When are you going to get rid of the rats?"}},
      {&MarketQuarter::prisoner,
       2,
       {"Can I have a rest soon? I've been doing this for hours.", "Please have mercy. When can I have a breather?",
        "Can I do some pushups soon?"}},
      {&MarketQuarter::guard,
       2,
       {"Lift those legs & one & two & three &", "Keep it going", "Remember no pain no gain",
        "& stretch and one & two & ..", "Nearly there, keep it up"}},
      {&MarketQuarter::prayingCitizen,
       2,
       {"An eye for an eye makes everyone blind", "Please God, save us from Vashtir",
        "Please God, rid us of spies and traitors"}},
      {&MarketQuarter::storeman2,
       1.5,
       {"We buy & sell anything of value", "This parrot isnt dead. Its resting",
        "Ill sell this Norwegian Blue for a song", "The Norwegian Blue parrot is stunned I tell you"}},
  };
  return rows;
}

}  // namespace

MarketTownsfolk::MarketTownsfolk(std::weak_ptr<StateKelvara3D> state, std::shared_ptr<MarketQuarter> quarter)
    : quarter(std::move(quarter)), state_(std::move(state)) {}

// With no quarter, nothing is registered and null is returned.
std::shared_ptr<MarketTownsfolk> MarketTownsfolk::attach(StateKelvara3D& state, World& world,
                                                         const std::shared_ptr<MarketQuarter>& quarter) {
  if (!quarter) return nullptr;
  const auto folk = std::make_shared<MarketTownsfolk>(state.weak_from_this(), quarter);
  // Registered under `key` before any listener exists; the listeners capture only `weak`.
  world.scripts.set(key, platform::Value(folk));
  const std::weak_ptr<MarketTownsfolk> weak = folk;
  using Handler = std::function<void(MarketTownsfolk&, const platform::Value&)>;
  // Null triggers are skipped. The wrapper locks the script for each event and forwards
  // `event.action`.
  const auto listen = [&world, weak](const std::shared_ptr<terravox::engine::EventDispatcher>& trigger,
                                     const char* type, Handler handler) {
    if (!trigger) return;
    world.listen(trigger, type, [weak, handler = std::move(handler)](terravox::engine::Event& event) {
      if (const auto alive = weak.lock()) handler(*alive, event.action);
    });
  };
  // Turns a distance trigger's action into an entering or leaving flag for a member handler.
  const auto onBox = [&listen](const Pointer& object, void (MarketTownsfolk::*handler)(bool)) {
    if (!object) return;
    listen(
        BaseObject::getDistanceTrigger(*object), "trigger",
        [handler](MarketTownsfolk& self, const platform::Value& action) { (self.*handler)(town::entering(action)); });
  };
  // Touch-menu handlers ignore the action and take no argument.
  const auto onMenu = [&listen](const Pointer& object, void (MarketTownsfolk::*handler)()) {
    if (!object) return;
    listen(BaseObject::getTouchTrigger(*object), "triggermenu",
           [handler](MarketTownsfolk& self, const platform::Value&) { (self.*handler)(); });
  };

  const MarketQuarter& q = *quarter;
  onBox(q.beggar, &MarketTownsfolk::begging);
  onBox(q.dealer2, &MarketTownsfolk::dealerCall);
  onBox(q.bottleShopRoom, &MarketTownsfolk::tasting);
  onBox(q.brewer, &MarketTownsfolk::brewerTalk);
  // Each chatter listener holds its character weakly, so the listener does not keep the character
  // alive; a lock that yields null is ignored by `chatterOnEntering`.
  for (const ChatterRow& row : chatterRows()) {
    const Pointer character = q.*row.character;
    if (!character) continue;
    listen(BaseObject::getDistanceTrigger(*character), "trigger",
           [&row, character = std::weak_ptr(character)](MarketTownsfolk& self, const platform::Value& action) {
             self.chatterOnEntering(character.lock(), row.lines, town::entering(action));
           });
  }
  onBox(q.rat, &MarketTownsfolk::ratScurry);
  onBox(q.exerciseYardRoom, &MarketTownsfolk::exerciseSound);
  onBox(q.tableKnight, &MarketTownsfolk::knightGreeting);
  onBox(q.oldLady, &MarketTownsfolk::oldLadyTalk);
  onMenu(q.applePie, &MarketTownsfolk::pie);
  onBox(q.leanne, &MarketTownsfolk::leanneTalk);
  onBox(q.jeremyRoom, &MarketTownsfolk::homeVisit);
  onMenu(q.bread, &MarketTownsfolk::bread);
  onBox(q.bed, &MarketTownsfolk::bed);
  return folk;
}

// Leaving clears the beggar's timers, which stops the periodic hits and any queued steps, then
// sits him back down. Entering turns him to the player, stands him up, brings him in front of the
// camera at 3 s, begs at 5 s and then strikes every 5 s.
void MarketTownsfolk::begging(bool entering) {
  const auto state = state_.lock();
  const Pointer beggar = quarter->beggar;
  if (!state || !beggar) return;
  if (!entering) {
    BaseObject::clearTimers(*beggar);
    Actor::playActionThen(beggar, "sit", "sitidle", {.durationthen = 2.0});
    return;
  }
  Space::faceObjectLerp(beggar, state->camera, 1);
  Actor::playActionThen(beggar, "sit", "idle", {.backwards = true, .duration = 2.0, .durationthen = 2.0});
  terravox::Mob::placeBeforeCamera(beggar, facingDistance, "idle", {.delay = 3.0, .time = 1.0});
  say(beggar, {"Give me some money", "Give me money!"}, {.delay = 5.0});
  auto timer = terravox::Timer::periodic(5000, [weak = weak_from_this()] {
    if (const auto alive = weak.lock()) alive->blow();
  });
  BaseObject::addTimer(*beggar, timer);
  // Kept weak so `blow` can cancel just this timer without owning it.
  blows_ = timer;
}

// Each hit costs `getActorDamage()` health. The distance is measured after the hit: at 1.2 the
// beggar is within reach 2 and farther than 0.5, so he steps in front again; at 0.3 he stays put;
// at 2.5 the timer is cancelled and the hitting stops.
void MarketTownsfolk::blow() {
  const auto state = state_.lock();
  const Pointer beggar = quarter->beggar;
  if (!state || !beggar) return;
  Actor::playActionThen(beggar, "punch", "idle", {.duration = 1.0, .durationthen = 2.0});
  state->youStruck();
  state->setHealth(state->health - state->getActorDamage());
  const bool died = state->health <= 0;
  if (died) {
    state->toast("Your life force drifts away...");
    state->youDie();
  }
  const double distance = Space::getDistanceBetweenObjs(*state->camera, *beggar);
  if (!died && distance <= beggarReach) {
    if (distance > 0.5) terravox::Mob::placeBeforeCamera(beggar, facingDistance, "idle", {.delay = 3.0, .time = 1.0});
    return;
  }
  if (const auto timer = blows_.lock()) timer->cancel();
  // A player who just walked away is left alone; only a kill leads to the beggar sitting down, his
  // remark and `endo`.
  if (!died) return;
  BaseObject::clearTimers(*beggar);
  Actor::playActionThen(beggar, "sit", "sitidle", {.delay = 5.0});
  say(beggar, {"Some people dont listen"}, {.delay = 5.0});
  state->endo();
}

// Only entering counts. The call starts after a random delay of 0 to 30 s.
void MarketTownsfolk::dealerCall(bool entering) {
  const Pointer dealer = quarter->dealer2;
  if (!entering || !dealer) return;
  say(dealer, {"Are you going to make a bet", "or just stand there?"},
      {.randwait = 0, .delay = terravox::Math::random() * 30});
}

// Everything hangs off one random offset x in [0, 20): with x = 10, the burps sound at 10 and 15
// s, chatter starts at 15, the walk to the shelf point at 26, facing the player at 30 and the walk
// back at 34.
void MarketTownsfolk::tasting(bool entering) {
  const auto state = state_.lock();
  const Pointer owner = quarter->bottleShopOwner;
  if (!entering || !state || !owner || !quarter->bottleShopRoom) return;
  const double x = terravox::Math::random() * 20;
  terravox::Sound::play("sounds/burp.wav", 0.1, {.delay = x});
  say(owner, {"Pardon me"}, {.randwait = 0, .delay = x});
  terravox::Sound::play("sounds/burp2.wav", 0.1, {.delay = x + 5});
  chatter(owner,
          {"I can see two of you.", "Sometimes I have to try out my wares",
           "Watch out for the beggar. He's a nasty piece of work"},
          20, x + 5);
  terravox::Mob::moveTo(owner, waypoints({{376.49, 266.72, 0, 0.5}}),
                        {.action = "walk", .delay = x + 16, .stopaction = "idle"});
  Space::faceObjectAlways(owner, state->camera, x + 20);
  const auto& room = *quarter->bottleShopRoom;
  // Home is 0.8 to the right of the room's position; a room without a position falls back to 0.
  const double homeX = terravox::Room::getX(room).value_or(0) + 0.8;
  const double homeY = terravox::Room::getY(room).value_or(0);
  terravox::Mob::moveTo(owner, waypoints({{homeX, homeY}}), {.action = "walk", .delay = x + 24, .stopaction = "idle"});
}

// Leaving only stops him facing the player. Entering picks one of the three speeches by random
// index and starts it after 10 s.
void MarketTownsfolk::brewerTalk(bool entering) {
  const auto state = state_.lock();
  const Pointer brewer = quarter->brewer;
  if (!state || !brewer) return;
  if (!entering) {
    Space::faceObjectAlwaysRemove(*brewer);
    return;
  }
  static const std::vector<std::vector<std::string>> speeches{
      {"We only sell to bottleshops"},
      {"It plays on my mind", "This brewery is responsible", "for half the drunks in Marenta",
       "Maybe I should become a monk", "But I like the ladies too much"},
      {"Before the knights hospitiller", "this brewery was a fish shop", "Its funny the knights drink like fish"},
  };
  Space::faceObjectAlways(brewer, state->camera, 5.0);
  const auto pick = static_cast<size_t>(terravox::Math::randInt(static_cast<int64_t>(speeches.size())));
  say(brewer, speeches[pick], {.randwait = 0, .delay = 10.0});
}

void MarketTownsfolk::chatterOnEntering(const Pointer& character, const std::vector<std::string>& lines,
                                        bool entering) {
  if (entering && character) chatter(character, lines);
}

void MarketTownsfolk::ratScurry(bool entering) {
  const Pointer rat = quarter->rat;
  // A dead rat lies still.
  if (!entering || !rat || StateKelvara3D::actorIsDead(*rat)) return;
  terravox::Mob::randomwalk(rat, 0.2, 0.15, 0.1,
                            {.action = "walk", .actionduration = 0.5, .reset = true, .stopaction = "idle"});
}

// Entering starts a new looping player and stores it in the quarter, so leaving fades out exactly
// that player over 1 s. A second entry replaces the stored player.
void MarketTownsfolk::exerciseSound(bool entering) {
  if (entering) {
    // The player stays with this script until it lets go of it, so no other sound takes it meanwhile.
    quarter->exerciseSound = terravox::Sound::getAudioPlayer();
    terravox::Sound::play("sounds/starjump.mp3", 0.1, {.fadein = 2.0, .loop = true, .sound = quarter->exerciseSound});
    return;
  }
  if (quarter->exerciseSound) terravox::Sound::fadeOut(quarter->exerciseSound, 1);
}

// `tableKnightSeated` lets him stand only while seated and sit only while standing, so repeated
// events in one direction do nothing. `clearAll` drops the queued steps of the opposite direction
// before new ones are queued.
void MarketTownsfolk::knightGreeting(bool entering) {
  const auto state = state_.lock();
  const Pointer knight = quarter->tableKnight;
  if (!state || !knight) return;
  if (entering && quarter->tableKnightSeated) {
    quarter->tableKnightSeated = false;
    BaseObject::clearAll(*knight);
    Actor::playActionThen(knight, "sittable", "idle2", {.backwards = true, .delay = 2.0});
    terravox::Mob::moveTo(knight, waypoints({{383.76, 252.02}}),
                          {.action = "walk", .delay = 4.0, .stopaction = "idle"});
    Space::faceObjectAlways(knight, state->camera, 6.0);
  } else if (!entering && !quarter->tableKnightSeated) {
    quarter->tableKnightSeated = true;
    BaseObject::clearAll(*knight);
    Space::faceObjectAlwaysRemove(*knight);
    terravox::Mob::moveTo(knight, waypoints({{383.5, 251.81}}), {.action = "walk", .stopaction = "idle"});
    Space::objTurnLerp(knight, 180, 1, 4.0);
    Actor::playActionThen(knight, "sittable", "sittableidle", {.delay = 5.0});
  }
}

// Entering greets; leaving waves and says goodbye. Neither depends on earlier visits.
void MarketTownsfolk::oldLadyTalk(bool entering) {
  const Pointer lady = quarter->oldLady;
  if (!lady) return;
  if (entering) {
    say(lady, {"I can't see very well.", "Is someone there?", "Try some of my pie"});
    return;
  }
  wave(lady);
  say(lady, {"Nice meeting you.", "Come back again won't you"});
}

// Health doubles plus 0.2, e.g. 0.4 becomes 1.0. The pie is unhighlighted and removed from the
// scene, and the old lady asks about it 5 s later when she exists.
void MarketTownsfolk::pie() {
  const auto state = state_.lock();
  const Pointer applePie = quarter->applePie;
  if (!state || !applePie) return;
  state->setHealth(state->health * 2 + 0.2);
  BaseObject::highlight(applePie, false);
  state->removeObject(applePie);
  terravox::Sound::play("sounds/eat.mp3", 0.2);
  terravox::Sound::play("sounds/burp.wav", 0.2, {.delay = 3.0});
  if (quarter->oldLady) say(quarter->oldLady, {"Did you like it?", "How did it taste?"}, {.delay = 5.0});
}

void MarketTownsfolk::leanneTalk(bool entering) {
  const Pointer leanne = quarter->leanne;
  if (!leanne) return;
  if (entering) {
    say(leanne, {"Hi gorgeous", "Wanna have some fun?"});
    return;
  }
  wave(leanne);
  say(leanne, {"Going somewhere?", "Dont you like me anymore?"});
}

// Seats Jeremy at his room's position moved by (-0.05, -0.5), then turns him by 90. Without the
// room nothing happens.
void MarketTownsfolk::seatJeremy() {
  const Pointer jeremy = quarter->jeremy;
  if (!jeremy || !quarter->jeremyRoom) return;
  const auto& room = *quarter->jeremyRoom;
  Space::worldToLocalSurfaceObjHide(jeremy, terravox::Room::getX(room).value_or(0) - 0.05,
                                    terravox::Room::getY(room).value_or(0) - 0.5, -0.05, 4);
  Space::objTurn(*jeremy, 90);
}

// On entering, Jeremy and Sarah alternate, both waiting at least 4 s between lines, with Sarah
// starting 2 s after Jeremy. Leaving drops all of Jeremy's queued steps, including an unfinished
// kickout, and reseats him.
void MarketTownsfolk::homeVisit(bool entering) {
  const Pointer jeremy = quarter->jeremy;
  if (!jeremy) return;
  if (entering) {
    say(jeremy, {"That loaf looks delicious", "Can I try some?", "Ok, then can I try a slice?"},
        {.minwait = 4, .randwait = 0, .delay = 3.0});
    if (quarter->sarah) {
      say(quarter->sarah,
          {"Thanks. Just out of the oven", "Lets just stare at it", "Ok, after we've stared at it for a while", "",
           "I hope they catch that spy. They say he's friends with that bandit in the north"},
          {.minwait = 4, .randwait = 0, .delay = 5.0});
    }
    return;
  }
  BaseObject::clearAll(*jeremy);
  seatJeremy();
  Actor::playAction(jeremy, "sittableidle", {.duration = 1.0, .stopallactions = true});
}

// Locks the player and turns the camera to Jeremy. Jeremy is reseated first so that his walk at
// 1.5 s starts from the seat. He then steps in front of the camera at 2 s, pushes at 3 s, and the
// camera is moved along two surface points at 4 s. After that, Jeremy walks back at 6 s and faces
// the player from 7 s.
void MarketTownsfolk::jeremyKickout(std::vector<std::string> lines) {
  const auto state = state_.lock();
  const Pointer jeremy = quarter->jeremy;
  if (!state || !jeremy) return;
  const Pointer camera = state->camera;
  terravox::You::immobile = true;
  Space::faceObjectLerp(camera, jeremy, 1);
  Actor::playActionThen(jeremy, "jump", "idle2", {.backwards = true, .duration = 1.0});
  say(jeremy, std::move(lines), {.minwait = 4, .randwait = 0});
  seatJeremy();
  terravox::Mob::moveTo(jeremy, waypoints({{396.5, 301.92}}), {.action = "walk", .delay = 1.5, .stopaction = "idle"});
  terravox::Mob::placeBeforeCamera(jeremy, facingDistance, "idle2", {.delay = 2.0, .time = 1.0});
  Actor::playActionThen(jeremy, "push", "idle2", {.backwards = true, .delay = 3.0, .duration = 0.5});
  const double height = terravox::Camera::cameraoffset;
  terravox::Mob::moveTo(camera, waypoints({{396.37, 302.45, height, 0.6}, {396.09, 303.26, height, 0.6}}),
                        {.delay = 4.0, .surfaceonly = true});
  terravox::You::setImmobile(6);
  terravox::Mob::moveTo(jeremy, waypoints({{396.5, 301.92}}), {.action = "walk", .delay = 6.0, .stopaction = "idle"});
  Space::faceObjectAlways(jeremy, camera, 7.0);
}

// The first take warns and sets `jeremyWarned`; every later take threatens and then attacks after
// 3 s.
void MarketTownsfolk::bread() {
  const auto state = state_.lock();
  const Pointer jeremy = quarter->jeremy;
  if (!state || !jeremy) return;
  if (!quarter->jeremyWarned) {
    jeremyKickout({"Hey! Why are you stealing our bread?", "Get out! If you come back in I'll thump you."});
    quarter->jeremyWarned = true;
    return;
  }
  say(jeremy, {"I told you not to come back!", "Now I'm going to thump you."},
      {.minwait = 4, .randwait = 0, .delay = 3.0});
  // Both captures are weak, so the attack is skipped once the state or Jeremy is gone. Running on
  // Jeremy's timer lets clearing his timers cancel it.
  after(jeremy, 3, [weakState = state_, weakJeremy = std::weak_ptr(jeremy)] {
    const auto page = weakState.lock();
    const Pointer attacker = weakJeremy.lock();
    if (page && attacker) page->actorAttack(attacker);
  });
}

// Every entry repeats the kickout, because the bed keeps no warning flag; leaving does nothing.
void MarketTownsfolk::bed(bool entering) {
  if (entering) jeremyKickout({"Hey. Where do you think you're going?"});
}

}  // namespace kelvara3d
