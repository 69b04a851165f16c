/*
 * Checks the world's frame loop from the outside: the order of behaviour callbacks, sleeping and
 * waking, activation, delayed destruction, coroutine sequences, lookups and the transform
 * hierarchy. Small behaviours write to a shared log or to a list of marks, and the tests run
 * frames of 1/60 s and compare what was written. The fixture resets the static clock and the log
 * before each test, so expected frame counts start from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

using eng::Behaviour;
using eng::GameObject;
using eng::Sequence;
using eng::Time;
using eng::WaitFrame;
using eng::WaitSeconds;
using eng::World;

// Global so that behaviours can write without a link to the test. Many tests clear it midway to
// look only at what follows.
std::vector<std::string> g_log;

class Recorder : public Behaviour {
 public:
  // Still empty while Add runs Awake and the first OnEnable, so those entries begin with a dot.
  std::string id;
  void Awake() override { g_log.push_back(id + ".Awake"); }
  void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
  void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
  void Start() override { g_log.push_back(id + ".Start"); }
  void Update() override { g_log.push_back(id + ".Update"); }
  void LateUpdate() override { g_log.push_back(id + ".LateUpdate"); }
  void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

class Timer : public Behaviour {
 public:
  std::vector<double> marks;
  // Waits before it marks, so the first mark comes one full wait after the start, and the sequence
  // ends after `times` marks.
  Sequence Blink(float wait, int times) {
    for (int i = 0; i < times; ++i) {
      co_await WaitSeconds(wait);
      marks.push_back(Time::time());
    }
  }
  // Marks before it waits, so there is already one mark when StartSequence returns. It has no end
  // of its own.
  Sequence EveryFrame() {
    for (;;) {
      marks.push_back(static_cast<double>(Time::frameCount()));
      co_await WaitFrame();
    }
  }
};

class CoreWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    g_log.clear();
  }
  Recorder* Make(const std::string& id, GameObject* parent = nullptr) {
    GameObject* o = world.CreateObject(id, parent);
    auto* r = o->Add<Recorder>();
    r->id = id;
    return r;
  }
  World world;
};

TEST_F(CoreWorld, CallbacksRunInTheConventionalOrder) {
  Make("a");
  Make("b");
  world.Frame();
  world.Frame();
  // Awake runs when the behaviour is added (before the id is set), so only later calls are named.
  std::vector<std::string> expected = {"a.Start",      "b.Start",      "a.Update", "b.Update",
                                       "a.LateUpdate", "b.LateUpdate", "a.Update", "b.Update",
                                       "a.LateUpdate", "b.LateUpdate"};
  // Drops the entries logged under the empty id, which would otherwise precede the expected list.
  std::vector<std::string> named;
  for (auto& e : g_log)
    if (e[0] != '.') named.push_back(e);
  EXPECT_EQ(named, expected);
}

// Updates only when awake; on its first Update, it may wake another.
class Sleeper : public Behaviour {
 public:
  std::string id;
  // Borrowed, and cleared after use so that the wake happens on one Update only.
  Sleeper* wakes = nullptr;
  void Update() override {
    g_log.push_back(id + ".Update");
    if (wakes) wakes->WakeUpdates();
    wakes = nullptr;
  }
};

// Has a LateUpdate and no Update.
class LateOnly : public Behaviour {
 public:
  void LateUpdate() override { g_log.push_back("late.LateUpdate"); }
};

// Its calls are private: the world must still find them.
class Hidden : public Behaviour {
  void Update() override { g_log.push_back("hidden.Update"); }
  void LateUpdate() override { g_log.push_back("hidden.LateUpdate"); }
};

TEST_F(CoreWorld, OnlyTheCallsABehaviourHasAreMadeAndPrivateOnesToo) {
  world.CreateObject("late")->Add<LateOnly>();
  world.CreateObject("hidden")->Add<Hidden>();
  world.Frame();
  // "late" was created first, yet hidden.Update leads: the Update pass is finished for all objects
  // before the LateUpdate pass begins, and within a pass creation order holds.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"hidden.Update", "late.LateUpdate", "hidden.LateUpdate"}));
}

TEST_F(CoreWorld, SleepingBehavioursWakeInTheirPlace) {
  auto make = [&](const std::string& id) {
    auto* s = world.CreateObject(id)->Add<Sleeper>();
    s->id = id;
    return s;
  };
  Sleeper* a = make("a");
  Sleeper* b = make("b");
  // Placed between b and c with no Update of its own, so the places in the Update pass are tested
  // with a gap in creation order.
  world.CreateObject("late")->Add<LateOnly>();
  Sleeper* c = make("c");
  Sleeper* d = make("d");
  world.Frame();
  a->SleepUpdates();
  c->SleepUpdates();
  world.Frame();  // the sleepers leave the pass
  g_log.clear();
  world.Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"b.Update", "d.Update", "late.LateUpdate"}));

  // b wakes c, whose place is still to come this frame; d wakes a, whose place has passed.
  b->wakes = c;
  d->wakes = a;
  g_log.clear();
  world.Frame();
  // a is missing here and appears in the next frame: waking a behaviour whose place has passed
  // does not run it late, out of order.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"b.Update", "c.Update", "d.Update", "late.LateUpdate"}));
  g_log.clear();
  world.Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "d.Update",
                                             "late.LateUpdate"}));
  // Asleep and woken within one frame, before its place: it keeps its place and its Update.
  c->SleepUpdates();
  c->WakeUpdates();
  g_log.clear();
  world.Frame();
  // Four Updates and one LateUpdate: c has neither lost its call nor gained a second one by being
  // listed twice.
  EXPECT_EQ(g_log.size(), 5u);
}

TEST_F(CoreWorld, InactiveObjectNeverStartsUntilActivated) {
  Recorder* r = Make("hidden");
  r->gameObject().SetActive(false);
  // Removes what creation and deactivation logged, so anything left would have come from the
  // frame.
  g_log.clear();
  world.Frame();
  EXPECT_TRUE(g_log.empty()) << g_log.front();
  r->gameObject().SetActive(true);
  world.Frame();
  // Start was held back rather than lost: it runs in the first frame after activation, after
  // OnEnable and before Update.
  EXPECT_EQ(g_log, (std::vector<std::string>{"hidden.OnEnable", "hidden.Start", "hidden.Update",
                                             "hidden.LateUpdate"}));
}

TEST_F(CoreWorld, DisabledBehaviourGetsNoUpdate) {
  Recorder* r = Make("x");
  world.Frame();
  g_log.clear();
  r->setEnabled(false);
  world.Frame();
  // One entry in total: the LateUpdate stops along with the Update.
  EXPECT_EQ(g_log, (std::vector<std::string>{"x.OnDisable"}));
}

TEST_F(CoreWorld, DestroyTakesEffectAtEndOfFrameAndChildrenGoToo) {
  Recorder* parent = Make("parent");
  Recorder* child = Make("child", &parent->gameObject());
  // These refs turn false once their target is gone. The raw pointers dangle from then on, so the
  // checks after the second frame go through the refs.
  auto parentRef = eng::MakeRef(&parent->gameObject());
  auto childRef = eng::MakeRef(child);
  world.Frame();
  world.Destroy(&parent->gameObject());
  EXPECT_TRUE(parentRef) << "still there for the rest of the frame";
  // Cleared after the Destroy call, so the OnDestroy found below must have come from the frame.
  g_log.clear();
  world.Frame();
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "child.OnDestroy"), g_log.end());
  EXPECT_TRUE(world.objects().empty());
}

TEST_F(CoreWorld, DelayedDestroyKeepsTheEarliestRequest) {
  GameObject* o = world.CreateObject("popup");
  auto ref = eng::MakeRef(o);
  world.Destroy(o, 1.0f);
  world.Destroy(o, 0.5f);
  // Neither the longer request before nor the one after may postpone the 0.5 s one. If the first
  // or the last won, the count would be 60 or 120, both under the cap of 200, so the loop would
  // still end with a telling number.
  world.Destroy(o, 2.0f);
  int frames = 0;
  while (ref && frames < 200) {
    world.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 30) << "0.5 s at 60 frames per second";
}

TEST_F(CoreWorld, SequenceRunsAtOnceThenWaitsScaledTime) {
  GameObject* o = world.CreateObject("t");
  auto* t = o->Add<Timer>();
  // The body runs inside StartSequence up to its first co_await. Blink waits before marking, so
  // nothing is recorded yet.
  t->StartSequence("Blink", t->Blink(0.5f, 2));
  EXPECT_TRUE(t->marks.empty());
  // 29 frames are about 0.483 s, just short of the wait; the 30th reaches 0.5 s.
  for (int i = 0; i < 29; ++i)
    world.Frame();
  EXPECT_TRUE(t->marks.empty());
  world.Frame();
  ASSERT_EQ(t->marks.size(), 1u);
  EXPECT_NEAR(t->marks[0], 0.5, 1e-4);
  Time::setTimeScale(0);
  for (int i = 0; i < 100; ++i)
    world.Frame();
  EXPECT_EQ(t->marks.size(), 1u) << "held while the time scale is 0";
  Time::setTimeScale(1);
  // The wait resumes where it was held, so another 0.5 s brings the second mark, which is also
  // Blink's last.
  for (int i = 0; i < 30; ++i)
    world.Frame();
  EXPECT_EQ(t->marks.size(), 2u);
  EXPECT_FALSE(t->IsSequenceRunning("Blink"));
}

TEST_F(CoreWorld, FrameWaitsAdvanceAtTimeScaleZero) {
  auto* t = world.CreateObject("t")->Add<Timer>();
  Time::setTimeScale(0);
  t->StartSequence("EveryFrame", t->EveryFrame());
  world.Frame();
  world.Frame();
  // The 0 was marked inside StartSequence, before any frame had run; the other two show that
  // WaitFrame counts frames, not scaled time.
  EXPECT_EQ(t->marks, (std::vector<double>{0, 1, 2}));
}

TEST_F(CoreWorld, StopByNameStopsEveryInstanceOfThatName) {
  auto* t = world.CreateObject("t")->Add<Timer>();
  t->StartSequence("Blink", t->Blink(0.1f, 5));
  t->StartSequence("Blink", t->Blink(0.1f, 5));
  t->StartSequence("Other", t->Blink(0.1f, 5));
  t->StopSequence("Blink");
  EXPECT_FALSE(t->IsSequenceRunning("Blink"));
  EXPECT_TRUE(t->IsSequenceRunning("Other"));
  // Seven frames are about 0.117 s: one wait of 0.1 s is over and the second is not. Had the
  // stopped pair gone on, there would be three marks.
  for (int i = 0; i < 7; ++i)
    world.Frame();
  EXPECT_EQ(t->marks.size(), 1u) << "only the sequence not stopped ticked";
}

TEST_F(CoreWorld, DeactivatingTheObjectEndsSequencesButDisablingTheBehaviourDoesNot) {
  auto* t = world.CreateObject("t")->Add<Timer>();
  t->StartSequence("Blink", t->Blink(0.1f, 100));
  t->setEnabled(false);
  for (int i = 0; i < 7; ++i)
    world.Frame();
  EXPECT_EQ(t->marks.size(), 1u);
  t->gameObject().SetActive(false);
  // Checked with no frame in between, so deactivating must drop the sequences at once.
  EXPECT_EQ(t->runningSequenceCount(), 0);
}

TEST_F(CoreWorld, ABehaviourWhoseSequencesEndedCanStartMore) {
  Timer* t = world.CreateObject("t")->Add<Timer>();
  Timer* later = world.CreateObject("later")->Add<Timer>();
  // The wait is shorter than a frame, so the sequence is over early in the five frames and its
  // owner is left with none running.
  t->StartSequence("blink", t->Blink(0.01f, 1));
  for (int i = 0; i < 5; ++i)
    world.Frame();
  ASSERT_EQ(t->marks.size(), 1u);
  EXPECT_EQ(t->runningSequenceCount(), 0);
  t->StartSequence("blink", t->Blink(0.01f, 2));
  later->StartSequence("frames", later->EveryFrame());
  for (int i = 0; i < 5; ++i)
    world.Frame();
  // One mark from the first run plus two from the second: reusing the name of a finished sequence
  // starts a new one.
  EXPECT_EQ(t->marks.size(), 3u);
  EXPECT_EQ(later->marks.size(), 6u) << "at once, then once a frame";
}

TEST_F(CoreWorld, FindsSeeOnlyLiveObjectsAndTagsAreIndexed) {
  GameObject* a = world.CreateObject("Projectile1");
  a->setTag("Projectile");
  GameObject* b = world.CreateObject("Projectile2");
  b->setTag("Projectile");
  EXPECT_EQ(world.CountWithTag("Projectile"), 2);
  b->SetActive(false);
  EXPECT_EQ(world.CountWithTag("Projectile"), 1);
  EXPECT_EQ(world.FindByName("Projectile2"), nullptr);
  EXPECT_EQ(world.FindWithTag("Projectile"), a);
  a->setTag("Other");
  // The second object still carries the tag but is inactive, so it does not count either.
  EXPECT_EQ(world.CountWithTag("Projectile"), 0);
}

TEST_F(CoreWorld, ChildrenInheritPositionAndScale) {
  GameObject* parent = world.CreateObject("p");
  GameObject* child = world.CreateObject("c", parent);
  parent->setPosition({2, 1});
  parent->setLocalScale({-1, 1});
  child->setLocalPosition({0.5f, 0.25f});
  // The parent's scale of −1 mirrors the child's offset: 2 − 0.5 = 1.5 across, and 1 + 0.25 = 1.25
  // up.
  EXPECT_EQ(child->position(), (eng::Vec2{1.5f, 1.25f}));
  // With true the object keeps its place in the world, so its local values have to take over what
  // the parent supplied, including the −1 scale.
  child->SetParent(nullptr, true);
  EXPECT_EQ(child->position(), (eng::Vec2{1.5f, 1.25f}));
  EXPECT_EQ(child->localScale(), (eng::Vec2{-1, 1}));
}

}  // namespace
