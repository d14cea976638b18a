// Actors on the asset pack's armourer: loading, copies, clip lookup and playback settings, chained clips, delays
// and wielding, with the mixer driven by Actor::update and time by the virtual loop.

#include "terravox/Actor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "platform/Console.h"
#include "terravox/BaseObject.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/objects/Bone.h"
#include "terravox/engine/objects/Group.h"
#include "terravox/engine/objects/Skeleton.h"

namespace terravox {
namespace {

using terravox_test::WorldTest;
using Pointer = Actor::Pointer;

// Every test loads this file; the clip and bone names used below are ones that its rig and clip
// list answer to.
constexpr const char* kArmourer = "assets/actors/armourer.glb";

// Exact component equality: any change to a bone's rotation, however small, counts as moved.
bool sameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  return a.x() == b.x() && a.y() == b.y() && a.z() == b.z() && a.w() == b.w();
}

class ActorTest : public WorldTest {
 protected:
  // Waits on the creation future and takes its value; with default options the actor plays idle,
  // as the first test checks.
  Pointer armourer(Actor::CreateOptions options = {}) { return valueOf(Actor::createActor(kArmourer, options)); }

  // The tests compare actions fetched at different times, so they rely on the mixer answering the
  // same action for a clip each time.
  static std::shared_ptr<engine::AnimationAction> action(const Pointer& actor, const std::string& clip) {
    const auto found = Actor::getAnimationByName(*actor, clip);
    EXPECT_TRUE(found) << clip;
    return Actor::getActorMixer(*actor)->clipAction(found);
  }
  // The mixer still lists a clip held on its last pose as active, so this stays true after a
  // clamped play-once clip ends.
  static bool playing(const Pointer& actor, const std::string& clip) {
    return Actor::getActorMixer(*actor)->isActiveAction(*action(actor, clip));
  }
  // One pass of the action in mixer seconds.
  static double passSeconds(const std::shared_ptr<engine::AnimationAction>& action) {
    // For example, a 2 second clip at time scale 2 passes in 1 second; the duration tests read the
    // duration they set back through this.
    return action->getClip()->duration / action->timeScale;
  }
  static std::shared_ptr<engine::Bone> bone(const Pointer& actor, const std::string& name) {
    // Reaches the skeleton through the actor's first child and that child's first child, so this
    // depends on the file's node layout; callers assert the result before using it.
    return actor->children().front()->children().front()->skeleton->getBoneByName(name);
  }
  static engine::Vector3 worldPosition(engine::Object3D& node) {
    // Refreshing the ancestors first brings in the bone chain's latest pose; children are left
    // untouched.
    node.updateWorldMatrix(true, false);
    engine::Vector3 p;
    p.setFromMatrixPosition(node.matrixWorld);
    return p;
  }
};

TEST_F(ActorTest, ALoadedActorPlaysIdleIsListedAndKeepsItsClips) {
  const Pointer plain = armourer();
  const Pointer raised = armourer({.z = 38});

  // The list holds every actor made in the test, in creation order.
  EXPECT_EQ(Actor::actorlist(), (std::vector<Pointer>{plain, raised}));
  EXPECT_EQ(plain->parent(), nullptr) << "the caller adds the actor to the scene";
  EXPECT_TRUE(playing(plain, "idle"));
  EXPECT_EQ(Actor::getActorMixer(*plain)->activeActionCount(), 1u);
  // The z option raises the actor's first child by exactly that many units in y.
  EXPECT_DOUBLE_EQ(raised->children().front()->position.y, plain->children().front()->position.y + 38);
  ASSERT_TRUE(Actor::getAnimations(*plain));
  EXPECT_TRUE(Actor::getAnimationByName(*plain, "clap"));
  EXPECT_FALSE(Actor::getAnimationByName(*plain, "nosuchclip"));

  // A start clip the file lacks plays nothing, and the actor still comes.
  const Pointer quiet = armourer({.action = "nosuchclip"});
  EXPECT_EQ(Actor::getActorMixer(*quiet)->activeActionCount(), 0u);
  EXPECT_EQ(Actor::actorlist().size(), 3u);
}

TEST_F(ActorTest, AFileThatCannotBeLoadedFailsTheFuture) {
  platform::Console::Capture quiet;
  auto future = settled(Actor::createActor("assets/actors/nobody.glb"));
  EXPECT_TRUE(future.hasError());
  // A failed load adds nothing to the actor list.
  EXPECT_TRUE(Actor::actorlist().empty());
}

TEST_F(ActorTest, TheMixerAdvancesOnlyWhileTheActorNodeItselfIsVisible) {
  const Pointer actor = armourer();
  const auto idle = action(actor, "idle");
  auto parent = std::make_shared<engine::Group>();
  // The parent exists only to be hidden later, which shows that visibility is read from the actor
  // node alone.
  parent->add(actor);

  // Each update advances active actions by the given seconds: 0.5, then nothing while hidden, then
  // 0.5 more, giving 1.0.
  Actor::update(0.5);
  EXPECT_DOUBLE_EQ(idle->time, 0.5);
  actor->visible = false;
  Actor::update(0.5);
  EXPECT_DOUBLE_EQ(idle->time, 0.5) << "a hidden actor stands still";
  actor->visible = true;
  parent->visible = false;
  Actor::update(0.5);
  EXPECT_DOUBLE_EQ(idle->time, 1.0) << "only the actor's own flag counts";
}

TEST_F(ActorTest, ACopySharesTheClipListAndMovesItsOwnBones) {
  const Pointer source = armourer({.z = 38});
  // "origrotation" is the live rotation: a turn made after loading reaches the copy.
  source->rotation.setY(1.25);
  const Pointer copy = valueOf(Actor::copyActor(source, {.action = "wave"}));

  EXPECT_EQ(Actor::actorlist().back(), copy);
  // A copy made after the turn still reads 1.25, so the rotation is taken from the source at copy
  // time.
  EXPECT_DOUBLE_EQ(copy->rotation.y(), 1.25);
  EXPECT_DOUBLE_EQ(copy->children().front()->position.y, source->children().front()->position.y);
  EXPECT_FALSE(copy->extra.contains("origrotation"));
  // The clip list object itself is shared (equal pointers), while each actor has its own mixer:
  // clips added to one list reach all copies, but playback stays separate.
  EXPECT_EQ(Actor::getAnimations(*copy), Actor::getAnimations(*source));
  EXPECT_NE(Actor::getActorMixer(*copy), Actor::getActorMixer(*source));

  // A clip shared into the copy reaches the source and every other copy, and moves the other copy's bones.
  const Pointer sibling = valueOf(Actor::copyActor(source, {.action = "none"}));
  auto donor = std::make_shared<engine::Object3D>();
  auto borrowed = std::make_shared<ClipList>();
  auto lift = Actor::getAnimationByName(*source, "wave")->clone();
  lift->name = "borrowed";
  borrowed->clips.push_back(lift);
  borrowed->clips.push_back(Actor::getAnimationByName(*source, "idle"));
  // The donor's list holds one new name, "borrowed" (a clone of wave), and idle, which the
  // source's list already holds.
  donor->extra.set("animations", borrowed);
  // The count is taken before sharing: with one new name and one duplicate, the list must grow by
  // exactly one.
  const size_t before = Actor::getAnimations(*source)->clips.size();
  Actor::shareAnimations(*copy, *donor);
  EXPECT_EQ(Actor::getAnimationByName(*source, "borrowed"), lift);
  EXPECT_EQ(Actor::getAnimations(*source)->clips.size(), before + 1) << "a name already held is not added again";
  const auto siblingArm = bone(sibling, "Bip01_R_Arm");
  const engine::Quaternion siblingRest = siblingArm->quaternion;
  // Playing the borrowed clip on the sibling shows that a clip shared through one actor animates
  // another actor's own bones.
  settled(Actor::playAction(sibling, "borrowed"));

  // The copy's wave lifts its own right arm; the source's arm keeps its idle pose.
  const auto sourceArm = bone(source, "Bip01_R_Arm");
  const auto copyArm = bone(copy, "Bip01_R_Arm");
  // Distinct bone objects show that the copy has its own skeleton rather than the source's.
  ASSERT_NE(sourceArm, copyArm);
  const engine::Quaternion sourceRest = sourceArm->quaternion;
  const engine::Quaternion copyRest = copyArm->quaternion;
  // After 0.6 s the copy (started on wave) and the sibling (playing borrowed) have moved their
  // arms, while the source, still on idle, leaves that bone as it was.
  Actor::update(0.6);
  EXPECT_TRUE(sameRotation(sourceArm->quaternion, sourceRest));
  EXPECT_FALSE(sameRotation(copyArm->quaternion, copyRest));
  EXPECT_FALSE(sameRotation(siblingArm->quaternion, siblingRest));
}

TEST_F(ActorTest, ACopyWithoutItsStartClipSaysSoAndPlaysNothing) {
  const Pointer source = armourer();
  platform::Console::Capture lines;
  const Pointer copy = valueOf(Actor::copyActor(source, {.action = "foo"}));
  // The message is "anim action" followed directly by the clip name, with no space.
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"anim actionfoo not found"}));
  EXPECT_EQ(Actor::getActorMixer(*copy)->activeActionCount(), 0u);
  EXPECT_EQ(Actor::actorlist().back(), copy);
}

TEST_F(ActorTest, DurationsWithARandomSpread) {
  struct Case {
    const char* name;
    double random;
    double expected;
    // Starts the clip "idle" on a fresh copy and answers its action.
    std::function<std::shared_ptr<engine::AnimationAction>(ActorTest&, const Pointer&)> start;
  };
  // The pass lasts duration × (1 − spread/2 + r × spread): with duration 1.0 and spread 0.2 that
  // is 0.9 at r 0 and 0.9 + 0.999 × 0.2 = 1.0998 at r 0.999; with no duration and r 0.5, the
  // clip's 2 seconds stay 2.0.
  const std::vector<Case> cases = {
      {"getAction, r 0", 0.0, 0.9,
       [](ActorTest& t, const Pointer& a) {
         return t.valueOf(Actor::getAction(a, "idle", {.duration = 1.0, .randomduration = 0.2}));
       }},
      {"getAction, r 0.999", 0.999, 1.0998,
       [](ActorTest& t, const Pointer& a) {
         return t.valueOf(Actor::getAction(a, "idle", {.duration = 1.0, .randomduration = 0.2}));
       }},
      // Without a duration the spread applies to the clip's own 2 seconds.
      {"getAction, spread alone", 0.5, 2.0,
       [](ActorTest& t, const Pointer& a) {
         return t.valueOf(Actor::getAction(a, "idle", {.randomduration = 0.2}));
       }},
      {"playAction, r 0.999", 0.999, 1.0998,
       [](ActorTest& t, const Pointer& a) {
         t.settled(Actor::playAction(a, "idle", {.duration = 1.0, .randomduration = 0.2}));
         return action(a, "idle");
       }},
      {"copyActor, r 0", 0.0, 0.9,
       [](ActorTest& t, const Pointer& a) {
         const Pointer copy = t.valueOf(Actor::copyActor(a, {.duration = 1.0, .randomduration = 0.2}));
         return action(copy, "idle");
       }},
      {"copyActor, duration alone", 0.0, 1.0,
       [](ActorTest& t, const Pointer& a) {
         // With no spread, the pass lasts exactly the duration whatever the random draw.
         const Pointer copy = t.valueOf(Actor::copyActor(a, {.duration = 1.0}));
         return action(copy, "idle");
       }},
  };
  // The source plays nothing, so each copy starts with no active action for the case's call to
  // set.
  const Pointer source = armourer({.action = "none"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy per case keeps one case's time scale out of the next, since settings stay on an
    // action between plays.
    const Pointer actor = valueOf(Actor::copyActor(source, {.action = "none"}));
    // Scripts the next random draw, so the spread factor is known exactly.
    world.scriptRandoms({c.random});
    EXPECT_NEAR(passSeconds(c.start(*this, actor)), c.expected, 1e-12);
  }
}

TEST_F(ActorTest, ADelayedPlayKeepsEveryOptionAndDiesWithTheActorsTimers) {
  const Pointer actor = armourer({.action = "none"});
  const Pointer other = armourer({.action = "none"});
  settled(Actor::playAction(actor, "wave",
                            {.backwards = true, .delay = 1.2345, .loopmode = engine::LoopOnce, .stopallactions = true}));
  settled(Actor::playAction(other, "wave", {.delay = 1.0}));
  // Clearing the other actor's timers drops its pending delayed play, so its wave never starts.
  BaseObject::clearTimers(*other);

  // The delay of 1.2345 s has not passed after 1234 ms of virtual time, and one more millisecond
  // starts the clip.
  world.advance(1234);
  EXPECT_FALSE(playing(actor, "wave"));
  world.advance(1);
  EXPECT_TRUE(playing(actor, "wave"));
  // The delayed start still carries the backwards and LoopOnce options that were given at the
  // call.
  EXPECT_TRUE(action(actor, "wave")->backwards);
  EXPECT_EQ(action(actor, "wave")->loop, engine::LoopOnce);
  EXPECT_FALSE(playing(other, "wave"));
}

TEST_F(ActorTest, PlayActionThenChainsAndItsListenerOutlivesTheChain) {
  const Pointer actor = armourer();
  // Hand plays once and clamps; when it finishes, a listener starts idle2.
  settled(Actor::playActionThen(actor, "hand", "idle2"));
  const auto hand = action(actor, "hand");
  const auto idle2 = action(actor, "idle2");
  EXPECT_FALSE(playing(actor, "idle")) << "the first clip stops the others";
  EXPECT_TRUE(hand->clampWhenFinished);
  EXPECT_EQ(hand->loop, engine::LoopOnce);

  // After 1.0 s hand (1.2 s long) is still running, so idle2 has not started; the next 0.3 s
  // crosses its end.
  Actor::update(1.0);
  EXPECT_FALSE(playing(actor, "idle2"));
  Actor::update(0.3);  // hand (1.2 s) ends
  EXPECT_TRUE(playing(actor, "idle2"));
  EXPECT_TRUE(playing(actor, "hand")) << "held on its last pose";
  Actor::update(1.0);
  // idle2 has run through at least the whole 1.0 s update, so its time is past 0.9.
  EXPECT_GT(idle2->time, 0.9);

  // A later play-once clip ends and the old listener starts idle2 again from its first frame.
  settled(Actor::playAction(actor, "clap", {.loopmode = engine::LoopOnce}));
  // clap is 0.5 s long, so 0.6 s ends it; the listener left from the chain hears that finish and
  // restarts idle2 from zero, so its time is under 0.1.
  Actor::update(0.6);
  EXPECT_LT(idle2->time, 0.1);

  // A first clip the actor lacks leaves the listener as it was.
  settled(Actor::playActionThen(actor, "nosuchclip", "wave"));
  settled(Actor::playAction(actor, "clap", {.loopmode = engine::LoopOnce}));
  Actor::update(0.6);
  // clap's finish again reaches the listener: idle2 playing and wave not shows that the failed
  // chain left the listener naming idle2.
  EXPECT_TRUE(playing(actor, "idle2"));
  EXPECT_FALSE(playing(actor, "wave"));
}

TEST_F(ActorTest, ActionSettingsStayBetweenPlays) {
  const Pointer actor = armourer();
  settled(Actor::playAction(actor, "clap", {.clampWhenFinished = true, .loopmode = engine::LoopOnce}));
  Actor::update(0.6);
  const auto clap = action(actor, "clap");
  // A clamped play-once clap stops at its end, 0.5 s, and sits paused there after a 0.6 s update.
  EXPECT_TRUE(clap->paused);
  EXPECT_DOUBLE_EQ(clap->time, 0.5);

  // Played again without a loop mode: once more, and held again.
  settled(Actor::playAction(actor, "clap"));
  EXPECT_FALSE(clap->paused);
  Actor::update(0.6);
  // Neither loop mode nor clamp was given this time, yet the clip is once-only and held again: the
  // settings stayed on the action.
  EXPECT_TRUE(clap->paused);
  EXPECT_TRUE(playing(actor, "clap"));

  // Stopping leaves no active action, including the clamped clap.
  settled(Actor::stopAnimations(actor));
  EXPECT_EQ(Actor::getActorMixer(*actor)->activeActionCount(), 0u);
}

TEST_F(ActorTest, AWieldedObjectFollowsTheHandAndUnwieldKeepsTheFingers) {
  const Pointer actor = armourer();
  const auto hand = bone(actor, "Bip01_R_Hand");
  const auto finger = bone(actor, "Bip01_R_Finger1");
  ASSERT_TRUE(hand && finger);
  auto torch = std::make_shared<engine::Object3D>();
  auto sword = std::make_shared<engine::Object3D>();
  sword->position.set(15, 0, 0);

  Actor::wield(actor, torch, "Bip01_R_Hand");
  // Wielding into a bone that already holds something detaches the first object.
  Actor::wield(actor, sword, "Bip01_R_Hand");
  EXPECT_EQ(torch->parent(), nullptr) << "a second wield drops the first";
  EXPECT_EQ(sword->parent(), hand.get());
  EXPECT_EQ(Actor::getWielding(*actor), sword);

  // The sword keeps its offset from the hand while the arm moves.
  settled(Actor::playAction(actor, "hand", {.stopallactions = true}));
  const engine::Vector3 before = worldPosition(*sword);
  Actor::update(0.6);
  const engine::Vector3 after = worldPosition(*sword);
  // The sword moving more than one unit shows that the hand's pose really changed.
  EXPECT_GT(after.distanceTo(before), 1.0);
  engine::Vector3 expected(15, 0, 0);
  // The hand's world matrix is current here, because worldPosition of the sword refreshed all its
  // ancestors, the hand among them.
  expected.applyMatrix4(hand->matrixWorld);
  // The offset (15, 0, 0) carried through the hand's world matrix lands on the sword, so the sword
  // moves as a plain child of the bone.
  EXPECT_LT(after.distanceTo(expected), 1e-9);

  // A bone the rig lacks changes nothing.
  Actor::wield(actor, torch, "Bip01_Tail");
  EXPECT_EQ(Actor::getWielding(*actor), sword);
  // Unwield on the missing bone likewise leaves the wielded object in place.
  Actor::unwield(actor, "Bip01_Tail");
  EXPECT_EQ(Actor::getWielding(*actor), sword);

  Actor::unwield(actor, "Bip01_R_Hand");
  EXPECT_EQ(sword->parent(), nullptr);
  EXPECT_EQ(Actor::getWielding(*actor), nullptr);
  // Unwielding removes only the wielded object; the finger bones stay on the hand.
  ASSERT_EQ(finger->parent(), hand.get()) << "the finger bones stay on the hand";
  settled(Actor::playAction(actor, "wave", {.stopallactions = true}));
  const engine::Vector3 fingerBefore = worldPosition(*finger);
  Actor::update(0.4);
  EXPECT_GT(worldPosition(*finger).distanceTo(fingerBefore), 1.0) << "and move with it";
}

TEST_F(ActorTest, ClearingTheWieldingForgetsTheObjectButLeavesItInTheHandUntilMoved) {
  const Pointer actor = armourer();
  const auto hand = bone(actor, "Bip01_R_Hand");
  ASSERT_TRUE(hand);
  auto sword = std::make_shared<engine::Object3D>();
  Actor::wield(actor, sword, "Bip01_R_Hand");
  // Clearing only forgets the record: the sword is still parented to the hand.
  Actor::clearWielding(*actor);
  EXPECT_EQ(Actor::getWielding(*actor), nullptr);
  EXPECT_EQ(sword->parent(), hand.get());
  // The next wield still empties the hand.
  auto torch = std::make_shared<engine::Object3D>();
  // This wield still detaches the sword even though the record was cleared, so emptying the hand
  // does not depend on the record.
  Actor::wield(actor, torch, "Bip01_R_Hand");
  EXPECT_EQ(sword->parent(), nullptr);
  EXPECT_EQ(Actor::getWielding(*actor), torch);
}

TEST_F(ActorTest, ADelayedUnwieldWaitsWholeSecondsOnTheActorsTimers) {
  const Pointer actor = armourer();
  auto bottle = std::make_shared<engine::Object3D>();
  Actor::wield(actor, bottle, "Bip01_R_Hand");
  // The delay is in whole seconds: 2 becomes 2000 ms on the virtual clock, so 1999 ms leaves the
  // bottle held and one more millisecond drops it.
  Actor::unwield(actor, "Bip01_R_Hand", 2);
  world.advance(1999);
  EXPECT_NE(bottle->parent(), nullptr);
  world.advance(1);
  EXPECT_EQ(bottle->parent(), nullptr);

  Actor::wield(actor, bottle, "Bip01_R_Hand");
  Actor::unwield(actor, "Bip01_R_Hand", 1);
  // The pending unwield runs on the actor's timers, so clearing them cancels it; 5000 ms later the
  // bottle is still held.
  BaseObject::clearTimers(*actor);
  world.advance(5000);
  EXPECT_NE(bottle->parent(), nullptr);
}

}  // namespace
}  // namespace terravox
