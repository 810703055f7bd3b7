// The input script: what each line means, what is refused (with its line
// number), and that every command reaches the world before the frame it
// names, not a frame earlier.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/app.h"
#include "engine/app/run_catgame.h"
#include "engine/scene/content_folder.h"
#include "engine/ui.h"

namespace {

using eng::ScriptOp;

// ---------------------------------------------------------------------------
// Reading

struct BadLine {
  const char* name;
  const char* line;
  // A fragment the error must contain, not the whole message, so several cases check just the
  // telling part of a longer text.
  const char* expect;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ScriptRefusesTest : public testing::TestWithParam<BadLine> {};

// ParseScript returns an empty string on success and the error text on failure. The prefix check
// counts lines from 1, and comments and blank lines count too, so a parser that numbered just the
// commands would report 2 here and fail.
TEST_P(ScriptRefusesTest, NamesTheLineAndWhatIsWrong) {
  // The bad line comes after a comment, a blank line and a good line: it is line 4.
  std::string text = std::string("# a run\n\n0 axis Vertical 1\n") + GetParam().line + "\n5 lowmemory\n";
  eng::Script script;
  // A marker value: a refused text must leave the caller's script as it was, even though a good
  // line was read before the bad one.
  script.file = "untouched";
  std::string err = eng::ParseScript(text, "run.txt", script);
  // rfind with start position 0 can match at the very beginning or not at all, so this is a
  // "starts with" test.
  EXPECT_EQ(err.rfind("run.txt:4: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().expect), std::string::npos) << err;
  EXPECT_EQ(script.file, "untouched");
}

// Every case here must fail while reading, before any world exists. Names are matched by exact
// case, so 'jump' is unknown though 'Jump' is a button. A class name is checked against the
// registered components, which is why ScriptProbes gets a nearest match. In ControlBytesEscaped
// the input holds a real escape byte, while the expected text spells it out as a backslash, x1b
// and the rest, so the message cannot send control codes to a terminal. The lambda turns the case
// name into the test name suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptRefusesTest,
    testing::Values(
        BadLine{"FrameNotANumber", "x axis Vertical 1", "'x' is not a frame number"},
        BadLine{"NegativeFrame", "-1 axis Vertical 1", "'-1' is not a frame number"},
        BadLine{"FrameOnly", "10", "command is missing"},
        BadLine{"UnknownCommand", "10 jump", "unknown command 'jump'"},
        BadLine{"AxisWithoutValue", "10 axis Vertical", "axis needs a name and a value"},
        BadLine{"AxisValueNotNumber", "10 axis Vertical fast", "'fast' is not a number"},
        BadLine{"AxisValueNotFinite", "10 axis Vertical nan", "'nan' is not a number"},
        BadLine{"AxisOutOfRange", "10 axis Horizontal 2", "outside -1..1"},
        BadLine{"ButtonBadState", "12 button Jump pressed", "button Jump: expected 'down' or 'up', not 'pressed'"},
        BadLine{"ButtonWithoutState", "12 button Jump", "button needs a name"},
        BadLine{"KeyUpperCase", "5 key Escape down", "lower case"},
        BadLine{"UnknownAxis", "0 axis Vertcal 1", "unknown axis 'Vertcal' (axes: Vertical, Horizontal, Mouse X"},
        BadLine{"UnknownButton", "12 button jump down", "unknown button 'jump' (buttons: Jump, Fire1, Fire2)"},
        BadLine{"UnknownKey", "5 key esc down", "unknown key 'esc' (keys: a..z, 0..9, f1..f12, space, escape"},
        BadLine{"KeyF13", "5 key f13 down", "unknown key 'f13'"},
        BadLine{"ControlBytesEscaped", "5 key \x1b[2j down", "unknown key '\\x1b[2j'"},
        BadLine{"PointerOneNumber", "20 pointer 640", "pointer takes"},
        BadLine{"PointerBadNumber", "20 pointer 640 top", "'top' is not a number"},
        BadLine{"PointerBadButton", "21 pointer down 3", "not 0, 1 or 2"},
        BadLine{"PressWithoutPath", "30 press", "press needs an object path"},
        BadLine{"MoveShort", "40 move Player 1 0", "move needs an object path and a position"},
        BadLine{"MoveBadNumber", "40 move Player 1 0 z", "'z' is not a number"},
        BadLine{"NetworkBadWord", "50 network maybe", "network: expected 'on' or 'off'"},
        BadLine{"FocusBadWord", "60 focus away", "focus: expected 'gained' or 'lost'"},
        BadLine{"LowMemoryExtra", "70 lowmemory now", "takes nothing"},
        BadLine{"RateMissing", "10 rate", "rate takes one number"},
        BadLine{"RateNotNumber", "10 rate fast", "rate 'fast' is not a number"},
        BadLine{"RateNegative", "10 rate -0.5", "rate -0.5 is outside 0..100"},
        BadLine{"RateTooFast", "10 rate 101", "outside 0..100"},
        BadLine{"SwitchWithoutClass", "20 switch Player off", "switch 'Player': expected PATH:Class"},
        BadLine{"SwitchEmptyClass", "20 switch Player: off", "expected PATH:Class"},
        BadLine{"SwitchWithoutState", "20 switch Player:ScriptProbe", "switch needs PATH:Class and 'on' or 'off'"},
        BadLine{"SwitchUnknownClass", "20 switch City/Dog 1:ScriptProbes off",
                "switch 'City/Dog 1': unknown component class 'ScriptProbes' (nearest: 'ScriptProbe')"},
        BadLine{"SwitchBadState", "20 switch Player:ScriptProbe maybe", "expected 'on' or 'off', not 'maybe'"},
        BadLine{"DumpWithoutFile", "30 dump", "dump needs a file"}),
    [](const testing::TestParamInfo<BadLine>& i) { return std::string(i.param.name); });

struct GoodLine {
  const char* name;
  const char* line;
  // The complete command expected, including the default values of the fields that this kind of
  // line does not set.
  eng::ScriptCommand want;
};
void PrintTo(const GoodLine& c, std::ostream* os) { *os << c.name; }

class ScriptReadsTest : public testing::TestWithParam<GoodLine> {};

// The line is wrapped in leading and trailing blanks and ends in a carriage return plus newline,
// so indented scripts and Windows line ends must read the same as plain ones.
TEST_P(ScriptReadsTest, Command) {
  eng::Script script;
  ASSERT_EQ(eng::ParseScript(std::string("  ") + GetParam().line + "  \r\n", "s.txt", script), "");
  // Checked with ASSERT because the next line indexes the first command.
  ASSERT_EQ(script.commands.size(), 1u);
  const eng::ScriptCommand& got = script.commands[0];
  const eng::ScriptCommand& want = GetParam().want;
  EXPECT_EQ(got.line, 1);
  // From here each field is compared for each kind of command, so a stray value left in a field
  // the command does not use also fails.
  EXPECT_EQ(got.frame, want.frame);
  EXPECT_EQ(got.op, want.op);
  EXPECT_EQ(got.name, want.name);
  // Exact float comparison works because the values in the table, such as -0.5, 4.5 and 0.25, have
  // exact binary forms.
  EXPECT_EQ(got.value, want.value);
  EXPECT_EQ(got.on, want.on);
  EXPECT_EQ(got.button, want.button);
  EXPECT_EQ(got.position, want.position);
  EXPECT_EQ(got.component, want.component);
}

// Builds an expected command. The defaults stand for "not set by this line", so a table row spells
// out arguments up to the last one that matters: a pointer move passes its x and y in position
// with z at 0.
eng::ScriptCommand Cmd(uint64_t frame, ScriptOp op, std::string name = "", float value = 0, bool on = false,
                       int button = 0, eng::Vec3 position = {0, 0, 0}, std::string component = "") {
  eng::ScriptCommand c;
  c.line = 1;
  c.frame = frame;
  c.op = op;
  c.name = std::move(name);
  c.value = value;
  c.on = on;
  c.button = button;
  c.position = position;
  c.component = std::move(component);
  return c;
}

// Names may contain spaces, so the arguments after them are told apart from the end of the line:
// "switch City/Dog 1:ScriptProbe off" gives name "City/Dog 1", component "ScriptProbe" and on
// false, and "move City/Player 1 0 -5" takes its last three words as the position. "pointer"
// yields two different operations, Pointer for two numbers and PointerButton for down or up. Mouse
// X accepts 4.5 although Horizontal is refused beyond -1..1, and a rate of 0 is valid.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptReadsTest,
    testing::Values(
        GoodLine{"Axis", "10 axis Vertical -0.5", Cmd(10, ScriptOp::Axis, "Vertical", -0.5f)},
        GoodLine{"DeltaAxisWithSpace", "3 axis Mouse X 4.5", Cmd(3, ScriptOp::Axis, "Mouse X", 4.5f)},
        GoodLine{"ButtonDown", "12 button Jump down", Cmd(12, ScriptOp::Button, "Jump", 0, true)},
        GoodLine{"ButtonUp", "14 button Jump up", Cmd(14, ScriptOp::Button, "Jump", 0, false)},
        GoodLine{"KeyWithSpace", "5 key left shift down", Cmd(5, ScriptOp::Key, "left shift", 0, true)},
        GoodLine{"KeyF12", "5 key f12 up", Cmd(5, ScriptOp::Key, "f12", 0, false)},
        GoodLine{"KeyDigit", "5 key 7 down", Cmd(5, ScriptOp::Key, "7", 0, true)},
        GoodLine{"Pointer", "20 pointer 640 360", Cmd(20, ScriptOp::Pointer, "", 0, false, 0, {640, 360, 0})},
        GoodLine{"PointerDown", "21 pointer down 1", Cmd(21, ScriptOp::PointerButton, "", 0, true, 1)},
        GoodLine{"PointerUp", "22 pointer up 0", Cmd(22, ScriptOp::PointerButton, "", 0, false, 0)},
        GoodLine{"PressPathWithSpace", "30 press UiRoot/Main Menu/Play",
                 Cmd(30, ScriptOp::Press, "UiRoot/Main Menu/Play")},
        GoodLine{"Move", "40 move City/Player 1 0 -5", Cmd(40, ScriptOp::Move, "City/Player", 0, false, 0, {1, 0, -5})},
        GoodLine{"NetworkOff", "50 network off", Cmd(50, ScriptOp::Network, "", 0, false)},
        GoodLine{"FocusGained", "60 focus gained", Cmd(60, ScriptOp::Focus, "", 0, true)},
        GoodLine{"PauseOn", "61 pause on", Cmd(61, ScriptOp::Pause, "", 0, true)},
        GoodLine{"LowMemory", "70 lowmemory", Cmd(70, ScriptOp::LowMemory)},
        GoodLine{"Quit", "80 quit", Cmd(80, ScriptOp::Quit)},
        GoodLine{"Rate", "90 rate 0.25", Cmd(90, ScriptOp::Rate, "", 0.25f)},
        GoodLine{"RateHolds", "90 rate 0", Cmd(90, ScriptOp::Rate, "", 0)},
        GoodLine{"SwitchPathWithSpaces", "91 switch City/Dog 1:ScriptProbe off",
                 Cmd(91, ScriptOp::Switch, "City/Dog 1", 0, false, 0, {0, 0, 0}, "ScriptProbe")},
        GoodLine{"SwitchOn", "92 switch Player:ScriptProbe on",
                 Cmd(92, ScriptOp::Switch, "Player", 0, true, 0, {0, 0, 0}, "ScriptProbe")},
        GoodLine{"DumpFileWithSpace", "93 dump out/mid run.json", Cmd(93, ScriptOp::Dump, "out/mid run.json")}),
    [](const testing::TestParamInfo<GoodLine>& i) { return std::string(i.param.name); });

TEST(Script, CommandsAreOrderedByFrameThenByLine) {
  eng::Script script;
  ASSERT_EQ(eng::ParseScript("9 button Jump up\n2 button Jump down\n9 lowmemory\n2 axis Vertical 1\n", "s", script),
            "");
  std::vector<std::pair<uint64_t, int>> order;
  for (auto& c : script.commands) order.emplace_back(c.frame, c.line);
  std::vector<std::pair<uint64_t, int>> want = {{2, 2}, {2, 4}, {9, 1}, {9, 3}};
  EXPECT_EQ(order, want);
}

// ---------------------------------------------------------------------------
// Effects

// What a component saw in one frame's OnFrame, plus the notices since the last one.
struct Sample {
  uint64_t frame = 0;
  float vertical = 0, mouse_x = 0;
  bool jump = false, jump_down = false, jump_up = false;
  bool escape = false, escape_down = false;
  eng::Vec2 pointer{0, 0};
  bool pointer_held = false, pointer_down = false, pointer_up = false;
  // True means any reachability other than Offline.
  bool reachable = true;
  // Counts of notices and calls rather than flags, so a notice delivered twice for one command
  // shows up as 2 and fails the cases that ask for exactly 1.
  int focus_lost = 0, focus_gained = 0, paused = 0, low_memory = 0, pokes = 0;
  eng::Vec3 position{0, 0, 0};
  float rate = 1;
  // Stays true when the object carries no Lamp, because OnFrame overwrites it just when it finds
  // one.
  bool lamp_on = true;
};

// Something a script switches on and off beside the probe.
struct Lamp : eng::Component {};
// The initialiser registers the class as a side effect during static initialisation, so the name
// is known by the time a test parses a switch line. The empty lambda declares no operations.
const bool kLamp = eng::RegisterComponent<Lamp>("ScriptLamp", [](auto&) {});

struct Probe : eng::Component {
  // One entry per OnFrame call. The tests rely on the index being equal to the frame number.
  std::vector<Sample> samples;
  // Collects notices that arrive between two OnFrame calls; OnFrame moves them into the sample it
  // is writing.
  Sample next;
  void OnFrame() override {
    auto& in = world().input;
    // Start from the collected notices, then clear them. A notice raised before this frame's
    // OnFrame therefore counts for this frame, and one raised after it would show up in the next
    // sample.
    Sample s = next;
    next = {};
    // Read while the frame is running, when the clock still holds the number of frames already
    // finished: 0 during the first frame.
    s.frame = world().clock.frames;
    s.vertical = in.Axis("Vertical");
    s.mouse_x = in.Axis("Mouse X");
    s.jump = in.ButtonHeld("Jump");
    s.jump_down = in.ButtonWentDown("Jump");
    s.jump_up = in.ButtonWentUp("Jump");
    s.escape = in.KeyHeld("escape");
    s.escape_down = in.KeyWentDown("escape");
    s.pointer = in.pointerPosition();
    s.pointer_held = in.PointerHeld(0);
    s.pointer_down = in.PointerWentDown(0);
    s.pointer_up = in.PointerWentUp(0);
    s.reachable = world().device().reachability() != eng::Reachability::Offline;
    s.position = transform().position();
    s.rate = world().clock.rate;
    if (auto* lamp = sceneObject()->Get<Lamp>()) s.lamp_on = lamp->enabled();
    samples.push_back(s);
  }
  // The conditional picks one of the two counters as an lvalue and the increment applies to that
  // one.
  void OnFocusChange(bool has) override { ++(has ? next.focus_gained : next.focus_lost); }
  // Counts pauses; a resume adds nothing.
  void OnPauseChange(bool p) override { next.paused += p ? 1 : 0; }
  void OnLowMemory() override { ++next.low_memory; }
  void Poke() { ++next.pokes; }
};

// The operation is registered under the string "Poke", which the button's binding in SetUp uses to
// reach the method, so the two strings must stay the same.
const bool kProbe = eng::RegisterComponent<Probe>("ScriptProbe", [](auto& c) { c.Op("Poke", &Probe::Poke); });

struct Effect {
  const char* name;
  const char* script;  // its last command is at frame 5
  // Must be false for the sample of frame 4 and true for that of frame 5.
  std::function<bool(const Sample&)> seen;
};
void PrintTo(const Effect& c, std::ostream* os) { *os << c.name; }

// A player with a probe, and a menu button that pokes it.
class ScriptWorld : public testing::Test {
 protected:
  // The order matters to the dump test, which expects Player as the first object and ScriptProbe
  // as its first component. The parents passed below give the button the path UiRoot/Menu/Play
  // that the scripts use.
  void SetUp() override {
    player_object = world.CreateObject("Player");
    probe = player_object->Attach<Probe>();
    player_object->Attach<Lamp>();
    eng::SceneObject* canvas = world.CreateObject("UiRoot");
    canvas->Attach<eng::UiRoot>();
    eng::SceneObject* menu = world.CreateObject("Menu", canvas);
    eng::SceneObject* play = world.CreateObject("Play", menu);
    auto* button = play->Attach<eng::Button>();
    eng::Binding b;
    // The binding names its target by object, component name and operation name, so a press goes
    // through the registration above and not through a direct call.
    b.object = player_object;
    b.component = "ScriptProbe";
    b.operation = "Poke";
    button->onPress.push_back(b);
  }
  // Parses the text and plays it for the given number of frames. It returns the first error, from
  // reading or from playing, or an empty string. Each call makes a new player that counts from
  // frame 0, but the world is kept, so a second call goes on with the state left by the first.
  std::string Run(const std::string& text, int frames) {
    eng::Script script;
    std::string err = eng::ParseScript(text, "run.txt", script);
    if (!err.empty()) return err;
    eng::ScriptPlayer player(script);
    for (int f = 0; f < frames; ++f) {
      // Commands are applied before the frame they name. On an error the function returns before
      // world.Frame, so the failing frame never runs.
      if (auto e = player.BeforeFrame(world, static_cast<uint64_t>(f)); !e.empty()) return e;
      // A fixed step of one sixtieth of a second, on which the time expected in the dump test is
      // based.
      world.Frame(1 / 60.0f);
    }
    return "";
  }

  eng::World world;
  eng::SceneObject* player_object = nullptr;
  // Points at the component attached to Player, so samples can be read after the run for as long
  // as the world lives.
  Probe* probe = nullptr;
};

// ScriptWorld already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ScriptEffectTest : public ScriptWorld, public testing::WithParamInterface<Effect> {};

TEST_P(ScriptEffectTest, ReachesTheWorldAtItsFrame) {
  ASSERT_EQ(Run(GetParam().script, 8), "");
  ASSERT_EQ(probe->samples.size(), 8u);
  // Confirms that index and frame number agree before samples 4 and 5 are judged by index.
  for (uint64_t f = 0; f < 8; ++f) ASSERT_EQ(probe->samples[f].frame, f);
  EXPECT_FALSE(GetParam().seen(probe->samples[4])) << "seen a frame early";
  EXPECT_TRUE(GetParam().seen(probe->samples[5])) << "not seen at its frame";
}

// Where the wanted state is also the starting state, the script first moves away from it:
// NetworkBackOn goes offline at frame 0 and SwitchBackOn turns the lamp off at frame 1. Without
// that first line the predicate would already hold at frame 4 and the early check would fail.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptEffectTest,
    testing::Values(
        Effect{"AxisHolds", "5 axis Vertical 0.75", [](const Sample& s) { return s.vertical == 0.75f; }},
        Effect{"DeltaAxisLastsOneFrame", "4 axis Mouse X 0\n5 axis Mouse X 3",
               [](const Sample& s) { return s.mouse_x == 3; }},
        Effect{"ButtonDown", "5 button Jump down", [](const Sample& s) { return s.jump && s.jump_down; }},
        Effect{"ButtonUp", "1 button Jump down\n5 button Jump up",
               [](const Sample& s) { return !s.jump && s.jump_up; }},
        Effect{"Key", "5 key escape down", [](const Sample& s) { return s.escape && s.escape_down; }},
        Effect{"PointerMoves", "5 pointer 640 360", [](const Sample& s) { return s.pointer == eng::Vec2(640, 360); }},
        Effect{"PointerDown", "5 pointer down 0", [](const Sample& s) { return s.pointer_held && s.pointer_down; }},
        Effect{"PointerUp", "2 pointer down 0\n5 pointer up 0",
               [](const Sample& s) { return !s.pointer_held && s.pointer_up; }},
        Effect{"Press", "5 press UiRoot/Menu/Play", [](const Sample& s) { return s.pokes == 1; }},
        Effect{"Move", "5 move Player 1 0 5", [](const Sample& s) { return s.position == eng::Vec3(1, 0, 5); }},
        Effect{"NetworkOff", "5 network off", [](const Sample& s) { return !s.reachable; }},
        Effect{"NetworkBackOn", "0 network off\n5 network on", [](const Sample& s) { return s.reachable; }},
        Effect{"FocusLost", "5 focus lost", [](const Sample& s) { return s.focus_lost == 1 && s.focus_gained == 0; }},
        Effect{"FocusGained", "5 focus gained", [](const Sample& s) { return s.focus_gained == 1; }},
        Effect{"Pause", "5 pause on", [](const Sample& s) { return s.paused == 1; }},
        Effect{"LowMemory", "5 lowmemory", [](const Sample& s) { return s.low_memory == 1; }},
        Effect{"Rate", "5 rate 0.5", [](const Sample& s) { return s.rate == 0.5f; }},
        Effect{"SwitchOff", "5 switch Player:ScriptLamp off", [](const Sample& s) { return !s.lamp_on; }},
        Effect{"SwitchBackOn", "1 switch Player:ScriptLamp off\n5 switch Player:ScriptLamp on",
               [](const Sample& s) { return s.lamp_on; }}),
    [](const testing::TestParamInfo<Effect>& i) { return std::string(i.param.name); });

// The commands act at frame 2 and the sample inspected is frame 3. Held states must persist, while
// the went-down flags must be gone and the mouse delta back at 0.
TEST_F(ScriptWorld, OneFrameFlagsLastOneFrame) {
  ASSERT_EQ(Run("2 button Jump down\n2 key escape down\n2 pointer down 0\n2 axis Mouse X 2", 4), "");
  const Sample& after = probe->samples[3];
  EXPECT_TRUE(after.jump);
  EXPECT_FALSE(after.jump_down);
  EXPECT_TRUE(after.escape);
  EXPECT_FALSE(after.escape_down);
  EXPECT_TRUE(after.pointer_held);
  EXPECT_FALSE(after.pointer_down);
  EXPECT_EQ(after.mouse_x, 0);
}

TEST_F(ScriptWorld, QuitAsksTheDeviceToQuit) {
  // Three frames are 0, 1 and 2, so the command for frame 3 is not reached yet.
  ASSERT_EQ(Run("3 quit", 3), "");
  EXPECT_FALSE(world.device().quitRequested());
  // A fourth frame reaches it. This run starts again from script frame 0 in the same world.
  ASSERT_EQ(Run("3 quit", 4), "");
  EXPECT_TRUE(world.device().quitRequested());
}

// A switch reaches objects that are not active, as the dump lists them too.
TEST_F(ScriptWorld, SwitchReachesAnInactiveObject) {
  eng::SceneObject* shelf = world.CreateObject("Shelf", player_object);
  auto* lamp = shelf->Attach<Lamp>();
  shelf->SetActiveOwn(false);
  // The empty result also proves that the path lookup found the inactive child; a missing target
  // would return an error.
  ASSERT_EQ(Run("1 switch Player/Shelf:ScriptLamp off", 3), "");
  EXPECT_FALSE(lamp->enabled());
}

// A dump line writes the world as it is before its frame runs, in the
// end-of-run dump's form, and never leaves half a file.
TEST_F(ScriptWorld, DumpWritesTheWorldBeforeItsFrame) {
  test_support::ContentFolder out;
  std::string mid = out.Path("mid.json");
  // The path is appended as the rest of the dump line. The run goes on for three more frames after
  // the dump, so a file written at the end would show 8 frames rather than 5.
  ASSERT_EQ(Run("2 rate 0.5\n5 dump " + mid, 8), "");
  eng::Json dump = eng::Json::parse(test_support::ReadAll(mid));
  EXPECT_EQ(dump["frames"], 5);
  // Five frames have run: 0 and 1 at rate 1, then 2, 3 and 4 at rate 0.5. That makes 2 + 1.5 = 3.5
  // steps of 1/60 s, about 0.0583 s.
  EXPECT_NEAR(dump["time"].get<double>(), (2 + 3 * 0.5) / 60.0, 1e-6) << "the rate did not hold from frame 2";
  ASSERT_FALSE(dump["objects"].empty());
  EXPECT_EQ(dump["objects"][0]["path"], "Player");
  EXPECT_EQ(dump["objects"][0]["components"][0]["type"], "ScriptProbe");
}

TEST_F(ScriptWorld, DumpThatCannotBeWrittenNamesTheLineAndKeepsTheOldFile) {
  test_support::ContentFolder out;
  // An earlier file stands at the target, so the test can tell whether a failed dump damages it.
  std::string mid = out.Write("mid.json", "older\n");
  eng::Script script;
  ASSERT_EQ(eng::ParseScript("0 axis Vertical 1\n3 dump " + mid, "run.txt", script), "");
  // The loop is written out instead of calling Run because the test needs the player afterwards,
  // and the size limit should cover just the frames.
  eng::ScriptPlayer player(script);
  std::string err;
  {
    // The block bounds the limit's lifetime, so the checks below run outside it.
    test_support::FileSizeLimit full_disk(16);  // a full disk: the dump does not fit
    for (uint64_t f = 0; f < 5 && err.empty(); ++f) {
      err = player.BeforeFrame(world, f);
      if (err.empty()) world.Frame(1 / 60.0f);
    }
  }
  // The dump is the second line of the script, and the message must name that line as well as the
  // target file.
  EXPECT_EQ(err.rfind("run.txt:2: dump " + mid + ": writing failed", 0), 0u) << err;
  EXPECT_NE(err.find("at frame 3"), std::string::npos) << err;
  // Tells a failed write apart from other errors that stop a script.
  EXPECT_TRUE(player.failedWriting());
  EXPECT_EQ(test_support::ReadAll(mid), "older\n");
  std::error_code ec;
  // The ".writing" file beside the target must be gone as well. symlink_status does not follow
  // links, so even a dangling link left under that name would be noticed, and the error_code
  // overload does not throw when nothing is there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(mid + ".writing", ec)));
}

struct MissingTarget {
  const char* name;
  const char* script;
  const char* expect;
};
void PrintTo(const MissingTarget& c, std::ostream* os) { *os << c.name; }

class ScriptTargetTest : public ScriptWorld, public testing::WithParamInterface<MissingTarget> {};

// These scripts read without error, since the target is looked up when the command is due. The run
// must then stop although 10 frames were asked for.
TEST_P(ScriptTargetTest, MissingTargetStopsTheRunNamingTheLine) {
  std::string err = Run(GetParam().script, 10);
  EXPECT_EQ(err.rfind("run.txt:2: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().expect), std::string::npos) << err;
  EXPECT_NE(err.find("frame 3"), std::string::npos) << err;
  // Frames 0, 1 and 2 ran, which leaves three samples; a fourth would mean that frame 3 ran after
  // its command had failed.
  EXPECT_EQ(probe->samples.size(), 3u) << "frames ran after the failing line";
}

// The cases separate a missing object from an object that lacks the component. Playr matches
// nothing and gets the nearest path, Play exists but holds just a Button, Menu exists without a
// button to press, and UiRoot/Menu/Quit does not exist.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptTargetTest,
    testing::Values(MissingTarget{"MoveNobody", "0 axis Vertical 1\n3 move Nobody 1 2 3", "'Nobody'"},
                    MissingTarget{"SwitchNoObject", "0 axis Vertical 1\n3 switch Playr:ScriptLamp off",
                                  "switch Playr:ScriptLamp at frame 3: no object at path 'Playr' (nearest: 'Player')"},
                    MissingTarget{"SwitchNoSuchComponent",
                                  "0 axis Vertical 1\n3 switch UiRoot/Menu/Play:ScriptLamp off",
                                  "'UiRoot/Menu/Play' has no ScriptLamp (it has 'Button')"},
                    MissingTarget{"PressNoButton", "0 axis Vertical 1\n3 press UiRoot/Menu", "UiRoot/Menu"},
                    MissingTarget{"PressNoObject", "0 axis Vertical 1\n3 press UiRoot/Menu/Quit", "UiRoot/Menu/Quit"}),
    [](const testing::TestParamInfo<MissingTarget>& i) { return std::string(i.param.name); });

}  // namespace
