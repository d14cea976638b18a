/*
 * Keeps two kinds of text for characters, scripted speech shown line by line and chatter picked at
 * random, each stored in the character's extra data under ObjectExtra keys. Each kind also has a
 * static list of characters. Every frame, `update` takes at most one due chatter line and one due
 * speech line, searching each list from its newest entry, and hangs it as a text sprite bubble
 * through `setText`. Bubbles are drawn asynchronously. Each drawing counts as under way in a table
 * keyed by node id, so a `clearText` during the drawing makes the finished bubble be thrown away
 * rather than hung. A delayed start goes through a one-shot timer that holds only a weak pointer
 * to the character.
 */
#include "terravox/Mob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <unordered_map>
#include <utility>

#include "platform/Console.h"
#include "platform/Promise.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/ColorLib.h"
#include "terravox/DelayRounding.h"
#include "terravox/Math.h"
#include "terravox/ObjectExtra.h"
#include "terravox/Sprite.h"
#include "terravox/System.h"
#include "terravox/Timer.h"
#include "terravox/engine/materials/Material.h"
#include "terravox/engine/textures/Texture.h"

namespace terravox {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Seconds, like the option waits; every chatter uses this minimum whatever its options say.
constexpr int64_t kChatterMinWait = 5;
// The bubble width stored for every speech; chatter stores the width its caller gives.
constexpr double kSpeechWidth = 300;

// Both lists hold their characters shared until `reset`.
struct Lists {
  std::vector<Mob::Pointer> speech;
  std::vector<Mob::Pointer> chatter;
};

Lists& lists() {
  static Lists state;
  return state;
}

double now() {
  return static_cast<double>(System::currentMilliseconds());
}

double number(const engine::Object3D& object, const char* key, double fallback) {
  return ObjectExtra::getNumber(object, key).value_or(fallback);
}

std::optional<double> optionalNumber(const engine::Object3D& object, const char* key) {
  return ObjectExtra::getNumber(object, key);
}

// An absent option is stored as an empty value, so a scale from an earlier call does not linger.
platform::Value optionalValue(const std::optional<double>& value) {
  return value ? platform::Value(*value) : platform::Value();
}

platform::ValueList lineList(std::vector<std::string> lines) {
  platform::ValueList list;
  list.reserve(lines.size());
  for (std::string& line : lines) list.emplace_back(std::move(line));
  return list;
}

// The stored lines, or null when the key holds no list.
const platform::ValueList* storedLines(const engine::Object3D& object, const char* key) {
  const platform::Value* value = object.extra.find(key);
  return value != nullptr && value->isList() ? &value->asList() : nullptr;
}

// Whether the character's line under `dueKey` is due now: visible, not paused (-1) and not later than now.
bool isDue(const engine::Object3D& character, const char* dueKey, double time) {
  if (!character.visible) return false;
  const std::optional<double> due = ObjectExtra::getNumber(character, dueKey);
  // A missing key counts as not due, as does the pause mark -1.
  return due && *due != -1 && *due <= time;
}

// A replaced or cleared bubble is never shown again and shares nothing, so its GPU objects go with it.
void disposeBubble(engine::Object3D& bubble) {
  // Only a single material is handled; its texture is disposed before the material itself.
  const auto& material = bubble.material.single();
  if (!material) return;
  if (material->map) material->map->dispose();
  material->dispose();
}

// Takes the bubble off the character and disposes it; nothing without one.
void removeBubble(engine::Object3D& character) {
  const auto bubble = ObjectExtra::getNode(character, ObjectExtra::nameSprite);
  if (!bubble) return;
  // The extra entry is erased too, so a later lookup finds no stale bubble.
  character.remove(*bubble);
  character.extra.erase(ObjectExtra::nameSprite);
  disposeBubble(*bubble);
}

// The characters whose bubbles are still being drawn, by node id (never reused): how many drawings are under way
// and how often `clearText` has run on the character meanwhile. An entry lives while a drawing does.
struct Drawings {
  int underWay = 0;
  uint64_t clears = 0;
};

std::unordered_map<int64_t, Drawings>& drawings() {
  static std::unordered_map<int64_t, Drawings> table;
  return table;
}

// One bubble's drawing, from its request until its text is ready (or it fails): `cleared` tells whether the
// character was cleared in between, after which the bubble must not hang.
class Drawing {
 public:
  // Nested drawings of one character share one entry; each records the clear count at its start.
  explicit Drawing(int64_t id) : id_(id) {
    Drawings& entry = drawings()[id_];
    ++entry.underWay;
    clearsAtStart_ = entry.clears;
  }
  ~Drawing() {
    const auto found = drawings().find(id_);
    // The entry goes once the last drawing under way ends, so clears counted during a drawing
    // matter only to drawings started before them.
    if (found != drawings().end() && --found->second.underWay <= 0) drawings().erase(found);
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  bool cleared() const {
    const auto found = drawings().find(id_);
    return found != drawings().end() && found->second.clears != clearsAtStart_;
  }

 private:
  int64_t id_;
  uint64_t clearsAtStart_ = 0;
};

// The character is taken by value, which keeps it alive across the wait for the sprite.
platform::Future<void> hangBubble(Mob::Pointer character, std::string text, double z, BubbleOptions options) {
  if (!character) co_return;
  const Drawing drawing(character->id);
  uint32_t color = kWhite;
  // Colour choice: an explicit text colour first, then a colour derived from the name when name
  // colours are on and the name is not empty, else white.
  if (options.textcolor) {
    color = *options.textcolor;
  } else if (Mob::namecolors) {
    const std::string name = Mob::getName(*character);
    if (!name.empty()) color = ColorLib::colorFromText(name);
  }
  platform::Future<std::shared_ptr<engine::Sprite>> drawn =
      Sprite::makeTextSprite(std::move(text), color, options.backgroundopacity, options.width, {.bold = false, .z = z});
  const std::shared_ptr<engine::Sprite> bubble = co_await drawn;
  // A clear (the character fell silent, `BaseObject::clearAll`) also stops the bubbles asked for before it.
  if (drawing.cleared()) {
    disposeBubble(*bubble);
    co_return;
  }
  // Multiplies the sprite's own scale, keeping the aspect the text drawing gave it.
  if (options.scale) {
    bubble->scale.x *= *options.scale;
    bubble->scale.y *= *options.scale;
  }
  // The old bubble comes off only once the new one is ready, so it stays shown while its successor
  // is drawn.
  removeBubble(*character);
  ObjectExtra::setNode(*character, ObjectExtra::nameSprite, bubble);
  character->add(bubble);
}

void show(const Mob::Line& line) {
  BubbleOptions options;
  options.width = line.width;
  options.scale = line.scale;
  // A failed drawing is printed and goes no further, so one bad bubble never stops the frame loop.
  Mob::setText(line.object, line.chatter, line.z, options).onComplete([](const platform::Future<void>& shown) {
    try {
      shown.get();
    } catch (const std::exception& error) {
      platform::Console::print(std::string("Mob.update: the bubble could not be drawn: ") + error.what());
    }
  });
}

}  // namespace

double Mob::setSpeech(const Pointer& character, std::vector<std::string> lines, double z,
                      const SpeechOptions& options) {
  // The returned length is -1 when waits are random; otherwise it is delay + lines x minwait, in
  // seconds. For example, a delay of 2 with 3 lines and minwait 4 gives 14. The value comes back
  // even when nothing is said.
  const double length = options.randwait != 0 ? -1
                                              : options.delay.value_or(0) + static_cast<double>(lines.size()) *
                                                                                static_cast<double>(options.minwait);
  if (!character || Actor::isDead(*character)) return length;
  if (lines.empty()) {
    platform::Console::print("Mob.setSpeech: a speech needs at least one line; nothing is said");
    return length;
  }
  if (options.delay) {
    SpeechOptions later = options;
    later.delay.reset();
    // The timer calls again with the delay removed. The weak pointer lets the character go
    // meanwhile, and registering the timer with the character ties it to that character.
    auto timer = Timer::oneShot(delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway),
                                [weak = std::weak_ptr<engine::Object3D>(character), lines, z, later] {
                                  if (auto alive = weak.lock()) setSpeech(alive, lines, z, later);
                                });
    BaseObject::addTimer(*character, timer);
    return length;
  }
  // Speech silences the character's chatter; nothing here resumes it.
  pauseChatter(*character);
  engine::Object3D& object = *character;
  object.extra.set(ObjectExtra::speech, lineList(std::move(lines)));
  ObjectExtra::setInt(object, ObjectExtra::speechRandWait, options.randwait);
  ObjectExtra::setInt(object, ObjectExtra::speechMinWait, options.minwait);
  ObjectExtra::setInt(object, ObjectExtra::speechPos, 0);
  // Due now, so the first line shows on the next update.
  ObjectExtra::setInt(object, ObjectExtra::nextSpeech, System::currentMilliseconds());
  ObjectExtra::setNumber(object, ObjectExtra::speechZ, z);
  ObjectExtra::setNumber(object, ObjectExtra::speechWidth, kSpeechWidth);
  object.extra.set(ObjectExtra::speechScale, optionalValue(options.scale));
  // Each character stands once, the most recently spoken to last, so the list stays as long as the cast.
  auto& speakers = lists().speech;
  // Moving the character to the end makes it the first one `nextSpeech` checks.
  std::erase(speakers, character);
  speakers.push_back(character);
  return length;
}

void Mob::pauseSpeech(engine::Object3D& character) {
  ObjectExtra::setInt(character, ObjectExtra::nextSpeech, -1);
}

double Mob::nextSpeechTime(const engine::Object3D& character) {
  // Example: randwait 0 with minwait 3 gives exactly now + 3000 ms; a randwait adds up to that
  // many more seconds.
  return now() + Math::random() * number(character, ObjectExtra::speechRandWait, 0) * 1000 +
         number(character, ObjectExtra::speechMinWait, 0) * 1000;
}

std::optional<Mob::Line> Mob::nextSpeech() {
  const double time = now();
  const auto& speakers = lists().speech;
  for (auto it = speakers.rbegin(); it != speakers.rend(); ++it) {
    engine::Object3D& character = **it;
    if (!isDue(character, ObjectExtra::nextSpeech, time)) continue;
    const platform::ValueList* lines = storedLines(character, ObjectExtra::speech);
    // A position outside the stored lines pauses the character instead of failing.
    const auto position = static_cast<int64_t>(number(character, ObjectExtra::speechPos, 0));
    if (lines == nullptr || position < 0 || position >= static_cast<int64_t>(lines->size())) {
      pauseSpeech(character);
      continue;
    }
    const platform::Value& entry = (*lines)[static_cast<size_t>(position)];
    // Entries that are not strings are shown as their text form.
    Line line{*it, entry.isString() ? entry.asString() : entry.toString(), number(character, ObjectExtra::speechZ, 0),
              number(character, ObjectExtra::speechWidth, kSpeechWidth),
              optionalNumber(character, ObjectExtra::speechScale)};
    ObjectExtra::setInt(character, ObjectExtra::speechPos, position + 1);
    // After the last line the character is paused but stays in the list until `reset` or a new
    // speech.
    if (position + 1 < static_cast<int64_t>(lines->size())) {
      ObjectExtra::setNumber(character, ObjectExtra::nextSpeech, nextSpeechTime(character));
    } else {
      pauseSpeech(character);
    }
    return line;
  }
  return std::nullopt;
}

void Mob::setChatter(const Pointer& character, std::vector<std::string> lines, double width, double z,
                     const ChatterOptions& options) {
  if (!character || Actor::isDead(*character)) return;
  if (lines.empty()) {
    platform::Console::print("Mob.setChatter: chatter needs at least one line; nothing changes");
    return;
  }
  if (options.delay) {
    ChatterOptions later = options;
    later.delay.reset();
    auto timer = Timer::oneShot(delayMilliseconds(*options.delay, DelayRounding::RoundHalfAway),
                                [weak = std::weak_ptr<engine::Object3D>(character), lines, width, z, later] {
                                  if (auto alive = weak.lock()) setChatter(alive, lines, width, z, later);
                                });
    BaseObject::addTimer(*character, timer);
    return;
  }
  engine::Object3D& object = *character;
  object.extra.set(ObjectExtra::chatter, lineList(std::move(lines)));
  ObjectExtra::setInt(object, ObjectExtra::chatterRandWait, options.randwait);
  // The stored minimum always comes from kChatterMinWait, not from the options.
  ObjectExtra::setInt(object, ObjectExtra::chatterMinWait, kChatterMinWait);
  // The first chatter comes at a random time, not at once.
  ObjectExtra::setNumber(object, ObjectExtra::nextChatter, randomNextChat(object));
  ObjectExtra::setNumber(object, ObjectExtra::chatterZ, z);
  ObjectExtra::setNumber(object, ObjectExtra::chatterWidth, width);
  object.extra.set(ObjectExtra::chatterScale, optionalValue(options.scale));
  auto& chatterers = lists().chatter;
  // A character already listed keeps its place, unlike speech, which moves it to the end.
  if (std::find(chatterers.begin(), chatterers.end(), character) == chatterers.end()) chatterers.push_back(character);
}

void Mob::pauseChatter(engine::Object3D& character) {
  ObjectExtra::setInt(character, ObjectExtra::nextChatter, -1);
}

double Mob::randomNextChat(const engine::Object3D& character) {
  return now() + Math::random() * number(character, ObjectExtra::chatterRandWait, 0) * 1000 +
         number(character, ObjectExtra::chatterMinWait, kChatterMinWait) * 1000;
}

std::optional<Mob::Line> Mob::nextChatter() {
  const double time = now();
  const auto& chatterers = lists().chatter;
  for (auto it = chatterers.rbegin(); it != chatterers.rend(); ++it) {
    engine::Object3D& character = **it;
    if (!isDue(character, ObjectExtra::nextChatter, time)) continue;
    const platform::ValueList* lines = storedLines(character, ObjectExtra::chatter);
    if (lines == nullptr || lines->empty()) {
      pauseChatter(character);
      continue;
    }
    // Rescheduling before picking means a character shows at most one chatter line per due time.
    ObjectExtra::setNumber(character, ObjectExtra::nextChatter, randomNextChat(character));
    const auto count = static_cast<double>(lines->size());
    // floor(random x count) picks a line; the clamp keeps a scripted 1.0 in range. With 3 lines,
    // 0.7 picks index 2.
    const auto pick = static_cast<size_t>(std::clamp(std::floor(Math::random() * count), 0.0, count - 1));
    const platform::Value& entry = (*lines)[pick];
    return Line{*it, entry.isString() ? entry.asString() : entry.toString(),
                number(character, ObjectExtra::chatterZ, 0), number(character, ObjectExtra::chatterWidth, 0),
                optionalNumber(character, ObjectExtra::chatterScale)};
  }
  return std::nullopt;
}

void Mob::update() {
  // Chatter is checked before speech, and each call shows at most one line of each kind.
  if (const std::optional<Line> line = nextChatter()) show(*line);
  if (const std::optional<Line> line = nextSpeech()) show(*line);
}

platform::Future<void> Mob::setText(const Pointer& character, std::string text, double z,
                                    const BubbleOptions& options) {
  // A dead character gets no bubble and no `said` call; `said` runs before the drawing starts and
  // never for a null character.
  if (character && Actor::isDead(*character)) return platform::makeReadyFuture();
  if (said && character) said(*character, text);
  return hangBubble(character, std::move(text), z, options);
}

void Mob::clearText(engine::Object3D& character) {
  // The clear is counted only while a drawing of the character is under way; the present bubble
  // then comes off at once.
  if (const auto found = drawings().find(character.id); found != drawings().end()) ++found->second.clears;
  removeBubble(character);
}

void Mob::setName(engine::Object3D& character, std::string name) {
  character.extra.set(ObjectExtra::mobName, std::move(name));
}

std::string Mob::getName(const engine::Object3D& character) {
  return ObjectExtra::getString(character, ObjectExtra::mobName).value_or("");
}

const std::vector<Mob::Pointer>& Mob::speechlist() {
  return lists().speech;
}

const std::vector<Mob::Pointer>& Mob::chatterlist() {
  return lists().chatter;
}

void Mob::reset() {
  lists().speech.clear();
  lists().chatter.clear();
  // Only the lists and the name colour flag are reset; the drawings table and the characters'
  // extra data are left as they are.
  namecolors = false;
}

}  // namespace terravox
