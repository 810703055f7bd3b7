// What a player sees and hears, read from outside: headless runs of catgame
// driven by small scripts, checked in their dumps' `frameDrawn` and `heard`
// sections only (docs/dump-format.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/run_catgame.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ReadAll;
using test_support::RunCatgameBinary;

class Readings : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("catgame_readings_" + std::to_string(::getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }
  // Sets a saved string before the run, as a player's earlier sessions would have.
  void Saved(const std::string& key, const std::string& value) {
    auto r = RunCatgameBinary({"prefs", "set", key, "string", value, "--prefs", "prefs.db"}, root_.string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  // A headless run of `scene` for `frames` with the script `script` (may be empty).
  json Run(const std::string& scene, int frames, const std::string& script) {
    Write("run.txt", script);
    auto r = RunCatgameBinary(
        {"--headless", "--content", CATGAME_CONTENT_DIR, "--scene", scene, "--frames", std::to_string(frames), "--seed",
         "5", "--script", "run.txt", "--prefs", "prefs.db", "--dump", "end.json", "--quiet"},
        root_.string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Dump("end.json");
  }
  json Dump(const std::string& name) {
    std::string text = ReadAll((root_ / name).string());
    if (text.empty()) {
      ADD_FAILURE() << "no dump " << name;
      return json::object();
    }
    return json::parse(text);
  }
  fs::path root_;
};

// The labels one component drew in the dump's frame, by text.
std::vector<json> LabelsBy(const json& dump, const std::string& component, const std::string& object) {
  std::vector<json> out;
  for (const json& it : dump["frameDrawn"]["items"])
    if (it["kind"] == "label" && it["component"] == component && it["object"] == object) out.push_back(it);
  return out;
}

// ---------------------------------------------------------------------------
// What is drawn

struct ScoreCase {
  const char* name;
  const char* script;  // the first mission; dumps at frame 20
  int catches;
};

class HudScore : public Readings, public testing::WithParamInterface<ScoreCase> {};

// The HUD draws the score it counts: "Score : N" where N is the game-wide
// score, before the first catch and after one.
TEST_P(HudScore, TheScoreLabelShowsTheScoreAfterCatches) {
  const ScoreCase& c = GetParam();
  json dump = Run("Mission1", 21, std::string(c.script) + "20 dump at20.json\n");
  json at20 = Dump("at20.json");
  EXPECT_EQ(at20["gameWide"]["Mission1Manager"]["deathCounter"], c.catches) << "the script's catches happened";
  std::vector<json> labels = LabelsBy(at20, "GamePlay", "HUD");
  ASSERT_EQ(labels.size(), 2u) << at20["frameDrawn"];
  int score = at20["gameWide"]["GamePlay"]["score"];
  EXPECT_EQ(labels[0]["text"], "Score : " + std::to_string(score));
  EXPECT_EQ(labels[1]["text"].get<std::string>().rfind("Best   : ", 0), 0u) << labels[1];
  EXPECT_LT(labels[0]["rect"][1].get<double>(), labels[1]["rect"][1].get<double>()) << "the score above the best";
}

INSTANTIATE_TEST_SUITE_P(Catches, HudScore,
                         testing::Values(ScoreCase{"NoCatch", "", 0},
                                         // Rat Gray 1 sits where the cat is put.
                                         ScoreCase{"OneCatch", "10 move Cat -42 0.05 4\n", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What is heard

// One dog held at the cat, the other sent away: its bite is heard once every
// 2 s (120 frames of 1/60 s) while it bites on.
TEST_F(Readings, TheBiteSoundComesEveryTwoSecondsUnderOneDog) {
  json dump = Run("Mission1", 700,
                  "2 switch Dog B:PatrolBehavior off\n"
                  "2 move Dog B -40 0.05 -40\n"
                  "2 move Cat 30 0.05 30\n"
                  "3 move Dog A 30 0.05 33\n");
  std::vector<int> bites;
  for (const json& p : dump["heard"]["started"])
    if (p["object"] == "Dog A" && p["sound"] == "dog_bite.wav") bites.push_back(p["frame"]);
  ASSERT_GE(bites.size(), 5u) << dump["heard"];
  for (size_t i = 1; i < bites.size(); ++i) EXPECT_EQ(bites[i] - bites[i - 1], 120) << "bite " << i;
  for (const json& p : dump["heard"]["started"]) EXPECT_NE(p["object"], "Dog B") << "the dog sent away stays quiet";
}

struct VolumeCase {
  const char* name;
  const char* scene;
  const char* key;  // the saved switch
  const char* value;
  double volume;
};

class ListenerVolume : public Readings, public testing::WithParamInterface<VolumeCase> {};

// A level hears at the sound switch, a menu at the music switch.
TEST_P(ListenerVolume, TheListenerFollowsTheSavedSwitch) {
  const VolumeCase& c = GetParam();
  Saved(c.key, c.value);
  json dump = Run(c.scene, 10, "");
  EXPECT_EQ(dump["heard"]["listenerVolume"], c.volume) << dump["heard"];
}

INSTANTIATE_TEST_SUITE_P(Switches, ListenerVolume,
                         testing::Values(VolumeCase{"LevelSoundOff", "Mission1", "SoundOn", "False", 0.0},
                                         VolumeCase{"LevelSoundOn", "Mission1", "SoundOn", "True", 1.0},
                                         VolumeCase{"MenuMusicOff", "1", "MusicOn", "False", 0.0},
                                         VolumeCase{"MenuMusicOn", "1", "MusicOn", "True", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each dump tells the sounds since the one before: a catch's squeak is in
// the dump after it, and not again in the next.
TEST_F(Readings, EachDumpHearsOnlyWhatStartedSinceThePreviousOne) {
  json end = Run("Mission1", 40, "10 move Cat -42 0.05 4\n20 dump first.json\n30 dump second.json\n");
  auto squeaks = [](const json& dump) {
    int n = 0;
    for (const json& p : dump["heard"]["started"]) n += p["sound"] == "rat_squeak.wav" && p["frame"] == 10;
    return n;
  };
  EXPECT_GE(squeaks(Dump("first.json")), 1) << Dump("first.json")["heard"];
  EXPECT_EQ(squeaks(Dump("second.json")), 0);
  EXPECT_EQ(squeaks(end), 0);
}

// ---------------------------------------------------------------------------
// The ad networks' trail

// A script's focus lines reach network A as a window's focus changes do: the
// first return finds no app-open ad (its first load did not fill) and asks
// again; the second return, after that load filled, shows it.
TEST_F(Readings, AnAppOpenAdShowsOnTheReturnAfterItsLoadFilled) {
  Write("run.txt", "700 focus lost\n710 focus gained\n900 focus lost\n910 focus gained\n");
  auto r = RunCatgameBinary({"--headless", "--content", CATGAME_CONTENT_DIR, "--frames", "1000", "--script", "run.txt",
                             "--prefs", ":memory:", "--log", "run.log", "--quiet"},
                            root_.string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> trail;
  std::istringstream log(ReadAll((root_ / "run.log").string()));
  for (std::string l; std::getline(log, l);)
    if (l.rfind("App State is ", 0) == 0 || l.rfind("Ads A app-open: ", 0) == 0) trail.push_back(l);
  const std::string unit = "ca-app-pub-3940256099942544/3419835294";
  EXPECT_EQ(trail, (std::vector<std::string>{"Ads A app-open: request " + unit,
                                             "Ads A app-open: failed, code 3 (No fill.)", "App State is Background",
                                             "App State is Foreground", "Ads A app-open: request " + unit,
                                             "Ads A app-open: fill", "App State is Background",
                                             "App State is Foreground", "Ads A app-open: show " + unit}));
}

// ---------------------------------------------------------------------------
// Where things are drawn

// The HUD is laid out on the screen the run says: the score label sits
// inside it at each size, and moves when the size changes.
TEST_F(Readings, TheScoreLabelIsLaidOutOnTheScreenSizeGiven) {
  struct Size {
    const char* text;
    double w, h;
  };
  std::vector<json> rects;
  for (Size size : {Size{"1280x720", 1280, 720}, Size{"2400x1080", 2400, 1080}}) {
    Write("run.txt", "");
    auto r = RunCatgameBinary({"--headless", "--content", CATGAME_CONTENT_DIR, "--scene", "Mission1", "--frames", "5",
                               "--size", size.text, "--prefs", ":memory:", "--dump", "end.json", "--quiet"},
                              root_.string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> labels = LabelsBy(Dump("end.json"), "GamePlay", "HUD");
    ASSERT_FALSE(labels.empty());
    json rect = labels[0]["rect"];
    EXPECT_GE(rect[0].get<double>(), 0) << size.text;
    EXPECT_LE(rect[0].get<double>() + rect[2].get<double>(), size.w) << size.text;
    EXPECT_LE(rect[1].get<double>() + rect[3].get<double>(), size.h) << size.text;
    rects.push_back(rect);
  }
  EXPECT_NE(rects[0], rects[1]) << "the label did not follow the screen";
}

// ---------------------------------------------------------------------------
// Recorded and replayed

// A headless run recorded with --record and played back with --replay
// writes the same log and the same end dump; a line broken by hand is
// refused before anything runs, naming the line.
TEST_F(Readings, AReplayedRecordingGivesTheSameLogAndDump) {
  Write("play.txt",
        "0 pointer 640 360\n"
        "5 axis Vertical 1\n"
        "8 key w down\n"
        "12 button Jump down\n"
        "14 button Jump up\n"
        "20 axis Mouse X 0.75\n"
        "25 move Cat -42 0.05 4\n"
        "30 focus lost\n"
        "31 pause on\n"
        "40 pause off\n"
        "41 focus gained\n"
        "50 network off\n"
        "55 network on\n"
        "60 axis Vertical 0\n"
        "61 key w up\n"
        "70 pointer 100 650.5\n"
        "71 pointer down 0\n"
        "73 pointer up 0\n");
  auto rec = RunCatgameBinary({"--headless", "--content", CATGAME_CONTENT_DIR,
                               "--scene",    "Mission1",  "--frames",
                               "90",         "--seed",    "11",
                               "--size",     "1600x720",  "--script",
                               "play.txt",   "--prefs",   ":memory:",
                               "--record",   "play.rec",  "--log",
                               "a.log",      "--dump",    "a.json",
                               "--quiet"},
                              root_.string());
  ASSERT_EQ(rec.exit_code, 0) << rec.err;
  std::string recording = ReadAll((root_ / "play.rec").string());
  for (const char* line : {"# seed 11", "# screen 1600x720", "# scene Mission1", "# frames 90", "30 focus lost",
                           "31 pause on", "50 network off", "25 move Cat -42 0.05 4", "71 pointer down 0"})
    EXPECT_NE(recording.find(std::string(line) + "\n"), std::string::npos) << line << " missing in\n" << recording;

  auto replay = RunCatgameBinary({"--content", CATGAME_CONTENT_DIR, "--replay", "play.rec", "--prefs",
                                  ":memory:", "--log", "b.log", "--dump", "b.json", "--quiet"},
                                 root_.string());
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_EQ(ReadAll((root_ / "a.log").string()), ReadAll((root_ / "b.log").string()));
  EXPECT_EQ(ReadAll((root_ / "a.json").string()), ReadAll((root_ / "b.json").string()));

  size_t at = recording.find("\n25 move Cat");
  ASSERT_NE(at, std::string::npos);
  const int line = 2 + static_cast<int>(std::count(recording.begin(), recording.begin() + static_cast<long>(at), '\n'));
  recording.replace(at, 13, "\n25 mvoe Cat");
  Write("broken.rec", recording);
  auto broken = RunCatgameBinary(
      {"--content", CATGAME_CONTENT_DIR, "--replay", "broken.rec", "--prefs", ":memory:", "--dump", "c.json"},
      root_.string());
  EXPECT_EQ(broken.exit_code, 2);
  EXPECT_NE(broken.err.find("broken.rec:" + std::to_string(line) + ": "), std::string::npos) << broken.err;
  EXPECT_FALSE(fs::exists(root_ / "c.json")) << "nothing ran";
}

}  // namespace
