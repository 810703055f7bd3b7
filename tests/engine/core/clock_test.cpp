// Scheduled calls and timed sequences: on scaled time, cancelled with their owner.
#include <gtest/gtest.h>

#include "engine/reflect.h"
#include "engine/world.h"

namespace {

// Steps a world by hand in fixed frames and checks when named calls fire and when coroutine
// routines resume. Components here only count or record, so each test schedules work through the
// component, advances the frames and reads the counters back. Calls travel by name through the
// operations registered for a component type, while routines are coroutines handed to
// StartRoutine. Both hang on the world's clock, whose rate scales game time but not real time. A
// separate test checks seeded random numbers, and the last tests cover ties and waits of zero
// length.
struct Ticker : eng::Component {
  int ticks = 0;
  int pings = 0;
  void Tick() { ++ticks; }
  void Ping() { ++pings; }
};
// CallLater and CallEvery take an operation as a string, so the names given here are what the
// tests can schedule. Initialising a namespace-scope constant makes the registration run before
// the tests do.
const bool kTickerRegistered = eng::RegisterComponent<Ticker>("TestTicker", [](auto& c) {
  c.Op("Tick", &Ticker::Tick);
  c.Op("Ping", &Ticker::Ping);
});

// GoogleTest builds a new fixture for each test, so clock time, pending calls and the log don't
// carry over from one test to the next.
struct ClockTest : ::testing::Test {
  eng::World world;
  Ticker* ticker = nullptr;
  void SetUp() override {
    world.log.SetCapture(true);
    ticker = world.CreateObject("ticker")->Attach<Ticker>();
  }
  // dt is real time per frame; the clock's rate is applied on top of it. With the default step, n
  // frames at rate 1 bring the clock to about n * 0.1 s.
  void Run(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }
};

TEST_F(ClockTest, CallLaterCallsTheNamedOperationOnceAfterItsDelay) {
  // 0.45 lies between frame ends 0.4 and 0.5, so rounding in the summed frame times can't move the
  // call to another frame.
  ticker->CallLater("Tick", 0.45f);
  Run(4);
  EXPECT_EQ(ticker->ticks, 0);
  EXPECT_TRUE(ticker->IsCallPending("Tick"));
  Run(1);
  EXPECT_EQ(ticker->ticks, 1);
  Run(10);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_FALSE(ticker->IsCallPending("Tick"));
}

TEST_F(ClockTest, CallEveryFiresFirstThenEveryInterval) {
  // The calls fall due at 0.2, then 0.2 + 0.5 = 0.7, then 1.2. Each is right at a frame's end, and
  // that frame must already run it.
  ticker->CallEvery("Tick", 0.2f, 0.5f);
  Run(2);  // t = 0.2
  EXPECT_EQ(ticker->ticks, 1);
  Run(5);  // t = 0.7
  EXPECT_EQ(ticker->ticks, 2);
  Run(5);  // t = 1.2
  EXPECT_EQ(ticker->ticks, 3);
  ticker->CancelCalls("Tick");
  Run(20);
  EXPECT_EQ(ticker->ticks, 3);
}

// Cancelling by name and cancelling everything, seen through both the calls
// and the pending-call query.
struct CancelCase {
  const char* name;
  const char* cancel;  // null: cancel every call of the component
  bool tick_pending, ping_pending;
  int ticks, pings;
};
// GoogleTest finds this by its name and argument types and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
class CancelTest : public ClockTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, CancelledCallsNeitherRunNorShowAsPending) {
  const CancelCase& c = GetParam();
  ticker->CallLater("Tick", 0.25f);
  ticker->CallEvery("Ping", 0.25f, 0.5f);
  // One frame reaches 0.1, short of the 0.25 at which both are first due, so the cancel below
  // meets calls that have not run yet.
  Run(1);
  ASSERT_TRUE(ticker->IsCallPending("Tick"));
  ASSERT_TRUE(ticker->IsCallPending("Ping"));
  if (c.cancel)
    ticker->CancelCalls(c.cancel);
  else
    ticker->CancelCalls();
  EXPECT_EQ(ticker->IsCallPending("Tick"), c.tick_pending);
  EXPECT_EQ(ticker->IsCallPending("Ping"), c.ping_pending);
  // Tick is due at 0.25; Ping at 0.25 and 0.75, with its next at 1.25, beyond the end of the run.
  Run(10);  // t = 1.1: Tick due once, Ping twice
  EXPECT_EQ(ticker->ticks, c.ticks);
  EXPECT_EQ(ticker->pings, c.pings);
  // Only Ping is asked about again: a Tick that was left alone has run by now and is no longer
  // pending, so tick_pending holds only before the run.
  EXPECT_EQ(ticker->IsCallPending("Ping"), c.ping_pending) << "a repeating call stays pending";
}
// "Neither" names no scheduled operation, so that case shows that a cancel without a match leaves
// both calls alone.
INSTANTIATE_TEST_SUITE_P(Cancels, CancelTest,
                         ::testing::Values(CancelCase{"Nothing", "Neither", true, true, 1, 2},
                                           CancelCase{"Tick", "Tick", false, true, 0, 2},
                                           CancelCase{"Ping", "Ping", true, false, 1, 0},
                                           CancelCase{"All", nullptr, false, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClockTest, CancellingAllCallsLeavesOtherComponentsCalls) {
  auto* other = world.CreateObject("other")->Attach<Ticker>();
  ticker->CallLater("Tick", 0.1f);
  other->CallLater("Tick", 0.1f);
  ticker->CancelCalls();
  EXPECT_TRUE(other->IsCallPending("Tick"));
  Run(2);
  EXPECT_EQ(ticker->ticks, 0);
  EXPECT_EQ(other->ticks, 1);
}

TEST_F(ClockTest, RateZeroHoldsScheduledCallsAndRoutines) {
  ticker->CallLater("Tick", 0.1f);
  bool resumed = false;
  // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
  // the coroutine's frame, whereas captures would stay in the lambda object and be lost if it went
  // away before the routine resumed.
  auto routine = [](bool* flag) -> eng::Routine {
    co_await eng::WaitSeconds{0.1f};
    *flag = true;
  };
  ticker->StartRoutine(routine(&resumed));
  world.clock.rate = 0;
  // Fifty frames are 5 s of real time, far past the 0.1 s delay, yet scaled time stands still. One
  // frame at rate 1 is then enough for both.
  Run(50);
  EXPECT_EQ(ticker->ticks, 0);
  EXPECT_FALSE(resumed);
  world.clock.rate = 1;
  Run(1);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_TRUE(resumed);
}

TEST_F(ClockTest, RealTimeWaitsIgnoreTheRate) {
  bool resumed = false;
  auto routine = [](bool* flag) -> eng::Routine {
    co_await eng::WaitRealSeconds{0.25f};
    *flag = true;
  };
  world.clock.rate = 0;
  ticker->StartRoutine(routine(&resumed));
  // Two frames give 0.2 s of real time, short of 0.25; the third reaches 0.3.
  Run(2);
  EXPECT_FALSE(resumed);
  Run(1);
  EXPECT_TRUE(resumed);
}

TEST_F(ClockTest, ARoutineRunsAtOnceToItsFirstWaitAndThenFrameByFrame) {
  std::vector<uint64_t> frames;
  auto routine = [](eng::World* w, std::vector<uint64_t>* out) -> eng::Routine {
    out->push_back(w->clock.frames);
    co_await eng::NextFrame{};
    out->push_back(w->clock.frames);
    co_await eng::NextFrame{2};
    out->push_back(w->clock.frames);
  };
  ticker->StartRoutine(routine(&world, &frames));
  // Checked before any frame has run: StartRoutine itself must run the body up to its first
  // co_await.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0}));
  // NextFrame{} resumes in frame 1 and NextFrame{2} two frames later, in frame 3.
  Run(4);
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 3}));
  EXPECT_EQ(world.RoutineCount(), 0u) << "a finished routine is dropped";
}

TEST_F(ClockTest, DestroyingTheOwnerEndsItsCallsAndRoutines) {
  int resumed = 0;
  auto routine = [](int* n) -> eng::Routine {
    while (true) {
      co_await eng::WaitSeconds{0.1f};
      ++*n;
    }
  };
  ticker->CallEvery("Ping", 0.1f, 0.1f);
  ticker->StartRoutine(routine(&resumed));
  Run(3);
  EXPECT_GT(resumed, 0);
  world.Destroy(ticker->sceneObject());  // between frames: takes effect at the end of the next one
  // The owner goes only at the end of this frame, so the routine may still resume in it. The count
  // is therefore taken afterwards, and ticker must not be used from here on.
  Run(1);
  int before = resumed;
  Run(5);
  EXPECT_EQ(resumed, before);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(ClockTest, SwitchingTheObjectOffEndsItsRoutinesButNotItsCalls) {
  int resumed = 0;
  auto routine = [](int* n) -> eng::Routine {
    while (true) {
      co_await eng::NextFrame{};
      ++*n;
    }
  };
  ticker->StartRoutine(routine(&resumed));
  ticker->CallEvery("Ping", 0.1f, 0.1f);
  Run(2);
  ticker->sceneObject()->SetActiveOwn(false);
  int before = resumed;
  int pings = ticker->pings;
  Run(3);
  EXPECT_EQ(resumed, before);
  // The interval equals the frame step, so three frames bring three more Pings.
  EXPECT_EQ(ticker->pings, pings + 3);
}

TEST_F(ClockTest, AnUnknownOperationIsLoggedNotCalled) {
  ticker->CallLater("NoSuchThing", 0);
  Run(1);
  // The message carries the registered type name, not the object's name "ticker".
  EXPECT_TRUE(world.log.Contains("CallLater: TestTicker has no operation NoSuchThing"));
}

TEST_F(ClockTest, FrameTimeIsScaledAndCounted) {
  world.clock.rate = 0.5f;
  Run(4, 0.2f);
  EXPECT_FLOAT_EQ(world.clock.frameTime, 0.1f);
  EXPECT_FLOAT_EQ(world.clock.realFrameTime, 0.2f);
  EXPECT_NEAR(world.clock.time, 0.4, 1e-6);
  EXPECT_NEAR(world.clock.realTime, 0.8, 1e-6);
  EXPECT_EQ(world.clock.frames, 4u);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  eng::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Between(3, 7);
    EXPECT_EQ(x, b.Between(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    // The whole-number range leaves out its upper end, while the float check allows it.
    float f = a.Between(-1.0f, 2.0f);
    EXPECT_EQ(f, b.Between(-1.0f, 2.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 2.0f);
    // This takes an extra number from a, so b draws one below to stay in step. The |= matters: a
    // short-circuiting || would stop drawing from a after the first difference while b went on.
    differs |= c.Between(0, 1000000) != a.Between(0, 1000000);
    b.Between(0, 1000000);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Between(5, 5), 5) << "an empty range gives its start";
}

// ---------------------------------------------------------------------------
// Ties and the shortest waits

struct Journal : eng::Component {
  // Belongs to the test and must be set before a scheduled call runs, since A and B use it
  // unchecked. Sharing one list between components records a single overall order.
  std::vector<std::string>* entries = nullptr;
  void A() { entries->push_back(sceneObject()->name + ".A"); }
  void B() { entries->push_back(sceneObject()->name + ".B"); }
};
const bool kJournalRegistered = eng::RegisterComponent<Journal>("TestJournal", [](auto& c) {
  c.Op("A", &Journal::A);
  c.Op("B", &Journal::B);
});

TEST_F(ClockTest, CallsDueAtTheSameMomentRunInTheOrderTheyWereScheduled) {
  std::vector<std::string> entries;
  auto* first = world.CreateObject("first")->Attach<Journal>();
  auto* second = world.CreateObject("second")->Attach<Journal>();
  first->entries = second->entries = &entries;
  // Scheduled in an order that is neither the objects' nor the operations'.
  second->CallLater("B", 0.3f);
  first->CallLater("A", 0.3f);
  second->CallLater("A", 0.3f);
  first->CallLater("B", 0.3f);
  first->CallLater("A", 0.1f);  // earlier: first of all, though scheduled late
  Run(5);
  EXPECT_EQ(entries, (std::vector<std::string>{"first.A", "second.B", "first.A", "second.A", "first.B"}));
}

// A routine started in the middle of a frame (from OnFrame) that waits the
// least it can, a frame or no time at all, goes on in the next frame, never
// later in the frame it began; so does its next such wait.
enum class Shortest { NextFrame, NoSeconds, NoRealSeconds };

struct StartsInFrame : eng::Component {
  Shortest wait = Shortest::NextFrame;
  std::vector<uint64_t> seen;
  bool started = false;
  void OnFrame() override {
    if (started) return;
    // Set before the routine starts, so later frames don't start a second one.
    started = true;
    StartRoutine(Waits());
  }
  eng::Routine Waits() {
    // Three waits with a record before each, plus the one after the loop, make four entries.
    for (int i = 0; i < 3; ++i) {
      seen.push_back(world().clock.frames);
      switch (wait) {
        case Shortest::NextFrame:
          co_await eng::NextFrame{};
          break;
        case Shortest::NoSeconds:
          co_await eng::WaitSeconds{0};
          break;
        case Shortest::NoRealSeconds:
          co_await eng::WaitRealSeconds{0};
          break;
      }
    }
    seen.push_back(world().clock.frames);
  }
};

class ShortestWait : public ClockTest, public ::testing::WithParamInterface<Shortest> {};

TEST_P(ShortestWait, EndsInTheNextFrame) {
  auto* c = world.CreateObject("starter")->Attach<StartsInFrame>();
  // Must come before the first frame, because the routine reads it as soon as OnFrame starts it.
  c->wait = GetParam();
  Run(1);
  ASSERT_EQ(c->seen.size(), 1u) << "the routine went past its first wait in the frame it began";
  const uint64_t began = c->seen[0];
  Run(5);
  EXPECT_EQ(c->seen, (std::vector<uint64_t>{began, began + 1, began + 2, began + 3}));
}

// The names stand in the enum's order, as the value is used as the index. A new Shortest value
// needs its name at the same place here, or the lookup reads the wrong entry or past the end.
std::string ShortestName(const ::testing::TestParamInfo<Shortest>& info) {
  const char* names[] = {"NextFrame", "NoSeconds", "NoRealSeconds"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Waits, ShortestWait,
                         ::testing::Values(Shortest::NextFrame, Shortest::NoSeconds, Shortest::NoRealSeconds),
                         ShortestName);

}  // namespace
