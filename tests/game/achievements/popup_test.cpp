// The pop-up queue: how many passes each phase of a notice lasts, where it
// rests and moves at either edge, its drawn size, sliding out early, the
// notices it refuses, and the queue's order and sound across frames.
#include <cmath>

#include "engine/audio.h"
#include "engine/calls.h"
#include "game/achievements/announce.h"
#include "game/achievements/windows_manager.h"
#include "support/overlay_world.h"

namespace {

using game::Dock;
using game::PopUpWindow;
using game::WindowsManager;
using test_support::OverlayWorld;

// Passes spent sliding in, holding and sliding out, counted by driving one
// notice directly, pass by pass.
struct Phases {
  int in = 0, hold = 0, out = 0;
};
// Drives the notice without a queue, so w must already have accepted its values. The guard ends
// the loop after 100000 passes, so a notice that never finishes fails on its counts instead of
// hanging the run.
Phases CountPhases(PopUpWindow& w) {
  Phases p;
  w.Activate();
  for (int guard = 0; guard < 100000 && !w.HasDone(); ++guard) {
    // Read before Pass, which may change the phase: a pass counts for the phase it began in, so
    // the one that completes the slide in still belongs to in.
    const bool was_showing = w.isShowing(), was_hiding = w.isHiding();
    w.Pass();
    if (was_hiding)
      ++p.out;
    else if (was_showing)
      ++p.in;
    else
      ++p.hold;
  }
  return p;
}

struct PhaseCase {
  const char* name;
  int height;
  float time, speed;
  Phases expected;
};
class PhaseTest : public testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseTest, SlideInHoldAndSlideOutLastTheirPasses) {
  const PhaseCase& c = GetParam();
  PopUpWindow w;
  // A refused notice would make the counts below meaningless, so the test stops here.
  ASSERT_TRUE(w.SetValues(test_support::Picture(300, c.height), c.time, c.speed, 720));
  const Phases p = CountPhases(w);
  EXPECT_EQ(p.in, c.expected.in);
  EXPECT_EQ(p.hold, c.expected.hold);
  EXPECT_EQ(p.out, c.expected.out);
  EXPECT_FALSE(w.isActive);
}

INSTANTIATE_TEST_SUITE_P(Notices, PhaseTest,
                         testing::Values(PhaseCase{"Achievement", 100, 150, 7, {15, 151, 15}},  // 15 x 7 = 105 >= 100
                                         PhaseCase{"Mission", 100, 500, 4, {25, 501, 25}},
                                         PhaseCase{"ExactStep", 98, 150, 7, {14, 151, 14}},
                                         PhaseCase{"SpeedEqualsHeight", 100, 10, 100, {1, 11, 1}},
                                         PhaseCase{"SpeedAboveHeight", 100, 10, 250, {1, 11, 1}},
                                         PhaseCase{"FractionalTime", 100, 2.5f, 50, {2, 3, 2}},
                                         PhaseCase{"NoHold", 100, 0, 50, {2, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset is added to the resting position, so 100 on top of -100 brings the notice to y = 0.
// The third step in would reach 120 and is held at 100; the last step out would reach -20 and is
// held at 0.
TEST(PopUpWindowTest, TopSlidesDownFromAboveAndBackUp) {
  PopUpWindow w;
  ASSERT_TRUE(w.SetValues(test_support::Picture(300, 100), 3, 40, 720));
  EXPECT_EQ(w.restingPosition(), eng::Vec2(0, -100));
  EXPECT_EQ(w.offset(), 0) << "a fresh notice rests just off screen";
  w.Activate();
  std::vector<float> offsets;
  while (!w.HasDone()) {
    w.Pass();
    offsets.push_back(w.offset());
  }
  // in: 40, 80, 100; hold: 4 passes; out: 60, 20, 0
  EXPECT_EQ(offsets, (std::vector<float>{40, 80, 100, 100, 100, 100, 100, 60, 20, 0}));
}

TEST(PopUpWindowTest, BottomRestsBelowTheScreenHeightOfWhenItWasQueued) {
  PopUpWindow w;
  // The longer form takes the size, edge and x position before time, speed and screen height; the
  // size {0, 0} leaves both sides to the texture. A bottom notice rests with its top at the screen
  // height and moves by negative offsets, so -100 puts it at y = 620.
  ASSERT_TRUE(w.SetValues(test_support::Picture(300, 100), {0, 0}, Dock::Bottom, 25, 3, 40, 720));
  EXPECT_EQ(w.restingPosition(), eng::Vec2(25, 720));
  w.Activate();
  std::vector<float> offsets;
  while (!w.HasDone()) {
    w.Pass();
    offsets.push_back(w.offset());
  }
  EXPECT_EQ(offsets, (std::vector<float>{-40, -80, -100, -100, -100, -100, -100, -60, -20, 0}));
}

struct SizeCase {
  const char* name;
  eng::Vec2 size;
  eng::Vec2 drawn;
};
class SizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, AZeroSideTakesTheTexturesOwn) {
  const SizeCase& c = GetParam();
  PopUpWindow w;
  ASSERT_TRUE(w.SetValues(test_support::Picture(320, 90), c.size, 10, 5, 720));
  EXPECT_EQ(w.drawnWidth(), c.drawn.x);
  EXPECT_EQ(w.drawnHeight(), c.drawn.y);
  // The resting place follows the drawn height, not the texture's: HeightOnly rests at -40
  // although its texture is 90 tall.
  EXPECT_EQ(w.restingPosition().y, -c.drawn.y);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeTest,
                         testing::Values(SizeCase{"Own", {0, 0}, {320, 90}}, SizeCase{"WidthOnly", {200, 0}, {200, 90}},
                                         SizeCase{"HeightOnly", {0, 40}, {320, 40}},
                                         SizeCase{"Both", {150, 60}, {150, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three passes of 7 reach 21. After Dectivate the next pass starts from the full 100 and gives 93,
// so the rest of the slide in and the whole hold are skipped.
TEST(PopUpWindowTest, DectivateWhileSlidingInJumpsToShownAndSlidesOutFromThere) {
  PopUpWindow w;
  ASSERT_TRUE(w.SetValues(test_support::Picture(300, 100), 150, 7, 720));
  w.Activate();
  for (int i = 0; i < 3; ++i) w.Pass();
  EXPECT_EQ(w.offset(), 21);
  w.Dectivate();
  w.Pass();
  EXPECT_EQ(w.offset(), 93) << "fully shown less one step";
  // Starts at 1 because the pass that gave 93 is already part of the slide out, which takes the
  // usual 15 passes for 100 at 7 a pass.
  int passes = 1;
  while (!w.HasDone()) {
    w.Pass();
    ++passes;
  }
  EXPECT_EQ(passes, 15);
  EXPECT_EQ(w.offset(), 0);
}

// With no texture there is nothing to fill in a zero side, so 200 x 0 is refused just like no size
// at all, and only 200 x 50 is accepted.
TEST(PopUpWindowTest, WithoutATextureItNeedsBothSides) {
  PopUpWindow w;
  EXPECT_FALSE(w.SetValues(nullptr, 10, 5, 720));
  EXPECT_FALSE(w.SetValues(nullptr, {200, 0}, 10, 5, 720));
  EXPECT_TRUE(w.SetValues(nullptr, {200, 50}, 10, 5, 720));
}

// ---------------------------------------------------------------------------
// The queue, in frames: two GUI passes a frame without pointer events.

class QueueTest : public OverlayWorld {
 protected:
  QueueTest() {
    eng::SceneObject* holder = world.CreateObject("WindowsManager");
    // Both components are attached and filled in inside one batch, so autoPlay is off and the
    // queue has its audio source by the time the batch closes.
    world.BeginBatch();
    source = holder->Attach<eng::Speaker>();
    source->autoPlay = false;
    eng::PcmData pcm;
    pcm.channels = 1;
    pcm.frequency = 8000;
    pcm.bitsPerSample = 16;
    // 800 zero bytes of 16-bit mono are 400 silent samples, or 0.05 s at 8000 a second.
    pcm.bytes.assign(800, 0);
    source->clip = std::make_shared<eng::Sound>("notice.wav", pcm);
    queue = holder->Attach<WindowsManager>();
    queue->audio = source;
    world.EndBatch();
  }
  // Only one-shot plays count, so a sound started by playing the source's own clip would not
  // satisfy these tests.
  size_t NoticeSounds() {
    size_t n = 0;
    for (const eng::PlayRecord& r : world.GetService<eng::AudioService>().playLog())
      n += r.oneShot && r.clip == "notice.wav";
    return n;
  }
  eng::World& W() { return world; }

  eng::Speaker* source = nullptr;
  WindowsManager* queue = nullptr;
};

TEST_F(QueueTest, NoticesShowOneAfterAnotherEachWithItsSound) {
  auto first = Picture(200, 100, "first"), second = Picture(200, 100, "second");
  WindowsManager::AddWindow(world, first, 150, 7);
  WindowsManager::AddWindow(world, second, 150, 7);
  // Adding only queues a notice; nothing is taken until a frame runs, so both are still waiting.
  EXPECT_EQ(queue->waiting().size(), 2u);

  // 181 passes for the first: 90 frames and one pass of the 91st.
  Frames(1);
  EXPECT_EQ(NoticeSounds(), 1u);
  EXPECT_EQ(queue->active()->texture, first);
  // 90 frames make 180 passes, one short of the 15 + 151 + 15 the first notice needs, so it is
  // still active.
  Frames(89);
  ASSERT_NE(queue->active(), nullptr);
  EXPECT_EQ(queue->active()->texture, first);
  Frames(1);  // pass 181 finishes the first; the second is taken in the pass after
  ASSERT_NE(queue->active(), nullptr);
  EXPECT_EQ(queue->active()->texture, second);
  EXPECT_EQ(NoticeSounds(), 2u);
  EXPECT_EQ(queue->active()->offset(), 7) << "taken, started and moved once in the repaint pass";
  // DrawsOf covers the latest frame only. The first notice ended in that frame's layout pass, so
  // the repaint pass had just the second one to draw.
  EXPECT_EQ(DrawsOf(first).size(), 0u);
  EXPECT_EQ(DrawsOf(second).size(), 1u);
  // The second notice has had 1 of its 181 passes. The other 180 fill 90 frames, and the one after
  // that finds an empty queue.
  Frames(91);
  EXPECT_EQ(queue->active(), nullptr);
  EXPECT_EQ(NoticeSounds(), 2u);
}

TEST_F(QueueTest, TheDrawUsesThePreviousPassesOffset) {
  auto picture = Picture(200, 100);
  WindowsManager::AddWindow(world, picture, {0, 0}, Dock::Top, 40, 150, 7);
  Frames(1);  // layout pass moves to 7, repaint draws at 7 and moves to 14
  std::vector<eng::Rect> draws = DrawsOf(picture);
  ASSERT_EQ(draws.size(), 1u);
  // The notice rests at -100 and is drawn with the 7 from the layout pass, hence -93; the repaint
  // pass's own step to 14 shows only in a later draw.
  EXPECT_EQ(draws[0], (eng::Rect{40, -93, 200, 100}));
}

TEST_F(QueueTest, ABottomNoticeIsNotMovedByALaterScreenChange) {
  auto picture = Picture(200, 100);
  WindowsManager::AddWindow(world, picture, {0, 0}, Dock::Bottom, 150, 50);
  // The resting place was fixed at 720 when the notice was queued. One layout pass at speed 50
  // lifts it to 670, where measuring from the new height would give 950.
  world.device().SetScreenSize(1280, 1000);
  Frames(1);
  std::vector<eng::Rect> draws = DrawsOf(picture);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].y, 720 - 50);
}

// The first has neither a texture nor a size, and the others could never complete a slide at speed
// 0 or -3. They are turned away on adding, with one log line each, so none reaches the waiting
// list.
TEST_F(QueueTest, RefusedNoticesAreLoggedAndNeverHoldTheQueue) {
  WindowsManager::AddWindow(world, nullptr, 150, 7);
  WindowsManager::AddWindow(world, Picture(10, 10), 150, 0);
  WindowsManager::AddWindow(world, Picture(10, 10), 150, -3);
  EXPECT_TRUE(queue->waiting().empty());
  EXPECT_EQ(LogLinesStartingWith("WindowsManager: ").size(), 3u);
}

TEST_F(QueueTest, WithoutASoundNoticesStillShow) {
  queue->audio = nullptr;
  WindowsManager::AddWindow(world, Picture(10, 10), 1, 10);
  // A height of 10 at speed 10 with a time of 1 takes 1 + 2 + 1 = 4 passes, so the notice is still
  // up after this frame's two.
  Frames(1);
  EXPECT_NE(queue->active(), nullptr);
  EXPECT_EQ(NoticeSounds(), 0u);
}

TEST_F(QueueTest, OtherSubsystemsAnnounceByNameWithoutTheQueuesHeader) {
  auto picture = Picture(64, 64);
  EXPECT_TRUE(game::achievements::Announce(world, picture, 500, 4));
  eng::SceneObject* holder = world.FindNamed("WindowsManager");
  ASSERT_NE(holder, nullptr);
  // The longer forms by name too, with whole numbers where floats are taken.
  EXPECT_EQ(eng::CallOnObject(*holder, "AddWindow", picture, eng::Vec2(100, 0), Dock::Bottom, 30, 500, 4),
            eng::CallResult::Called);
  // A call with wrong arguments must add nothing: the two notices counted below come from Announce
  // and from the long form.
  EXPECT_EQ(eng::CallOnObject(*holder, "AddWindow", picture, std::string("500")), eng::CallResult::WrongArguments);
  ASSERT_EQ(queue->waiting().size(), 2u);
  EXPECT_EQ(queue->waiting()[0].timeShow, 500);
  EXPECT_EQ(queue->waiting()[1].dockStyle, Dock::Bottom);
  EXPECT_EQ(queue->waiting()[1].xPosition, 30);
  EXPECT_EQ(queue->waiting()[1].drawnWidth(), 100);
}

// The waiting list has to survive the queue's own start, because other objects may announce before
// its first frame.
TEST_F(QueueTest, NoticesAddedBeforeTheQueuesFirstFrameAreKept) {
  // The queue has not started: nothing has run a frame yet.
  WindowsManager::AddWindow(world, Picture(10, 10), 1, 10);
  Frames(1);
  EXPECT_NE(queue->active(), nullptr);
}

// Covers no such object, an object without the component, and a component on an inactive object.
// Announce reports false in each case. Capture is on from the start so that the empty log at the
// end proves these calls stay silent, unlike a refused notice.
TEST(QueueAbsentTest, WithoutAnActiveWindowsManagerNothingHappens) {
  eng::World world;
  world.log.SetCapture(true);
  WindowsManager::AddWindow(world, test_support::Picture(10, 10), 150, 7);
  EXPECT_FALSE(game::achievements::Announce(world, test_support::Picture(10, 10), 150, 7));
  // An inactive queue and an object of that name without one are the same.
  eng::SceneObject* holder = world.CreateObject("WindowsManager");
  EXPECT_FALSE(game::achievements::Announce(world, test_support::Picture(10, 10), 150, 7));
  auto* queue = holder->Attach<WindowsManager>();
  holder->SetActiveOwn(false);
  EXPECT_FALSE(game::achievements::Announce(world, test_support::Picture(10, 10), 150, 7));
  WindowsManager::AddWindow(world, test_support::Picture(10, 10), 150, 7);
  EXPECT_TRUE(queue->waiting().empty());
  EXPECT_TRUE(world.log.captured().empty());
}

}  // namespace
