/*
 * Checks the three trigger kinds against one shared contract: each firing call prints its own
 * console line, then dispatches one event whose type is the one listened for, whose action is the
 * call's argument and whose target is the trigger itself. A case table pairs each trigger with the
 * call that fires it, the type to listen for and the expected line. A listener is added before
 * each case and removed after it. Two smaller tests show that a type with no listener only prints,
 * and that a distance trigger keeps its four extents in constructor order and starts outside.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "terravox/CustomTrigger.h"
#include "terravox/DistanceTrigger.h"
#include "terravox/TouchTrigger.h"

namespace terravox {
namespace {

using platform::Value;

// What one listener saw: the event's type, its action and whether the target was the trigger itself.
struct Heard {
  std::string type;
  Value action;
  bool targetIsTrigger;
};

TEST(TriggersTest, EachCallPrintsItsLineThenDispatchesTypeAndActionToTheTrigger) {
  struct Case {
    const char* name;
    std::string listenFor;
    // The case returns the dispatcher by reference, so the target check below compares against the
    // very object that fires.
    std::function<engine::EventDispatcher&()> trigger;
    std::function<void()> fire;
    std::string line;
    Value action;
  };
  DistanceTrigger distance(1, 2, 3, 4, true);
  TouchTrigger touch;
  CustomTrigger custom;
  // The custom trigger's line is its prefix followed directly by the fired type, with no space
  // between them.
  const std::vector<Case> cases = {
      {"distance", "trigger", [&]() -> engine::EventDispatcher& { return distance; }, [&] { distance.trigger(true); },
       "trigger", Value(true)},
      {"touch", "trigger", [&]() -> engine::EventDispatcher& { return touch; }, [&] { touch.trigger(Value(12)); },
       "trigger", Value(12)},
      {"touch menu", "triggermenu", [&]() -> engine::EventDispatcher& { return touch; },
       [&] { touch.triggermenu(Value("buy")); }, "triggermenu terravox", Value("buy")},
      {"menu entry without a command", "triggermenu", [&]() -> engine::EventDispatcher& { return touch; },
       [&] { touch.triggermenu(Value()); }, "triggermenu terravox", Value()},
      {"custom", "strucktrigger", [&]() -> engine::EventDispatcher& { return custom; },
       [&] { custom.trigger("strucktrigger", Value(5)); }, "custom triggerstrucktrigger", Value(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Heard> heard;
    engine::EventDispatcher& trigger = c.trigger();
    const auto id = trigger.addEventListener(c.listenFor, [&](engine::Event& e) {
      // Comparing the target with the trigger's address shows the event comes from the trigger
      // object itself.
      heard.push_back({e.type, e.action, e.target == &trigger});
    });
    platform::Console::Capture capture;
    c.fire();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, c.listenFor);
    EXPECT_EQ(heard[0].action, c.action);
    EXPECT_TRUE(heard[0].targetIsTrigger);
    // Without this, the listener from the first touch menu case would still be registered for the
    // same type in the second case, and it would push into a vector that has already gone out of
    // scope.
    trigger.removeEventListener(c.listenFor, id);
  }
}

TEST(TriggersTest, WithoutListenersForTheTypeOnlyTheLineIsPrinted) {
  CustomTrigger custom;
  int calls = 0;
  custom.addEventListener("deadtrigger", [&](engine::Event&) { ++calls; });
  platform::Console::Capture capture;
  // The fired type differs from the one listened for, so dispatch finds no listener but the line
  // is still printed.
  custom.trigger("nodtrigger", Value(true));
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"custom triggernodtrigger"});
  EXPECT_EQ(calls, 0);
}

TEST(TriggersTest, DistanceTriggerStartsOutsideWithItsExtentsInOrder) {
  const DistanceTrigger trigger(1, 2, 3.5, 4, false);
  EXPECT_EQ(trigger.ndist, 1);
  EXPECT_EQ(trigger.edist, 2);
  EXPECT_EQ(trigger.sdist, 3.5);
  EXPECT_EQ(trigger.wdist, 4);
  EXPECT_FALSE(trigger.inside);
  EXPECT_FALSE(trigger.ignoreifhidden);
}

}  // namespace
}  // namespace terravox
