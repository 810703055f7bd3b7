// The pointer achievements: what each press awards and in which order the
// pop-ups queue, the press counter's exact values, designer-set flags, the
// aim ray, and the progress image.
#include "game/achievements/sample.h"

#include <algorithm>
#include <set>

#include "engine/physics.h"
#include "engine/render.h"
#include "game/achievements/windows_manager.h"
#include "support/overlay_world.h"

namespace {

using game::Sample;
using game::WindowsManager;

// Drives a Sample with simulated pointer input and reads the results from two places: the flags
// and counters on the Sample itself, and the pop-ups it puts in the WindowsManager's queue. The
// fixture gives each achievement its own picture, which is how Announced turns a queued pop-up
// back into a number. Press plays one full click over two frames. The counter and aim fixtures
// build on this one and run tables of cases, while the last tests look at what was drawn.
class SampleTest : public test_support::OverlayWorld {
 protected:
  SampleTest() {
    queue = world.CreateObject("WindowsManager")->Attach<WindowsManager>();
    sample = world.CreateObject("Sample")->Attach<Sample>();
    for (int n = 1; n <= 10; ++n) pictures.push_back(Picture(100, 100, "ach" + std::to_string(n)));
    // Pointers to members, listed in achievement order so that pictures[n - 1] belongs to
    // achievement n. Announced relies on this; swapping two entries would make it report wrong
    // numbers.
    auto images = {&Sample::ach1Tex, &Sample::ach2Tex, &Sample::ach3Tex, &Sample::ach4Tex, &Sample::ach5Tex,
                   &Sample::ach6Tex, &Sample::ach7Tex, &Sample::ach8Tex, &Sample::ach9Tex, &Sample::ach10Tex};
    int i = 0;
    for (auto field : images) sample->*field = pictures[static_cast<size_t>(i++)];
  }

  // One frame in which the given pointer buttons go down (and are let go after).
  void Press(bool primary, bool secondary) {
    // Button 0 is the primary one and button 1 the secondary. The second frame, with both up,
    // makes the next call a new press and not a held button.
    world.input.SetPointerButton(0, primary);
    world.input.SetPointerButton(1, secondary);
    Frames(1);
    world.input.SetPointerButton(0, false);
    world.input.SetPointerButton(1, false);
    Frames(1);
  }
  // Achievement numbers of the queued pop-ups, on screen first, then waiting.
  std::vector<int> Announced() const {
    std::vector<int> out;
    // Finds the picture by pointer identity, not by content, and turns its index into a number
    // from 1. A picture the fixture did not make gives 0.
    auto number = [this](const std::shared_ptr<eng::Texture>& t) {
      auto it = std::find(pictures.begin(), pictures.end(), t);
      return it == pictures.end() ? 0 : static_cast<int>(it - pictures.begin()) + 1;
    };
    // Reading does not empty the queue, so a later call lists the earlier pop-ups again as long as
    // they are still showing or waiting.
    if (queue->active()) out.push_back(number(queue->active()->texture));
    for (const game::PopUpWindow& w : queue->waiting()) out.push_back(number(w.texture));
    return out;
  }
  std::set<int> AwardedSet() const {
    std::set<int> out;
    for (int n = 1; n <= 10; ++n)
      if (sample->Awarded(n)) out.insert(n);
    return out;
  }

  WindowsManager* queue = nullptr;
  Sample* sample = nullptr;
  std::vector<std::shared_ptr<eng::Texture>> pictures;
};

TEST_F(SampleTest, TheFirstPrimaryPressAwardsOneAndTwoInThatOrder) {
  Press(true, false);
  EXPECT_EQ(Announced(), (std::vector<int>{1, 2}));
  EXPECT_EQ(sample->awardedCount(), 2);
  EXPECT_EQ(sample->pressCount(), 1);
  // Never announced again.
  Press(true, false);
  // A repeated award would make this 1, 2, 1, 2.
  EXPECT_EQ(Announced(), (std::vector<int>{1, 2}));
  EXPECT_EQ(sample->pressCount(), 2);
}

TEST_F(SampleTest, BothButtonsAsTheVeryFirstInputAwardOneToFour) {
  Press(true, true);
  EXPECT_EQ(Announced(), (std::vector<int>{1, 2, 3, 4}));
  // Both buttons in one frame add 3 to the counter, where a primary press alone adds 1.
  EXPECT_EQ(sample->pressCount(), 3);
  EXPECT_EQ(queue->active()->timeShow, 150);
  EXPECT_EQ(queue->active()->speed, 7);
}

// Presses: 'p' primary, 's' secondary, 'b' both in one frame.
struct CountCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* presses;
  // Expected pressCount after the last press; the two flags below are the expected awards of 5 and
  // 6 at that point.
  int counter;
  bool five, six;
};
class CounterTest : public SampleTest, public testing::WithParamInterface<CountCase> {};

TEST_P(CounterTest, FiveAndSixNeedTheCounterExactlyAtTenAndTwenty) {
  const CountCase& c = GetParam();
  // 'b' differs from both letters, so it presses both buttons; 'p' fails only the second
  // comparison and 's' only the first.
  for (const char* k = c.presses; *k; ++k) Press(*k != 's', *k != 'p');
  EXPECT_EQ(sample->pressCount(), c.counter);
  EXPECT_EQ(sample->Awarded(5), c.five);
  EXPECT_EQ(sample->Awarded(6), c.six);
}

// 'p' adds 1 and 'b' adds 3. TenMixed reaches 3 * 3 + 1 = 10, while the last four presses of
// JumpPastTwenty go 13, 16, 19, 22 and never stop on 20. An award missed by jumping stays missed:
// 12 + 8 = 20 gives 6 but not 5.
INSTANTIATE_TEST_SUITE_P(Counts, CounterTest,
                         testing::Values(CountCase{"NineStopsShort", "ppppppppp", 9, false, false},
                                         CountCase{"TenPrimary", "pppppppppp", 10, true, false},
                                         CountCase{"TenMixed", "bbbp", 10, true, false},
                                         CountCase{"JumpPastTen", "bbbb", 12, false, false},  // 9, then 12
                                         CountCase{"JumpPastTenThenTwenty", "bbbbpppppppp", 20, false, true},
                                         CountCase{"TenAndTwenty", "pppppppppppppppppppp", 20, true, true},
                                         CountCase{"JumpPastTwenty", "ppppppppppbbbb", 22, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleTest, ADesignerSetFlagBlocksOnlyItsOwnPopUp) {
  sample->ach5 = true;
  sample->ZoomAchievment();                        // 9
  for (int i = 0; i < 9; ++i) Press(true, false);  // 1, 2; counter 9
  Press(true, true);                               // 3, 4; counter 12: 5 and 6 are skipped
  for (int i = 0; i < 8; ++i) Press(true, false);  // counter 20: 6
  EXPECT_FALSE(sample->Awarded(7));
  EXPECT_FALSE(sample->Awarded(10)) << "7 and 8 are still missing";
  std::vector<int> announced = Announced();
  EXPECT_EQ(std::count(announced.begin(), announced.end(), 5), 0);
  // These are 1, 2, 3, 4, 6 and 9. The flag set by hand is not counted.
  EXPECT_EQ(sample->awardedCount(), 6);
}

TEST_F(SampleTest, TenFollowsTheLastOfOneToNineInTheSameFrameAndStaysLonger) {
  // Leaves only 3 open among the first nine. Flags set by hand satisfy the condition for 10,
  // though they neither queue a pop-up nor add to awardedCount.
  sample->ach1 = sample->ach2 = sample->ach4 = sample->ach5 = sample->ach6 = sample->ach7 = sample->ach8 =
      sample->ach9 = true;
  Frames(1);
  Press(false, true);
  EXPECT_EQ(Announced(), (std::vector<int>{3, 10}));
  // 3 is on screen, so 10 is the last one waiting; it gets 200 where the ordinary pop-ups get 150.
  EXPECT_EQ(queue->waiting().back().timeShow, 200);
  EXPECT_EQ(sample->awardedCount(), 2);
}

TEST_F(SampleTest, ZoomingAwardsNineOnce) {
  sample->ZoomAchievment();
  sample->ZoomAchievment();
  Frames(1);
  EXPECT_EQ(Announced(), (std::vector<int>{9}));
  EXPECT_EQ(AwardedSet(), (std::set<int>{9}));
}

TEST_F(SampleTest, NothingHappensWithoutAWindowsManager) {
  // Switching the object off hides the queue from the Sample, but the pointer stays usable for the
  // check below.
  queue->sceneObject()->SetActiveOwn(false);
  Press(true, false);
  EXPECT_EQ(AwardedSet(), (std::set<int>{1, 2})) << "awarded, only not shown";
  EXPECT_TRUE(queue->waiting().empty());
}

// ---------------------------------------------------------------------------
// The aim ray: from the main camera through the pointer, 50 units, layer 0 only.

struct AimCase {
  const char* name;
  // Where the wall's centre goes along z. The wall is 1 thick, so its near face is half a unit
  // closer: 9.5 for 10, and 59.5 for 60, still past the ray's 50.
  float distance;
  int layer;
  bool press;
  std::vector<int> announced;
};
class AimTest : public SampleTest, public testing::WithParamInterface<AimCase> {};

TEST_P(AimTest, HittingTheFirstLayerAwardsSevenAndWithAPressEight) {
  const AimCase& c = GetParam();
  eng::SceneObject* camera = world.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->Attach<eng::Camera>();
  eng::SceneObject* wall = world.CreateObject("Wall");
  wall->layer = c.layer;
  wall->transform().SetPosition({0, 0, c.distance});
  wall->Attach<eng::BoxShape>()->size = {20, 20, 1};
  // The middle of a 1280 x 720 screen, so the ray runs straight ahead into the wall.
  world.input.SetPointer({640, 360});
  // Aiming alone awards 7 in this frame, before the button goes down. That is why 7 leads the list
  // in NearPressed, followed by 8, 1 and 2 from the press.
  Frames(1);
  if (c.press) Press(true, false);
  EXPECT_EQ(Announced(), c.announced);
}

// The two misses still press the button: getting 1 and 2 shows that the input arrived and only the
// aim failed.
INSTANTIATE_TEST_SUITE_P(Aims, AimTest,
                         testing::Values(AimCase{"Near", 10, 0, false, {7}},
                                         AimCase{"NearPressed", 10, 0, true, {7, 8, 1, 2}},
                                         AimCase{"BeyondFifty", 60, 0, true, {1, 2}},
                                         AimCase{"OtherLayer", 10, 8, true, {1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleTest, WithoutAMainCameraTheAimAwardsNothing) {
  eng::SceneObject* wall = world.CreateObject("Wall");
  // A large box on the default layer, so it is the lack of a camera, not of a target, that keeps 7
  // and 8 away.
  wall->Attach<eng::BoxShape>()->size = {100, 100, 100};
  Press(true, false);
  EXPECT_EQ(Announced(), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------
// The progress image

// It sits at the top left, under the strip a banner may cover.
TEST_F(SampleTest, TheProgressImageFollowsTheNumberAwarded) {
  // Each width differs by one, so the rectangle also tells which image was drawn: 40 for none
  // awarded, 42 for two.
  for (int n = 0; n <= 10; ++n) sample->count.push_back(Picture(40 + n, 20, "progress" + std::to_string(n)));
  // Covers 60 at the top, which moves the image down to y = 60 + 8 = 68; x stays at the margin of
  // 8.
  world.device().SetCoveredStrips(60, 0);
  Frames(1);
  ASSERT_EQ(DrawsOf(sample->count[0]).size(), 1u);
  EXPECT_EQ(DrawsOf(sample->count[0])[0], (eng::Rect{8, 68, 40, 20}));
  Press(true, false);
  EXPECT_EQ(DrawsOf(sample->count[0]).size(), 0u);
  ASSERT_EQ(DrawsOf(sample->count[2]).size(), 1u);
  EXPECT_EQ(DrawsOf(sample->count[2])[0], (eng::Rect{8, 68, 42, 20}));
}

TEST_F(SampleTest, NoProgressImageOnceTheListIsTooShort) {
  sample->count = {Picture(40, 20, "p0"), Picture(40, 20, "p1")};
  Press(true, false);  // two awarded: index 2 is past the end
  // Nothing is drawn in its place, not even the last image in the list.
  for (auto& image : sample->count) EXPECT_EQ(DrawsOf(image).size(), 0u);
}

}  // namespace
