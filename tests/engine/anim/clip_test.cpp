// Clip files, the clip library and key sampling.
#include <filesystem>

#include "anim_fixture.h"

namespace {

using animtest::AnimWorld;
using eng::Clip;
using eng::VecKey;

// ---------------------------------------------------------------------------
// Broken files: every error names the file and the key at fault.

struct BadClip {
  const char* label;
  // Written as it stands to clips/broken.json, so each case can be broken as JSON or just as a
  // clip.
  const char* text;
  const char* expect;  // part of the error after the file name
};

// Each case writes one bad file and asks the library for it, so the checks run on the same path
// that a real clip takes.
class ClipFileErrors : public AnimWorld, public ::testing::WithParamInterface<BadClip> {};

TEST_P(ClipFileErrors, NameFileAndKey) {
  WriteClip("broken", GetParam().text);
  std::string err;
  auto clip = world_.GetService<eng::ClipService>().library().Get("broken", &err);
  EXPECT_EQ(clip, nullptr);
  // rfind with position 0 can match at the very start only, so the error has to begin with the
  // file's path.
  EXPECT_EQ(err.rfind(ClipPath("broken") + ":", 0), 0u) << err;
  // The fragment may stand anywhere after the path, which leaves the rest of the wording free to
  // change.
  EXPECT_NE(err.find(GetParam().expect), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipFileErrors,
    ::testing::Values(
        BadClip{"NotJson", "{\"curves\": [", ":1:13: JSON syntax error"},
        BadClip{"KeyTwice", "{\"curves\": [], \"curves\": []}", "key 'curves' is written twice"},
        BadClip{"NotAnObject", "[1, 2]", "expected an object"},
        BadClip{"NoCurves", "{\"name\": \"x\"}", "missing \"curves\""},
        BadClip{"UnknownTopKey", "{\"curves\": [], \"lenght\": 2}", "unknown key \"lenght\""},
        BadClip{"BadWrap", "{\"wrapMode\": \"PingPong\", \"curves\": []}", "wrapMode: expected one of"},
        BadClip{"NoPath", "{\"curves\": [{\"position\": []}]}", "curves[0].path: expected a string"},
        BadClip{"MisspeltProperty", R"({"curves": [{"path": "Tail", "postion": []}]})",
                "curves[0] (\"Tail\"): unknown key \"postion\""},
        BadClip{
            "TimeNotNumber",
            R"({"curves": [{"path": "Tail", "position": [{"time": 0, "value": [0,0,0]}, {"time": "1", "value": [1,0,0]}]}]})",
            "curves[0] (\"Tail\").position[1].time: expected a number"},
        BadClip{"NegativeTime", R"({"curves": [{"path": "", "scale": [{"time": -1, "value": [1,1,1]}]}]})",
                "curves[0] (\"\").scale[0].time: must be a number of seconds >= 0"},
        BadClip{
            "KeysOutOfOrder",
            R"({"curves": [{"path": "Tail", "rotation": [{"time": 1, "value": [0,0,0]}, {"time": 0.5, "value": [0,90,0]}]}]})",
            "rotation[1].time: 0.5 comes before the previous key's 1"},
        BadClip{"ValueTooShort", R"({"curves": [{"path": "Tail", "position": [{"time": 0, "value": [1, 2]}]}]})",
                "position[0].value: expected [x, y, z]"},
        BadClip{"MissingValue", R"({"curves": [{"path": "Tail", "position": [{"time": 0}]}]})",
                "position[0]: missing \"value\""},
        BadClip{"SamePartTwice",
                R"({"curves": [{"path": "Tail", "scale": [{"time": 0, "value": [1,1,1]}]},
                               {"path": "Tail", "scale": [{"time": 0, "value": [1,1,1]}]}]})",
                "curves[1] (\"Tail\").path: the same part appears twice"},
        BadClip{"NoKeys", R"({"curves": [{"path": "Tail"}]})", "no position, rotation or scale keys"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AnimWorld, MissingClipFileNamesThePath) {
  std::string err;
  // A failed read gives both a null clip and a message; the caller's string holds the reason.
  EXPECT_EQ(world_.GetService<eng::ClipService>().library().Get("nowhere", &err), nullptr);
  EXPECT_EQ(err, ClipPath("nowhere") + ": cannot open the file");
}

TEST_F(AnimWorld, ClipNamingAFolderIsAnErrorNamingThePath) {
  // Makes a folder named walk.json, so the path exists but cannot be read as a clip.
  std::filesystem::create_directories(ClipPath("walk"));
  std::string err;
  EXPECT_EQ(world_.GetService<eng::ClipService>().library().Get("walk", &err), nullptr);
  EXPECT_EQ(err, ClipPath("walk") + ": is a folder, not a file");
}

TEST_F(AnimWorld, ClipNameCannotLeaveTheClipsFolder) {
  std::string err;
  // The name would lead to secrets.json beside the clips folder. The error must be about the name,
  // not about a file that cannot be opened.
  EXPECT_EQ(world_.GetService<eng::ClipService>().library().Get("../secrets", &err), nullptr);
  EXPECT_NE(err.find("not a name under clips/"), std::string::npos) << err;
}

// ---------------------------------------------------------------------------
// Good files

TEST_F(AnimWorld, ReadsAClipFile) {
  WriteClip("wag", R"({
    "wrapMode": "Loop",
    "curves": [
      {"path": "Tail", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 2, 3]}]},
      {"path": "", "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 2, "value": [2, 2, 2]}]}
    ]})");
  // The error string may be left out when the caller does not want the reason.
  auto clip = world_.GetService<eng::ClipService>().library().Get("wag");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "wag");  // from the file name when the file has none
  EXPECT_EQ(clip->wrapMode, eng::ClipWrap::Loop);
  // Tail's last key is at 0.5 s and the other curve's at 2 s, so the clip is 2 s long.
  EXPECT_FLOAT_EQ(clip->length, 2.0f);  // the latest key of any part
  ASSERT_NE(clip->FindCurve("Tail"), nullptr);
  EXPECT_EQ(clip->FindCurve("Tail")->position.size(), 2u);
  EXPECT_EQ(clip->FindCurve("Head"), nullptr);
}

TEST_F(AnimWorld, LibraryReadsEachFileOnce) {
  WriteClip("wag", R"({"curves": [{"path": "", "position": [{"time": 1, "value": [1, 0, 0]}]}]})");
  auto& lib = world_.GetService<eng::ClipService>().library();
  auto first = lib.Get("wag");
  ASSERT_NE(first, nullptr);
  // The file on disk is now unreadable as a clip, so a second read would show up as a null result.
  WriteClip("wag", "broken now");
  // The same shared clip comes back, not an equal copy.
  EXPECT_EQ(lib.Get("wag"), first);
  // The folder is the same as before; setting the root is enough to clear the library, and the
  // broken text is then read.
  lib.SetContentRoot(content_.string());  // a new root forgets what was read
  EXPECT_EQ(lib.Get("wag"), nullptr);
}

// A rotation key pair from yaw 0 to 360 is a full spin, not "no turn at all".
TEST_F(AnimWorld, RotationKeysTurnThroughEveryAngle) {
  // Yaw 0 and yaw 360 are the same orientation, so blending straight between the two as
  // quaternions would give no turn. The angles in between have to come from the file's degrees.
  WriteClip("spin", R"({"curves": [{"path": "", "rotation": [
      {"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]}]})");
  auto clip = world_.GetService<eng::ClipService>().library().Get("spin");
  ASSERT_NE(clip, nullptr);
  // The curve's path is "", which stands for the object that holds the player, so the cat itself
  // turns.
  auto* anim = cat_->Attach<eng::ClipPlayer>();
  anim->AddClip(clip, "spin");
  anim->Play("spin");
  // The time is set by hand and Sample writes the pose at once, so no frame or clock step comes
  // into it. 0.5 s is yaw 180.
  anim->Track("spin")->time = 0.5f;
  anim->Sample();
  eng::Vec3 fwd = cat_->transform().localRotation * eng::kForward;
  EXPECT_NEAR(fwd.z, -1.0f, 1e-4f);  // half way: facing backwards
  anim->Track("spin")->time = 0.25f;
  anim->Sample();
  fwd = cat_->transform().localRotation * eng::kForward;
  EXPECT_NEAR(fwd.x, 1.0f, 1e-4f);  // yaw +90 faces right
}

// ---------------------------------------------------------------------------
// Sampling a key list

struct SampleCase {
  const char* label;
  float t;
  float x;
};

class SampleKeys : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleKeys, LinearBetweenKeysHeldOutside) {
  // x: 2 at 1 s, 4 at 2 s, a jump to 10 at 3 s, 20 at 4 s.
  std::vector<VecKey> keys = {{1, {2, 0, 0}}, {2, {4, 0, 0}}, {3, {6, 0, 0}}, {3, {10, 0, 0}}, {4, {20, 0, 0}}};
  // Keys are in time order and two may share a time, which makes a jump.
  EXPECT_NEAR(Clip::SampleKeys(keys, GetParam().t).x, GetParam().x, 1e-4f);
}

// Between 2 at 1 s and 4 at 2 s, 1.5 s gives 3. Just before the jump, 2.999 s gives 4 + 0.999 x 2
// = 5.998, still heading for 6. At 3 s the later of the two keys wins with 10, and 3.5 s is half
// way from there to 20. Before the first key and after the last, the end values hold.
INSTANTIATE_TEST_SUITE_P(Keys, SampleKeys,
                         ::testing::Values(SampleCase{"BeforeFirst", 0, 2}, SampleCase{"OnFirst", 1, 2},
                                           SampleCase{"Between", 1.5f, 3}, SampleCase{"OnMiddle", 2, 4},
                                           SampleCase{"JustBeforeJump", 2.999f, 5.998f}, SampleCase{"AtJump", 3, 10},
                                           SampleCase{"AfterJump", 3.5f, 15}, SampleCase{"AfterLast", 9, 20}),
                         [](const auto& info) { return std::string(info.param.label); });

// A hint left by the last sample never changes the value: times forward,
// backward, across the jump, past both ends and back, one hint throughout.
TEST(SampleKeysHinted, GivesWhatTheSearchGives) {
  std::vector<VecKey> keys = {{1, {2, 0, 0}}, {2, {4, 0, 0}}, {3, {6, 0, 0}}, {3, {10, 0, 0}}, {4, {20, 0, 0}}};
  std::vector<eng::QuatKey> turns;
  turns.reserve(keys.size());
  // Gives the rotation list the same times, jump included, with yaws of 18, 36, 54, 90 and 180
  // degrees.
  for (const VecKey& k : keys) turns.push_back({k.time, eng::Euler({0, k.value.x * 9, 0})});
  const float times[] = {0, 0.5f, 1, 1.2f, 1.9f, 2, 2.5f, 2.999f, 3, 3.1f, 4, 9, 3.5f, 1.5f, 0, 2, 3, 3.99f, 1};
  // Each list has its own hint, as a hint is a place in one key list.
  uint32_t hint = 0, turn_hint = 0;
  for (float t : times) {
    // Compared exactly, so the hinted call must pick the same pair of keys and do the same
    // arithmetic as the plain one.
    EXPECT_EQ(Clip::SampleKeys(keys, t, hint), Clip::SampleKeys(keys, t)) << "at " << t;
    EXPECT_EQ(Clip::SampleKeys(turns, t, turn_hint), Clip::SampleKeys(turns, t)) << "at " << t;
  }
  // The list has 5 keys, so 99 lies past its end; it must be noticed and not used as an index.
  uint32_t stale = 99;  // a hint from a longer list
  EXPECT_EQ(Clip::SampleKeys(keys, 2.5f, stale), Clip::SampleKeys(keys, 2.5f));
}

// With no keys there is no end value to hold, so the result is a zero vector.
TEST(SampleKeysEmpty, GivesZero) { EXPECT_EQ(Clip::SampleKeys(std::vector<eng::VecKey>{}, 1), eng::Vec3(0, 0, 0)); }

}  // namespace
