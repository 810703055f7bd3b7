// Recordings: the comment lines a replay reads (and the broken ones it
// refuses, naming the line), and the lines written for what a front end fed
// the world, which a script player must feed a fresh world the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app.h"
#include "engine/app/run_catgame.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that lasts as long as the object, so a test must read its recording before the
// TempFolder goes out of scope.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test programs running side by side apart, and the test's name keeps
    // tests within one program apart. current_test_info() is null outside a running test, so a
    // TempFolder has to be made inside a test body.
    path_ = fs::temp_directory_path() / ("catgame_recording_" + std::to_string(::getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that died before its destructor may have left a folder of
    // this name; its old files must not mix with the new ones.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

const char* kGoodHeader =
    "# catgame recording: replay with catgame --replay FILE\n"
    "# seed 7\n"
    "# frame time 0.02\n"
    "# screen 1600x720\n"
    "# density 270\n"
    "# scene Mission2\n"
    "# network off\n"
    "# watched yes\n"
    "3 axis Vertical 1\n"
    "# frames 40\n";

TEST(RecordingHeader, TheCommentLinesGiveTheRunsSettings) {
  eng::RecordingHeader h;
  ASSERT_EQ(eng::ReadRecordingHeader(kGoodHeader, "rec.txt", h), "");
  EXPECT_EQ(h.seed, 7u);
  EXPECT_FLOAT_EQ(h.frameTime, 0.02f);
  EXPECT_EQ(h.width, 1600);
  EXPECT_EQ(h.height, 720);
  EXPECT_FLOAT_EQ(h.dotsPerInch, 270);
  EXPECT_EQ(h.scene, "Mission2");
  EXPECT_FALSE(h.networkOn);
  EXPECT_TRUE(h.watched);
  EXPECT_EQ(h.frames, 40);
}

// One way to spoil kGoodHeader, and the whole message expected for it.
struct BrokenHeader {
  const char* name;
  // Must occur in kGoodHeader word for word; only its first occurrence is replaced.
  const char* from;  // replaced in the good header
  const char* to;
  const char* error;
};

class BrokenHeaders : public testing::TestWithParam<BrokenHeader> {};

TEST_P(BrokenHeaders, AreRefusedNamingTheLine) {
  const BrokenHeader& c = GetParam();
  std::string text = kGoodHeader;
  size_t at = text.find(c.from);
  // Stops a case whose text no longer matches the header, which would otherwise test an unspoiled
  // recording.
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  eng::RecordingHeader h;
  h.seed = 99;
  EXPECT_EQ(eng::ReadRecordingHeader(text, "rec.txt", h), c.error);
  EXPECT_EQ(h.seed, 99u) << "left as it was";
}

// The name of a case becomes part of the test's name, so it must be unique and made of letters and
// digits. NoScene takes the line out together with its line break, which leaves no line to blame,
// so its message carries no number.
INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenHeaders,
    testing::Values(BrokenHeader{"Seed", "# seed 7", "# seed seven", "rec.txt:2: seed 'seven' is not a whole number"},
                    BrokenHeader{"FrameTime", "# frame time 0.02", "# frame time 0",
                                 "rec.txt:3: frame time '0' is not a number of seconds above 0, at most 1"},
                    BrokenHeader{"Screen", "# screen 1600x720", "# screen 1600 720",
                                 "rec.txt:4: screen '1600 720' is not WIDTHxHEIGHT in pixels"},
                    BrokenHeader{"Density", "# density 270", "# density 5",
                                 "rec.txt:5: density '5' is not a phone's dots per inch (100 to 1000)"},
                    BrokenHeader{"Network", "# network off", "# network maybe",
                                 "rec.txt:7: network: expected 'on' or 'off', not 'maybe'"},
                    BrokenHeader{"Frames", "# frames 40", "# frames -1",
                                 "rec.txt:10: frames '-1' is not a whole number"},
                    BrokenHeader{"NoScene", "# scene Mission2\n", "", "rec.txt: the recording has no '# scene' line"},
                    BrokenHeader{"NotARecording", "# catgame recording", "# a script",
                                 "rec.txt: not a recording (its first comment line is not '# catgame recording')"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Recording and playing back

// What the game reads of the input, as one line to compare frame by frame.
std::string Seen(eng::World& w) {
  // Both loops of the replay test call this after the frame's input and before World::Frame, so
  // the two worlds are compared at the same point. Numbers are printed with the stream's default
  // six digits, enough for the values Feed uses, such as 100.25 and 0.375.
  std::ostringstream s;
  const eng::Input& in = w.input;
  s << "V" << in.Axis("Vertical") << " H" << in.Axis("Horizontal") << " MX" << in.Axis("Mouse X") << " J"
    << in.ButtonHeld("Jump") << in.ButtonWentDown("Jump") << " F2" << in.ButtonHeld("Fire2") << " p" << in.KeyHeld("p")
    << in.KeyWentDown("p") << " ls" << in.KeyHeld("left shift") << " @" << in.pointerPosition().x << ","
    << in.pointerPosition().y << " d" << in.PointerHeld(0) << in.PointerWentDown(0) << in.PointerHeld(1) << " net"
    << (w.device().reachability() != eng::Reachability::Offline);
  return s.str();
}

// Counts the notices the components hear.
class NoticeEar : public eng::Component {
 public:
  // Not owned, and used by the handlers without a check, so it must be set before the first notice
  // is sent.
  std::vector<std::string>* heard = nullptr;
  void OnFocusChange(bool on) override { heard->push_back(std::string("focus ") + (on ? "1" : "0")); }
  void OnPauseChange(bool on) override { heard->push_back(std::string("pause ") + (on ? "1" : "0")); }
  void OnLowMemory() override { heard->push_back("low memory"); }
};

// A front end's feeding, frame by frame, as a window's events would do it.
void Feed(eng::World& w, uint64_t f) {
  eng::Input& in = w.input;
  // Frames 0 and 7 feed nothing: the comparison there covers the state before any input and the
  // state that held inputs leave behind.
  switch (f) {
    case 1:
      in.SetAxisFrom("keyboard", "Vertical", 1);
      in.SetKey("p", true);
      break;
    case 2:
      in.SetAxisFrom("touch", "Horizontal", -0.5f);  // the touch stick's own: written again by the replay's
      in.SetButtonFrom("keyboard", "Jump", true);
      in.SetPointer({100.25f, 33.5f});
      break;
    case 3:
      in.SetPointerButton(0, true);
      in.AddAxisDelta("Mouse X", 0.375f);
      in.SetKey("left shift", true);
      break;
    case 4:
      in.SetPointerButton(0, false);
      in.SetButtonFrom("mouse", "Fire2", true);
      // Jump went down in frame 2, so frame 3 has it held with no new event, and the replay must
      // keep it held as well.
      in.SetButtonFrom("keyboard", "Jump", false);
      w.device().SetReachable(false);
      break;
    case 5:
      in.SetKey("p", false);
      w.SendFocusChange(false);
      w.SendPauseChange(true);
      break;
    case 6:
      // Pause comes back before focus, the reverse of the order in frame 5; the expected list at
      // the end of the test pins both orders.
      w.SendPauseChange(false);
      w.SendFocusChange(true);
      w.SendLowMemory();
      // Two sources change the same axis in one frame: the controller pushes while the keyboard
      // lets go. The replay has to arrive at the same Vertical value that Seen printed live.
      in.SetAxisFrom("controller", "Vertical", -0.25f);
      in.SetAxisFrom("keyboard", "Vertical", 0);
      break;
    default:
      break;
  }
}

TEST(Recording, WhatTheFrontEndFedIsFedAgainByTheReplay) {
  TempFolder dir;
  const std::string file = dir.File("rec.txt");
  constexpr uint64_t kFrames = 8;
  std::vector<std::string> seen_live, heard_live;
  {
    // The live world and its recorder end with this block; only the file and the two lists outside
    // it carry over to the replay.
    eng::World live;
    live.CreateObject("Ear")->Attach<NoticeEar>()->heard = &heard_live;
    eng::InputRecorder rec;
    eng::RecordingHeader h;
    h.scene = "test_ground";
    ASSERT_EQ(rec.Open(file, h, live), "");
    for (uint64_t f = 0; f < kFrames; ++f) {
      // The feeding has to sit between BeforeInput and AfterInput, and the world's frame runs only
      // after both.
      rec.BeforeInput(live);
      Feed(live, f);
      // Null because no script drives this run; the next test passes one, to have its other
      // commands kept.
      rec.AfterInput(live, f, nullptr);
      seen_live.push_back(Seen(live));
      live.Frame(1.0f / 60);
    }
    ASSERT_EQ(rec.Finish(kFrames), "");
  }

  std::string text = test_support::ReadAll(file);
  eng::RecordingHeader h;
  ASSERT_EQ(eng::ReadRecordingHeader(text, "rec.txt", h), "") << text;
  EXPECT_EQ(h.frames, static_cast<int64_t>(kFrames));
  EXPECT_EQ(h.scene, "test_ground");
  eng::Script script;
  // The same text goes through both readers: the header reader takes the settings from the comment
  // lines, and the script parser must accept those lines without treating them as commands.
  ASSERT_EQ(eng::ParseScript(text, "rec.txt", script), "") << text;
  EXPECT_EQ(text.find("Horizontal"), std::string::npos) << "the touch stick's axis is not the player's\n" << text;

  eng::World replay;
  std::vector<std::string> heard_replay;
  replay.CreateObject("Ear")->Attach<NoticeEar>()->heard = &heard_replay;
  eng::ScriptPlayer player(script);
  for (uint64_t f = 0; f < kFrames; ++f) {
    // The recording leaves this axis out, so without this line Horizontal would differ from the
    // live run from frame 2 on.
    if (f == 2) replay.input.SetAxisFrom("touch", "Horizontal", -0.5f);  // the replay's own touch stick
    ASSERT_EQ(player.BeforeFrame(replay, f), "");
    EXPECT_EQ(Seen(replay), seen_live[f]) << "frame " << f << "\n" << text;
    replay.Frame(1.0f / 60);
  }
  EXPECT_EQ(heard_replay, heard_live);
  // Checks the live list by itself, since two empty lists would also be equal.
  EXPECT_EQ(heard_live, (std::vector<std::string>{"focus 0", "pause 1", "pause 0", "focus 1", "low memory"}));
}

// The script is only handed to the recorder and not played, so the test feeds the one input by
// hand.
TEST(Recording, AScriptsCommandsThatAreNotInputAreKept) {
  TempFolder dir;
  eng::Script script;
  ASSERT_EQ(eng::ParseScript("1 press Menu/Play\n2 move Cat 1.5 0 -2\n2 switch Dog A:Speaker off\n"
                             "3 rate 0.5\n3 dump look.json\n4 axis Vertical 1\n",
                             "run.txt", script),
            "");
  eng::World w;
  w.CreateObject("Cat");
  eng::InputRecorder rec;
  ASSERT_EQ(rec.Open(dir.File("rec.txt"), eng::RecordingHeader{}, w), "");
  for (uint64_t f = 0; f < 5; ++f) {
    rec.BeforeInput(w);
    // The expected "4 axis Vertical 1" must come from this call. If the recorder also copied the
    // script's own axis line, the body would hold it twice.
    if (f == 4) w.input.SetAxisFrom("script", "Vertical", 1);  // what the script player does
    rec.AfterInput(w, f, &script);
  }
  ASSERT_EQ(rec.Finish(5), "");
  std::string text = test_support::ReadAll(dir.File("rec.txt"));
  // 13 is the length of "# watched no\n", so the body starts right after that line. This relies on
  // it being the last line of the header, and on a default header being unwatched.
  std::string body = text.substr(text.find("# watched no\n") + 13);
  EXPECT_EQ(body,
            "1 press Menu/Play\n2 move Cat 1.5 0 -2\n2 switch Dog A:Speaker off\n3 rate 0.5\n"
            "4 axis Vertical 1\n# frames 5\n")
      << "dumps are the run's own, input is written from what the world was fed";
}

TEST(Recording, ALineBrokenByHandIsRefusedNamingIt) {
  TempFolder dir;
  eng::World w;
  eng::InputRecorder rec;
  ASSERT_EQ(rec.Open(dir.File("rec.txt"), eng::RecordingHeader{}, w), "");
  for (uint64_t f = 0; f < 3; ++f) {
    rec.BeforeInput(w);
    if (f == 1) w.input.SetKey("space", true);
    // Gives the recording an input line after the one to be broken, so the error has to name the
    // right line and not just the last one.
    if (f == 2) w.input.SetPointer({10, 20});
    rec.AfterInput(w, f, nullptr);
  }
  ASSERT_EQ(rec.Finish(3), "");
  std::string text = test_support::ReadAll(dir.File("rec.txt"));
  size_t at = text.find("1 key space down");
  ASSERT_NE(at, std::string::npos) << text;
  // 16 is the length of "1 key space down"; the line break after it stays, so the lines below keep
  // their numbers.
  text.replace(at, 16, "1 key space dwn");
  int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  eng::Script script;
  EXPECT_EQ(eng::ParseScript(text, "rec.txt", script),
            "rec.txt:" + std::to_string(line) + ": key space: expected 'down' or 'up', not 'dwn'");
}

}  // namespace
