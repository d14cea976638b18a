/*
 * Checks EventDispatcher: listeners run per type in the order added, a shared ListenerHandle
 * registers at most once per type, removal works by id or handle, and changes made during a
 * dispatch apply from the next one. Other tests cover the event's target being the dispatcher
 * during a dispatch and null after it. They also cover nested and reentrant dispatch of one Event
 * record, a throwing listener, a listener that destroys the dispatcher, and copies starting empty.
 * Recorder collects listener names and seen targets so orders compare as vectors.
 */
#include "terravox/engine/core/EventDispatcher.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terravox/engine/core/Event.h"

namespace terravox::engine {
namespace {

using Handle = EventDispatcher::ListenerHandle;

// Records every call as "<name>" (and, where it matters, the target each listener saw).
struct Recorder {
  std::vector<std::string> calls;
  std::vector<const EventDispatcher*> targets;

  // The closure copies name and captures this, so the Recorder must outlive every dispatch that
  // can reach the listener.
  EventDispatcher::Listener listener(std::string name) {
    return [this, name](Event& event) {
      calls.push_back(name);
      targets.push_back(event.target);
    };
  }
};

TEST(EventDispatcher, CallsListenersInTheOrderTheyWereAdded) {
  EventDispatcher dispatcher;
  Recorder recorder;
  dispatcher.addEventListener("ping", recorder.listener("a"));
  dispatcher.addEventListener("pong", recorder.listener("other type"));
  dispatcher.addEventListener("ping", recorder.listener("b"));
  dispatcher.addEventListener("ping", recorder.listener("c"));

  // Only ping listeners run, in insertion order; the pong listener registered between them is
  // skipped.
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(EventDispatcher, TheSameHandleIsRegisteredOnce) {
  EventDispatcher dispatcher;
  int calls = 0;
  // makeListener wraps a callable in a handle whose identity marks duplicates; a copy of the
  // handle counts as the same listener.
  const Handle handle = EventDispatcher::makeListener([&calls](Event&) { ++calls; });

  const auto first = dispatcher.addEventListener("dispose", handle);
  const Handle copy = handle;
  const auto second = dispatcher.addEventListener("dispose", copy);
  // Adding the same handle twice returns the first registration's id, and the listener runs once.
  EXPECT_EQ(first, second);
  dispatcher.dispatchEvent(Event("dispose"));
  EXPECT_EQ(calls, 1);

  // Under another type the same handle is a separate registration.
  EXPECT_NE(dispatcher.addEventListener("other", handle), first);

  // Two callables that merely do the same thing are two listeners.
  auto counting = [&calls](Event&) { ++calls; };
  // A plain callable gets a fresh registration each time, even when it is the same lambda object.
  dispatcher.addEventListener("twice", counting);
  dispatcher.addEventListener("twice", counting);
  calls = 0;
  dispatcher.dispatchEvent(Event("twice"));
  EXPECT_EQ(calls, 2);
}

TEST(EventDispatcher, RemovesByIdOrByHandle) {
  EventDispatcher dispatcher;
  Recorder recorder;
  const auto idA = dispatcher.addEventListener("ping", recorder.listener("a"));
  const Handle b = EventDispatcher::makeListener(recorder.listener("b"));
  dispatcher.addEventListener("ping", b);
  dispatcher.addEventListener("ping", recorder.listener("c"));

  // Removal by id and removal by handle each take out only their own listener.
  dispatcher.removeEventListener("ping", idA);
  dispatcher.removeEventListener("ping", b);
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"c"}));

  // Unknown ids, handles and types change nothing.
  dispatcher.removeEventListener("ping", idA);
  // A fresh handle was never added, so removing it changes nothing.
  dispatcher.removeEventListener("ping", EventDispatcher::makeListener([](Event&) {}));
  dispatcher.removeEventListener("never", b);
  dispatcher.removeEventListener("never", idA);
  // Removing from an unknown type does not create an entry for it.
  EXPECT_FALSE(dispatcher.hasEventListener("never"));
  recorder.calls.clear();
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"c"}));
}

TEST(EventDispatcher, AnIdRemovesOnlyItsOwnListener) {
  EventDispatcher first;
  EventDispatcher second;
  Recorder recorder;
  const auto id = first.addEventListener("ping", recorder.listener("first"));
  second.addEventListener("ping", recorder.listener("second"));
  // An id from first matches nothing in second, so second's listener stays.
  second.removeEventListener("ping", id);
  second.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"second"}));
}

TEST(EventDispatcher, HasEventListenerCountsATypeEvenAfterItsListWasEmptied) {
  EventDispatcher dispatcher;
  EXPECT_FALSE(dispatcher.hasEventListener("dispose"));
  const auto id = dispatcher.addEventListener("dispose", [](Event&) {});
  EXPECT_TRUE(dispatcher.hasEventListener("dispose"));
  dispatcher.removeEventListener("dispose", id);
  // Once a type has been registered, hasEventListener stays true after its last listener is
  // removed.
  EXPECT_TRUE(dispatcher.hasEventListener("dispose"));
}

TEST(EventDispatcher, RemoveAllEmptiesEveryTypeEvenDuringADispatch) {
  EventDispatcher dispatcher;
  Recorder recorder;
  dispatcher.addEventListener("ping", [&](Event&) {
    recorder.calls.push_back("clearer");
    dispatcher.removeAllEventListeners();
  });
  dispatcher.addEventListener("ping", recorder.listener("second"));
  dispatcher.addEventListener("pong", recorder.listener("pong"));

  // The dispatch under way still reaches the listener it started with.
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"clearer", "second"}));
  // After removeAllEventListeners both types report false, unlike removal by id, which left the
  // type counted.
  EXPECT_FALSE(dispatcher.hasEventListener("ping"));
  EXPECT_FALSE(dispatcher.hasEventListener("pong"));
  dispatcher.dispatchEvent(Event("ping"));
  dispatcher.dispatchEvent(Event("pong"));
  EXPECT_EQ(recorder.calls.size(), 2u);

  // The dispatcher takes new listeners afterwards.
  dispatcher.addEventListener("ping", recorder.listener("new"));
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls.back(), "new");
}

TEST(EventDispatcher, RejectsEmptyListeners) {
  EventDispatcher dispatcher;
  // An empty std::function and an empty handle both throw invalid_argument, and the failed add
  // leaves no entry for the type.
  EXPECT_THROW(dispatcher.addEventListener("ping", EventDispatcher::Listener()), std::invalid_argument);
  EXPECT_THROW(dispatcher.addEventListener("ping", Handle()), std::invalid_argument);
  EXPECT_FALSE(dispatcher.hasEventListener("ping"));
}

TEST(EventDispatcher, TargetIsTheDispatcherDuringDispatchAndNullAfter) {
  EventDispatcher dispatcher;
  Recorder recorder;
  dispatcher.addEventListener("ping", recorder.listener("a"));
  dispatcher.addEventListener("ping", recorder.listener("b"));

  Event event("ping");
  dispatcher.dispatchEvent(event);
  // Each listener sees the dispatcher as target, and the dispatch sets target back to null when it
  // ends.
  EXPECT_EQ(recorder.targets, (std::vector<const EventDispatcher*>{&dispatcher, &dispatcher}));
  EXPECT_EQ(event.target, nullptr);

  // A type without a list calls nothing and leaves the target alone.
  Event unheard("unheard");
  dispatcher.dispatchEvent(unheard);
  EXPECT_EQ(unheard.target, nullptr);
  EventDispatcher other;
  unheard.target = &other;
  dispatcher.dispatchEvent(unheard);
  EXPECT_EQ(unheard.target, &other);
}

TEST(EventDispatcher, ChangesDuringADispatchTakeEffectFromTheNextOne) {
  EventDispatcher dispatcher;
  Recorder recorder;
  EventDispatcher::ListenerId selfId = 0;
  // selfId is assigned after addEventListener returns; the lambda captures it by reference, so it
  // reads the real id when it runs.
  selfId = dispatcher.addEventListener("ping", [&](Event&) {
    recorder.calls.push_back("self-removing");
    dispatcher.removeEventListener("ping", selfId);
  });
  const Handle late = EventDispatcher::makeListener(recorder.listener("late"));
  dispatcher.addEventListener("ping", [&](Event&) {
    recorder.calls.push_back("adding");
    dispatcher.addEventListener("ping", late);
  });

  // The first dispatch works on the list as it stood when it began: the self-removed listener
  // still ran, and late, added during it, waits for the next dispatch.
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"self-removing", "adding"}));

  recorder.calls.clear();
  dispatcher.dispatchEvent(Event("ping"));
  // Second dispatch: self-removing is gone, and adding re-adds the same late handle, which is
  // already registered, so late appears once.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"adding", "late"}));
}

TEST(EventDispatcher, AListenerRemovedByAnEarlierOneIsStillCalledAndStillAlive) {
  EventDispatcher dispatcher;
  auto owned = std::make_shared<std::string>("still here");
  std::string seen;
  EventDispatcher::ListenerId victim = 0;
  dispatcher.addEventListener("ping", [&](Event&) { dispatcher.removeEventListener("ping", victim); });
  // The only owner of `owned` is this listener's closure; ASan catches a call into a destroyed closure.
  victim = dispatcher.addEventListener("ping", [&seen, owned = std::move(owned)](Event&) { seen = *owned; });

  // The first listener removes the second during this dispatch, yet the second still runs and
  // reads its captured string, so the dispatch keeps that closure alive until it returns.
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(seen, "still here");
  seen.clear();
  // Now removed, the listener no longer runs and seen stays empty.
  dispatcher.dispatchEvent(Event("ping"));
  EXPECT_EQ(seen, "");
}

TEST(EventDispatcher, AListenerMayDestroyTheDispatcher) {
  auto dispatcher = std::make_shared<EventDispatcher>();
  int calls = 0;
  dispatcher->addEventListener("dispose", [&](Event&) {
    ++calls;
    // Resetting the only shared_ptr destroys the dispatcher mid-dispatch; the dispatch is called
    // through raw, and the test expects the second listener still to run and the event's target to
    // end null.
    dispatcher.reset();
  });
  dispatcher->addEventListener("dispose", [&calls](Event&) { ++calls; });

  Event event("dispose");
  EventDispatcher* raw = dispatcher.get();
  raw->dispatchEvent(event);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dispatcher, nullptr);
  EXPECT_EQ(event.target, nullptr);
}

TEST(EventDispatcher, ANestedDispatchOfTheSameRecordGivesItBackToTheOuterDispatch) {
  // A node's "added" record is shared: an "added" listener that adds another node dispatches the same record.
  EventDispatcher parent;
  EventDispatcher child;
  Recorder recorder;
  Event shared("added");

  child.addEventListener("added", recorder.listener("child"));
  parent.addEventListener("added", [&](Event& event) {
    recorder.calls.push_back("parent before");
    recorder.targets.push_back(event.target);
    child.dispatchEvent(event);
    recorder.calls.push_back("parent back");
    recorder.targets.push_back(event.target);
  });
  parent.addEventListener("added", recorder.listener("parent after"));

  parent.dispatchEvent(shared);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"parent before", "child", "parent back", "parent after"}));
  // Inside the nested dispatch the target is child; when it returns, the parent listener sees
  // parent again, and only the outermost dispatch sets it to null.
  EXPECT_EQ(recorder.targets, (std::vector<const EventDispatcher*>{&parent, &child, &parent, &parent}));
  EXPECT_EQ(shared.target, nullptr);
}

TEST(EventDispatcher, ReentrantDispatchOfTheSameTypeOnTheSameDispatcher) {
  EventDispatcher dispatcher;
  std::vector<std::string> calls;
  int depth = 0;
  dispatcher.addEventListener("tick", [&](Event& event) {
    calls.push_back("first@" + std::to_string(depth));
    if (depth == 0) {
      ++depth;
      dispatcher.dispatchEvent(event);
      --depth;
    }
    EXPECT_EQ(event.target, &dispatcher);
  });
  dispatcher.addEventListener("tick", [&](Event&) { calls.push_back("second@" + std::to_string(depth)); });

  Event event("tick");
  dispatcher.dispatchEvent(event);
  // The inner dispatch runs both listeners at depth 1 before the outer one reaches second at depth
  // 0, and the first listener still sees the dispatcher as target after the inner call.
  EXPECT_EQ(calls, (std::vector<std::string>{"first@0", "first@1", "second@1", "second@0"}));
  EXPECT_EQ(event.target, nullptr);
}

TEST(EventDispatcher, AThrowingListenerEndsTheDispatchAndLeavesTheTarget) {
  EventDispatcher dispatcher;
  Recorder recorder;
  dispatcher.addEventListener("ping", recorder.listener("a"));
  dispatcher.addEventListener("ping", [](Event&) { throw std::runtime_error("listener failed"); });
  dispatcher.addEventListener("ping", recorder.listener("never"));

  Event event("ping");
  EXPECT_THROW(dispatcher.dispatchEvent(event), std::runtime_error);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a"}));
  // The exception stops later listeners and propagates, and target is left pointing at the
  // dispatcher.
  EXPECT_EQ(event.target, &dispatcher);

  // Dispatched again, the record is not mistaken for one still being dispatched.
  EventDispatcher quiet;
  quiet.addEventListener("ping", [](Event&) {});
  quiet.dispatchEvent(event);
  EXPECT_EQ(event.target, nullptr);
}

TEST(EventDispatcher, ACopyStartsWithoutListeners) {
  EventDispatcher original;
  int calls = 0;
  original.addEventListener("ping", [&calls](Event&) { ++calls; });
  // Copy construction and copy assignment both give a dispatcher without the original's listeners.
  EventDispatcher copy(original);
  EXPECT_FALSE(copy.hasEventListener("ping"));
  copy = original;
  EXPECT_FALSE(copy.hasEventListener("ping"));
  copy.dispatchEvent(Event("ping"));
  EXPECT_EQ(calls, 0);
}

TEST(Event, IsBuiltFromAMapAndKeepsOnlyItsThreeFields) {
  auto dispatcher = std::make_shared<EventDispatcher>();
  // Only type, action and target are read from the map, so direction is ignored, and target takes
  // the raw pointer of the shared dispatcher.
  const platform::ValueMap map{{"type", "finished"}, {"action", 7}, {"direction", 1}, {"target", dispatcher}};
  const Event event(map);
  EXPECT_EQ(event.type, "finished");
  EXPECT_EQ(event.action, platform::Value(7));
  EXPECT_EQ(event.target, dispatcher.get());

  // Missing keys give an empty type, a null target and a null action.
  const Event empty{platform::ValueMap{}};
  EXPECT_EQ(empty.type, "");
  EXPECT_EQ(empty.target, nullptr);
  EXPECT_TRUE(empty.action.isNull());
}

TEST(Event, RejectsFieldsOfTheWrongKind) {
  // A non-string type or a target that is not a dispatcher throws invalid_argument.
  EXPECT_THROW(Event(platform::ValueMap{{"type", 3}}), std::invalid_argument);
  EXPECT_THROW(Event(platform::ValueMap{{"type", "x"}, {"target", "not a dispatcher"}}), std::invalid_argument);
}

}  // namespace
}  // namespace terravox::engine
