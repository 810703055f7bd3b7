// Scheduled calls and timed sequences: on scaled time, cancelled with their owner.
#include "engine/reflect.h"
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {

struct Ticker : eng::Component {
  int ticks = 0;
  int pings = 0;
  void Tick() { ++ticks; }
  void Ping() { ++pings; }
};
// Invoke takes an operation's name, so the methods have to be registered under one. "TestTicker"
// is also the name that appears in the log message checked below.
const bool kTickerRegistered = eng::RegisterComponent<Ticker>("TestTicker", [](auto& c) {
  c.Op("Tick", &Ticker::Tick);
  c.Op("Ping", &Ticker::Ping);
});

struct TimeTest : ::testing::Test {
  eng::World world;
  Ticker* ticker = nullptr;
  void SetUp() override {
    world.log.SetCapture(true);
    ticker = world.CreateObject("ticker")->AddComponent<Ticker>();
  }
  // With the default step and a time scale of 1, n frames move the clock on by n tenths of a
  // second.
  void Run(int frames, float dt = 0.1f) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
  }
};

TEST_F(TimeTest, InvokeCallsTheNamedOperationOnceAfterItsDelay) {
  // Four frames reach 0.4 and the fifth 0.5. A delay that falls between two frames keeps rounding
  // out of the result.
  ticker->Invoke("Tick", 0.45f);
  Run(4);
  EXPECT_EQ(ticker->ticks, 0);
  EXPECT_TRUE(ticker->IsInvoking("Tick"));
  Run(1);
  EXPECT_EQ(ticker->ticks, 1);
  Run(10);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_FALSE(ticker->IsInvoking("Tick"));
}

TEST_F(TimeTest, InvokeRepeatingFiresFirstThenEveryInterval) {
  // The first delay and the interval are separate: calls fall at 0.2, 0.7 and 1.2.
  ticker->InvokeRepeating("Tick", 0.2f, 0.5f);
  Run(2);  // t = 0.2
  EXPECT_EQ(ticker->ticks, 1);
  Run(5);  // t = 0.7
  EXPECT_EQ(ticker->ticks, 2);
  Run(5);  // t = 1.2
  EXPECT_EQ(ticker->ticks, 3);
  ticker->CancelInvoke("Tick");
  // Two more seconds would have brought four more calls without the cancel.
  Run(20);
  EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(TimeTest, TimeScaleZeroHoldsScheduledCallsAndRoutines) {
  ticker->Invoke("Tick", 0.1f);
  bool resumed = false;
  // The flag is a parameter, not a capture: a coroutine keeps copies of its parameters, while
  // captures live in the lambda object and are lost if that goes first.
  auto routine = [](bool* flag) -> eng::Routine {
    co_await eng::WaitSeconds{0.1f};
    *flag = true;
  };
  ticker->StartRoutine(routine(&resumed));
  world.time.timeScale = 0;
  Run(50);
  EXPECT_EQ(ticker->ticks, 0);
  EXPECT_FALSE(resumed);
  world.time.timeScale = 1;
  // The fifty frames at scale 0 counted for nothing, so this single 0.1 completes both waits.
  Run(1);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_TRUE(resumed);
}

TEST_F(TimeTest, RealTimeWaitsIgnoreTheTimeScale) {
  bool resumed = false;
  auto routine = [](bool* flag) -> eng::Routine {
    // Two frames give 0.2 real seconds, which is too few; the third gives 0.3.
    co_await eng::WaitRealSeconds{0.25f};
    *flag = true;
  };
  world.time.timeScale = 0;
  ticker->StartRoutine(routine(&resumed));
  Run(2);
  EXPECT_FALSE(resumed);
  Run(1);
  EXPECT_TRUE(resumed);
}

TEST_F(TimeTest, ARoutineRunsAtOnceToItsFirstWaitAndThenFrameByFrame) {
  std::vector<uint64_t> frames;
  auto routine = [](eng::World* w, std::vector<uint64_t>* out) -> eng::Routine {
    out->push_back(w->time.frameCount);
    co_await eng::NextFrame{};
    out->push_back(w->time.frameCount);
    // Waits two frames instead of one, hence the step from 1 to 3 in the expected list.
    co_await eng::NextFrame{2};
    out->push_back(w->time.frameCount);
  };
  ticker->StartRoutine(routine(&world, &frames));
  // No Frame has run yet: StartRoutine itself carried the routine to its first wait.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0}));
  Run(4);
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 3}));
  EXPECT_EQ(world.RoutineCount(), 0u) << "a finished routine is dropped";
}

TEST_F(TimeTest, DestroyingTheOwnerEndsItsCallsAndRoutines) {
  int resumed = 0;
  auto routine = [](int* n) -> eng::Routine {
    // Has no end of its own, so only the loss of its owner can stop it.
    while (true) {
      co_await eng::WaitSeconds{0.1f};
      ++*n;
    }
  };
  ticker->InvokeRepeating("Ping", 0.1f, 0.1f);
  ticker->StartRoutine(routine(&resumed));
  Run(3);
  EXPECT_GT(resumed, 0);
  world.Destroy(ticker->gameObject());  // between frames: takes effect at the end of the next one
  Run(1);
  // Read after the frame in which the destroy takes effect, since the routine may still resume
  // during it. From here on ticker must not be used, so the test goes by its local counter.
  int before = resumed;
  Run(5);
  EXPECT_EQ(resumed, before);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(TimeTest, DeactivatingTheObjectEndsItsRoutinesButNotItsCalls) {
  int resumed = 0;
  auto routine = [](int* n) -> eng::Routine {
    while (true) {
      co_await eng::NextFrame{};
      ++*n;
    }
  };
  ticker->StartRoutine(routine(&resumed));
  ticker->InvokeRepeating("Ping", 0.1f, 0.1f);
  Run(2);
  ticker->gameObject()->SetActive(false);
  int before = resumed;
  // Taken after the deactivation, so the three pings expected below all come while the object is
  // inactive, one for each frame of 0.1.
  int pings = ticker->pings;
  Run(3);
  EXPECT_EQ(resumed, before);
  EXPECT_EQ(ticker->pings, pings + 3);
}

TEST_F(TimeTest, AnUnknownOperationIsLoggedNotCalled) {
  // A zero delay is due by the next frame. The unknown name then leaves a log line and the run
  // goes on.
  ticker->Invoke("NoSuchThing", 0);
  Run(1);
  EXPECT_TRUE(world.log.Contains("Invoke: TestTicker has no operation NoSuchThing"));
}

TEST_F(TimeTest, FrameTimeIsScaledAndCounted) {
  world.time.timeScale = 0.5f;
  Run(4, 0.2f);
  EXPECT_FLOAT_EQ(world.time.deltaTime, 0.1f);
  EXPECT_FLOAT_EQ(world.time.unscaledDeltaTime, 0.2f);
  // Four frames of 0.2 make 0.8 unscaled, and half of that is 0.4 scaled. The two delta values
  // above are those of the last frame alone.
  EXPECT_NEAR(world.time.time, 0.4, 1e-6);
  EXPECT_NEAR(world.time.unscaledTime, 0.8, 1e-6);
  EXPECT_EQ(world.time.frameCount, 4u);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  eng::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(3, 7);
    EXPECT_EQ(x, b.Range(3, 7));
    EXPECT_GE(x, 3);
    // The whole-number range leaves out its upper end, so 3 to 7 gives 3, 4, 5 or 6; the float
    // range below may reach its end.
    EXPECT_LT(x, 7);
    float f = a.Range(-1.0f, 2.0f);
    EXPECT_EQ(f, b.Range(-1.0f, 2.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 2.0f);
    differs |= c.Range(0, 1000000) != a.Range(0, 1000000);
    // Matches the extra draw that a made for the comparison with c. Without it, b would fall one
    // number behind and the equalities would fail on the next turn.
    b.Range(0, 1000000);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its start";
}

}  // namespace
