// The catgame program as a shell sees it: --help, refused command lines
// (exit 2, a message naming the flag, nothing written), repeatable headless
// runs, and what a run leaves behind.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "engine/scene/content_folder.h"
#include "run_catgame.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadAll;
using test_support::RunCatgameBinary;

// CATGAME_TEST_DATA has to expand to a string literal, since the compiler joins it with the
// adjacent literal to form the path.
const std::string kData = CATGAME_TEST_DATA "/app";
const std::string kContent = kData + "/content";

// Takes a snapshot of a folder as "path:size" entries, so two snapshots compare equal when no
// entry was added, removed or resized. A set is used because directory iteration order is
// unspecified. A rewrite that keeps the size looks the same here, so callers that care about
// content read the file as well.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> out;
  // Entries that are not regular files count as size 0, because file_size has no meaningful answer
  // for a folder or a FIFO. The type test follows symbolic links, so a link to a file is listed
  // with the size of its target.
  for (auto& e : fs::recursive_directory_iterator(folder))
    out.insert(e.path().string() + ":" + std::to_string(e.is_regular_file() ? fs::file_size(e) : 0));
  return out;
}

TEST(Cli, HelpListsEveryFlag) {
  auto r = RunCatgameBinary({"--help"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* flag : {"--headless", "--demo", "--scene", "--frames", "--dt", "--seed", "--script", "--content",
                           "--prefs", "--log", "--dump", "--screenshot", "--offline", "--quiet", "--help"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag << " is not explained in:\n" << r.out;
  // The prefs subcommand is not a flag, so the loop above does not cover it; its whole usage line
  // is matched literally and must change together with the help text.
  EXPECT_NE(r.out.find("catgame prefs dump|get KEY|set KEY string|int|float VALUE|delete KEY"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Refused command lines

struct BadArgs {
  // Becomes the last part of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P,
  // so it must be unique within its suite and made of characters GoogleTest accepts in names.
  const char* name;
  // The test body also replaces {into_content}, {no_folder}, {twice}, {over_end}, {over_self} and
  // {over_link}, each with the path of a script it wrote. A new placeholder needs an entry in that
  // table, or it reaches the program as plain text.
  std::vector<std::string> args;  // {tmp}, {content}, {script}, {bad_script} are filled in
  // A substring to look for in stderr, not the whole message. Several cases stop right after an
  // opening quote because a temporary path follows, which differs between runs.
  const char* expect;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; it exists so that one test body can serve both the Cli and the
// CliPhone list of cases.
class CliRefusesTest : public testing::TestWithParam<BadArgs> {};

// Builds the same set of scripts and odd targets for each case, fills the placeholders in the
// arguments, then compares both folders before and after the run. A case uses just the files its
// placeholders or {tmp} paths name; the others lie there as bystanders that must stay unchanged.
TEST_P(CliRefusesTest, ExitsTwoNamingTheFlagAndWritesNothing) {
  test_support::ContentFolder tmp;
  std::string script = tmp.Write("run.txt", "3 axis Vertical 1\n");
  // The first line is valid and the second is not, so the expected "bad.txt:2:" shows that the
  // reported number is that of the offending line.
  std::string bad_script = tmp.Write("bad.txt", "1 axis Vertical 1\n2 button Jump maybe\n");
  // Scripts whose dump lines name files that must not be written.
  std::string into_content = tmp.Write("into_content.txt", "2 dump " + kContent + "/scenes/mid.json\n");
  // Only the script is written here; the folder "no" is left out on purpose, so the dump target
  // has no parent folder.
  std::string no_folder = tmp.Write("no_folder.txt", "2 dump " + tmp.Path("no/mid.json") + "\n");
  // Two dumps at different frames, 2 and 4, share one target. The clash appears with the second
  // line, which is why the case expects "twice.txt:2:".
  std::string twice =
      tmp.Write("twice.txt", "2 dump " + tmp.Path("mid.json") + "\n4 dump " + tmp.Path("mid.json") + "\n");
  std::string over_end = tmp.Write("over_end.txt", "2 dump " + tmp.Path("end.json") + "\n");
  // The script's one dump line names the script file itself, so carrying it out would destroy the
  // input of the run.
  std::string over_self = tmp.Write("over_self.txt", "2 dump " + tmp.Path("over_self.txt") + "\n");
  // Targets that are not regular files: a link to someone else's file, a FIFO.
  tmp.Write("theirs.txt", "not ours\n");
  // The link has an existing target, so a write that followed it would change theirs.txt, and a
  // replacement by rename would turn the link into a regular file. The two outcomes are checked
  // separately at the end.
  std::filesystem::create_symlink(tmp.Path("theirs.txt"), tmp.Path("link.json"));
  // Opening a FIFO for writing normally blocks until a reader appears, and nobody reads this one,
  // so the program has to refuse it by its type before opening it, or the test would hang.
  EXPECT_EQ(mkfifo(tmp.Path("fifo").c_str(), 0600), 0);
  std::string over_link = tmp.Write("over_link.txt", "2 dump " + tmp.Path("link.json") + "\n");
  std::vector<std::string> args;
  // Each argument is copied, because the replacement below edits it while the parameter itself is
  // const.
  for (std::string a : GetParam().args) {
    // The first entry spells out the pair type so that the list's type can be deduced; the others
    // convert to it. For each key the first occurrence in the argument is replaced, so
    // "{tmp}/no/d.json" becomes the temporary root followed by "/no/d.json", and "--frames" passes
    // through unchanged.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{tmp}", tmp.root()},
                              {"{content}", kContent},
                              {"{script}", script},
                              {"{bad_script}", bad_script},
                              {"{into_content}", into_content},
                              {"{no_folder}", no_folder},
                              {"{twice}", twice},
                              {"{over_end}", over_end},
                              {"{over_self}", over_self},
                              {"{over_link}", over_link}})
      if (size_t at = a.find(key); at != std::string::npos) a.replace(at, key.size(), value);
    args.push_back(a);
  }
  // Points the prefs store into the watched folder, so a store file created by a refused run would
  // show up as a new entry. As these go last, a case must not end with a flag that lacks its
  // value: --prefs would then follow that flag.
  args.insert(args.end(), {"--prefs", tmp.Path("prefs.db")});
  // Must come after all the fixture files are written and before the program starts, otherwise the
  // test's own files would count as changes.
  std::set<std::string> before = Listing(tmp.root());
  // The shared content folder is watched too, because some cases aim --dump or a script's dump at
  // a file inside it.
  std::set<std::string> content_before = Listing(kContent);

  auto r = RunCatgameBinary(args);
  EXPECT_EQ(r.exit_code, 2) << r.err;
  // rfind with position 0 can match only at the start, so this is a "starts with" test: the
  // message must open with the program's name, with no other output before it.
  EXPECT_EQ(r.err.rfind("catgame: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().expect), std::string::npos) << r.err;
  // Equality works in both directions: a file that vanished or changed its size fails just like a
  // new one.
  EXPECT_EQ(Listing(tmp.root()), before) << "a refused run wrote files";
  EXPECT_EQ(Listing(kContent), content_before);
  // A refusal belongs on stderr; stdout stays empty so that a caller reading it gets no partial
  // log.
  EXPECT_EQ(r.out, "");
  // Reads the content because the listing compares sizes alone, and a same-size overwrite through
  // the link would pass it.
  EXPECT_EQ(test_support::ReadAll(tmp.Path("theirs.txt")), "not ours\n");
  // is_symlink looks at the link itself, not at its target, so this catches a link that was
  // swapped for a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.Path("link.json")));
  // The listing gives a FIFO size 0, the same as an empty regular file, so the type has to be
  // checked on its own.
  EXPECT_TRUE(std::filesystem::is_fifo(tmp.Path("fifo")));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliRefusesTest,
    testing::Values(
        BadArgs{"NegativeFrames",
                {"--headless", "--content", "{content}", "--frames", "-3"},
                "--frames: '-3' is not a frame count"},
        BadArgs{"FramesNotNumber", {"--headless", "--content", "{content}", "--frames", "ten"}, "--frames: 'ten'"},
        BadArgs{"FramesFraction", {"--headless", "--content", "{content}", "--frames", "1.5"}, "--frames: '1.5'"},
        BadArgs{"DtZero",
                {"--headless", "--content", "{content}", "--frames", "1", "--dt", "0"},
                "--dt: 0 is not a frame time"},
        BadArgs{"DtNegative",
                {"--headless", "--content", "{content}", "--frames", "1", "--dt=-0.01"},
                "--dt: -0.01 is not a frame time"},
        BadArgs{"DtNotNumber",
                {"--headless", "--content", "{content}", "--frames", "1", "--dt", "fast"},
                "--dt: 'fast' is not a number"},
        BadArgs{"DtTooLong",
                {"--headless", "--content", "{content}", "--frames", "1", "--dt", "2"},
                "--dt: 2 is not a frame time"},
        BadArgs{"DtRoundsToZero",
                {"--headless", "--content", "{content}", "--frames", "1", "--dt", "1e-50"},
                "--dt: 1e-50 is not a frame time (from 0.000001 to 1 second)"},
        BadArgs{"SeedNotNumber",
                {"--headless", "--content", "{content}", "--frames", "1", "--seed", "abc"},
                "--seed: 'abc'"},
        BadArgs{"SeedNegative", {"--headless", "--content", "{content}", "--frames", "1", "--seed=-5"}, "--seed: '-5'"},
        BadArgs{"UnknownScene",
                {"--headless", "--content", "{content}", "--frames", "1", "--scene", "nowhere"},
                "--scene: no scene 'nowhere'"},
        BadArgs{"UnknownSceneIndex",
                {"--headless", "--content", "{content}", "--frames", "1", "--scene", "42"},
                "(scenes: 0 drop, 1 empty)"},
        BadArgs{"HeadlessWithoutFrames", {"--headless", "--content", "{content}"}, "--headless needs --frames"},
        BadArgs{"UnknownFlag", {"--headless", "--frames", "1", "--fly"}, "--fly"},
        BadArgs{"StrayWord", {"--headless", "--frames", "1", "drop"}, "drop"},
        BadArgs{"EmptyValue", {"--headless", "--frames", "1", "--scene="}, "--scene: needs a value"},
        BadArgs{"ValueIsAFlag",
                {"--headless", "--scene", "--frames", "1"},
                "--scene: needs a value (found the flag --frames)"},
        BadArgs{"ContentMissing", {"--headless", "--frames", "1", "--content", "{tmp}/nope"}, "--content: no folder"},
        BadArgs{"ScriptBadLine",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{bad_script}"},
                "bad.txt:2: button Jump: expected 'down' or 'up', not 'maybe'"},
        BadArgs{"ScriptMissing",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{tmp}/none.txt"},
                "none.txt: cannot read file"},
        BadArgs{"DumpFolderMissing",
                {"--headless", "--content", "{content}", "--frames", "1", "--dump", "{tmp}/no/d.json"},
                "--dump: no folder"},
        BadArgs{"LogOverScript",
                {"--headless", "--content", "{content}", "--frames", "1", "--script", "{script}", "--log", "{script}"},
                "--log: '"},
        BadArgs{"DumpIntoContent",
                {"--headless", "--content", "{content}", "--frames", "1", "--dump", "{content}/scenes/drop.json"},
                "inside the content folder"},
        BadArgs{"LogAndDumpSameFile",
                {"--headless", "--content", "{content}", "--frames", "1", "--log", "{tmp}/x", "--dump", "{tmp}/x"},
                "name the same file"},
        BadArgs{"ScriptDumpIntoContent",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{into_content}"},
                "into_content.txt:1: dump: '"},
        BadArgs{"ScriptDumpFolderMissing",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{no_folder}"},
                "no_folder.txt:1: dump: no folder"},
        BadArgs{"ScriptDumpsOneFileTwice",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{twice}"},
                "twice.txt:2: dump and "},
        BadArgs{"ScriptDumpOverTheEndDump",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{over_end}", "--dump",
                 "{tmp}/end.json"},
                "over_end.txt:1: dump and --dump name the same file"},
        BadArgs{"ScriptDumpOverItself",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{over_self}"},
                "over_self.txt:1: dump: '"},
        BadArgs{"DumpOverALink",
                {"--headless", "--content", "{content}", "--frames", "1", "--dump", "{tmp}/link.json"},
                "link.json' is a symbolic link (only a regular file is replaced)"},
        BadArgs{"LogIntoAFifo",
                {"--headless", "--content", "{content}", "--frames", "1", "--log", "{tmp}/fifo"},
                "--log: '"},
        BadArgs{"ScriptDumpOverALink",
                {"--headless", "--content", "{content}", "--frames", "5", "--script", "{over_link}"},
                "over_link.txt:1: dump: '"},
        BadArgs{"ScreenshotHeadless",
                {"--headless", "--content", "{content}", "--frames", "1", "--screenshot", "{tmp}/s.png"},
                "--screenshot needs a window"}),
    [](const testing::TestParamInfo<BadArgs>& i) { return std::string(i.param.name); });

// --phone: one of the phone screens, with a density a phone can have.
INSTANTIATE_TEST_SUITE_P(
    CliPhone, CliRefusesTest,
    testing::Values(
        BadArgs{"PhoneUnknownSize",
                {"--content", "{content}", "--frames", "1", "--phone", "2000x1000"},
                "--phone: '2000x1000': the screen must be one of 2400x1080, 1600x720, 1280x720"},
        BadArgs{"PhoneDensityNotNumber",
                {"--content", "{content}", "--frames", "1", "--phone", "2400x1080@high"},
                "--phone: '2400x1080@high': the density after '@' must be a whole number of dots per inch, not 'high'"},
        BadArgs{"PhoneDensityEmpty",
                {"--content", "{content}", "--frames", "1", "--phone", "1600x720@"},
                "--phone: '1600x720@': the density after '@' must be a whole number"},
        BadArgs{"PhoneDensityFraction",
                {"--content", "{content}", "--frames", "1", "--phone", "1280x720@267.5"},
                "not '267.5'"},
        BadArgs{"PhoneDensityTooLow",
                {"--content", "{content}", "--frames", "1", "--phone", "2400x1080@99"},
                "--phone: '2400x1080@99': a density of 99 dots per inch is not a phone's (from 100 to 1000)"},
        BadArgs{"PhoneDensityTooHigh",
                {"--content", "{content}", "--frames", "1", "--phone", "2400x1080@1001"},
                "a density of 1001 dots per inch"},
        BadArgs{"PhoneValueIsAFlag",
                {"--content", "{content}", "--frames", "1", "--phone", "--gles"},
                "--phone: needs a value (found the flag --gles)"}),
    [](const testing::TestParamInfo<BadArgs>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Runs

class CliRunTest : public testing::Test {
 protected:
  // The prefs, log and dump names are relative, so they land in whatever working folder the caller
  // gives the process, and two runs can share identical arguments. The content and script paths
  // start from kData and must resolve from that folder too. The seed is fixed to keep runs
  // repeatable.
  std::vector<std::string> DropRun(int frames) const {
    return {"--headless",
            "--content",
            kContent,
            "--scene",
            "drop",
            "--frames",
            std::to_string(frames),
            "--seed",
            "7",
            "--script",
            kData + "/drop_script.txt",
            "--prefs",
            "prefs.db",
            "--log",
            "run.log",
            "--dump",
            "dump.json"};
  }
  // Finds the first object whose "path" equals the given one. The result points into the dump, so
  // the dump must outlive it and stay unmodified. On a const JSON value, operator[] requires the
  // key to exist: the dump needs "objects", and each object examined needs "path".
  const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) const {
    for (auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    // No match gives a null pointer, which callers check before use, or expect, as for the
    // template "Crate".
    return nullptr;
  }
  test_support::ContentFolder tmp;
};

TEST_F(CliRunTest, SameArgumentsGiveTheSameLogAndDump) {
  // Each run gets its own folder; in a shared one the second run would overwrite the first run's
  // files, and could start from the prefs it left.
  fs::create_directories(tmp.Path("a"));
  fs::create_directories(tmp.Path("b"));
  auto a = RunCatgameBinary(DropRun(240), tmp.Path("a"));
  auto b = RunCatgameBinary(DropRun(240), tmp.Path("b"));
  // Fatal checks, since after a failed run the files read below may not exist.
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  std::string log_a = ReadAll(tmp.Path("a/run.log")), dump_a = ReadAll(tmp.Path("a/dump.json"));
  std::string mid_a = ReadAll(tmp.Path("a/mid.json"));
  // The files are compared as raw text, so a change in key order, number formatting or log wording
  // between the two runs fails as well.
  EXPECT_EQ(log_a, ReadAll(tmp.Path("b/run.log")));
  EXPECT_EQ(dump_a, ReadAll(tmp.Path("b/dump.json")));
  EXPECT_EQ(mid_a, ReadAll(tmp.Path("b/mid.json"))) << "the script's dump (relative to the working folder)";
  EXPECT_EQ(a.out, log_a) << "stdout carries the log lines";

  // The script's dump: the clock ran at half rate from frame 60, a crate's
  // body and the windmill's state machine were switched off, the clips show.
  auto mid = nlohmann::json::parse(mid_a);
  EXPECT_EQ(mid["frames"], 80);
  // The first 60 frames count fully and the next 20 at half rate: (60 + 10) / 60 = 1.1667 seconds.
  // At full rate 80 frames would give 1.3333, far outside the tolerance.
  EXPECT_NEAR(mid["time"].get<double>(), (60 + 20 * 0.5) / 60, 1e-4);
  const nlohmann::json* crate1 = Object(mid, "Crate 1");
  ASSERT_NE(crate1, nullptr);
  // Components are addressed by position, so the type is checked first to show that entry 0 really
  // is the body whose switch is tested next.
  EXPECT_EQ(crate1->at("components")[0]["type"], "Body");
  EXPECT_EQ(crate1->at("components")[0]["enabled"], false);
  ASSERT_NE(Object(mid, "Windmill"), nullptr) << mid_a;
  nlohmann::json mill = Object(mid, "Windmill")->at("components");  // a copy: a missing key reads null
  nlohmann::json spin = mill[0]["readings"]["playing"];
  // If "playing" were missing, spin would be null with size 0, so this stops the test before
  // spin[0] is read.
  ASSERT_EQ(spin.size(), 1u) << spin.dump();
  EXPECT_EQ(spin[0]["clip"], "blades_spin");
  EXPECT_EQ(spin[0]["wrapMode"], "Loop");
  EXPECT_EQ(spin[0]["weight"], 1.0);
  EXPECT_EQ(spin[0]["speed"], 1.0);
  // The clip's time has to follow the slowed scene clock, not the frame count. The tolerance of
  // 0.02 is a little more than one frame at 1/60 second (0.0167), which leaves room for a start
  // one frame late.
  EXPECT_NEAR(spin[0]["time"].get<double>(), mid["time"].get<double>(), 0.02) << "played from the first frame";
  // Being switched off does not clear the state machine: the reading on the next line still names
  // the state "Turn".
  EXPECT_EQ(mill[1]["enabled"], false);
  EXPECT_EQ(mill[1]["readings"]["state"], "Turn");

  // And the dump tells what happened: the box fell and settled, the script moved the flag.
  auto dump = nlohmann::json::parse(dump_a);
  EXPECT_EQ(dump["frames"], 240);
  EXPECT_EQ(dump["scene"]["name"], "drop");
  EXPECT_TRUE(dump["gameWide"].is_object());
  const nlohmann::json* box = Object(dump, "Box");
  ASSERT_NE(box, nullptr) << dump_a;
  // The box starts at height 3, as the demo test's output shows. Together with the next check this
  // accepts a final height between 0.2 and 1.0, which leaves the exact resting height to the
  // physics.
  EXPECT_LT(box->at("position")[1].get<float>(), 1.0f) << "the box did not fall";
  EXPECT_GT(box->at("position")[1].get<float>(), 0.2f) << "the box fell through the ground";
  // Crate 1 was already off in the script's dump at 80 frames and is still off at the end, unlike
  // the windmill's state machine, which was turned on again.
  EXPECT_EQ(Object(dump, "Crate 1")->at("components")[0]["enabled"], false);
  const nlohmann::json* mill_end = Object(dump, "Windmill");
  ASSERT_NE(mill_end, nullptr);
  EXPECT_EQ(mill_end->at("components")[1]["enabled"], true) << "switched back on at frame 95";
  const nlohmann::json* flag = Object(dump, "Flag");
  ASSERT_NE(flag, nullptr);
  // JSON arrays compare element by element with no tolerance, which works here because 1, 2 and 3
  // are exact in floating point.
  EXPECT_EQ(flag->at("position"), nlohmann::json::parse("[1.0, 2.0, 3.0]"));
  const nlohmann::json* crate = Object(dump, "Crate 2");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->at("tag"), "Crate");
  // Fatal, so that the component indexing below cannot run on a shorter list. Crate 2's enabled
  // body also shows that switching off Crate 1's body did not affect it.
  ASSERT_EQ(crate->at("components").size(), 3u);
  EXPECT_EQ(crate->at("components")[0]["type"], "Body");
  EXPECT_EQ(crate->at("components")[0]["enabled"], true);
  EXPECT_EQ(crate->at("components")[0]["fields"]["mass"], 2.0);
  EXPECT_EQ(Object(dump, "Crate"), nullptr) << "the template itself is not part of the scene";
}

TEST_F(CliRunTest, QuitEndsTheRunAfterThatFrame) {
  // Frame numbers in a script count from 0, so a quit at frame 5 still lets that frame finish:
  // frames 0 to 5 ran, and the dump reports 6 of the 100 requested.
  std::string script = tmp.Write("quit.txt", "5 quit\n");
  // The scene is chosen by index here; in this content folder index 1 is the scene "empty".
  auto r = RunCatgameBinary({"--headless", "--content", kContent, "--scene", "1", "--frames", "100", "--script", script,
                             "--prefs", ":memory:", "--dump", tmp.Path("d.json"), "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "") << "--quiet prints no log";
  EXPECT_EQ(nlohmann::json::parse(ReadAll(tmp.Path("d.json")))["frames"], 6);
}

TEST_F(CliRunTest, BrokenSceneFailsNamingFileObjectAndField) {
  // The broken scene lives in a content folder of its own, apart from the fixture's tmp, which
  // receives the dump.
  test_support::ContentFolder content;
  content.Write("scenes.json", R"([{"index": 0, "name": "bad", "file": "scenes/bad.json"}])");
  // "mass" holds text where a number is needed. The returned path is kept because the error has to
  // name this very file.
  std::string bad = content.Write("scenes/bad.json", R"({"objects": [{"name": "Crate",
      "components": [{"type": "Body", "fields": {"mass": "heavy"}}]}]})");
  auto r = RunCatgameBinary({"--headless", "--content", content.root(), "--frames", "10", "--prefs",
                             ":memory:", "--dump", tmp.Path("d.json")});
  // Exit code 1 marks a run that failed after its command line was accepted; refused command lines
  // give 2.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("object 'Crate'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("field 'mass'"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(tmp.Path("d.json"))) << "a failed run wrote a dump";
}

// The simulated networks' settings come from the run's content folder: a
// broken file there is reported by its own path (the program's own copy is
// fine and would say nothing).
TEST_F(CliRunTest, NetworkSettingsAreReadFromTheRunsContentFolder) {
  test_support::ContentFolder content;
  content.Write("scenes.json", R"([{"index": 0, "name": "empty", "file": "scenes/empty.json"}])");
  content.Write("scenes/empty.json", R"({"objects": []})");
  // The value after "Admob" is missing on the second line of the text, hence the ":2:" expected
  // after the path.
  std::string networks = content.Write("ads/networks.json", "{\"seed\": 7,\n \"Admob\": }");
  auto r = RunCatgameBinary({"--headless", "--content", content.root(), "--frames", "2", "--prefs", ":memory:"});
  // Unlike a broken scene, broken network settings do not fail the run: it goes on with defaults,
  // and the report goes to stdout with the log.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Simulated ad networks: " + networks + ":2:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; using the defaults"), std::string::npos) << r.out;
}

TEST_F(CliRunTest, ScriptTargetMissingFailsNamingTheLine) {
  std::string script = tmp.Write("s.txt", "# moves\n12 move Nobody 0 0 0\n");
  auto r = RunCatgameBinary({"--headless", "--content", kContent, "--frames", "30", "--script", script, "--prefs",
                             ":memory:", "--dump", tmp.Path("d.json")});
  // The code is 1 and not 2, because a missing object is found when the line is carried out at
  // frame 12, not when the arguments are checked.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("s.txt:2: move: no active object at path 'Nobody' at frame 12"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(tmp.Path("d.json")));
}

TEST_F(CliRunTest, CorruptPrefsAreReportedAndKept) {
  std::string prefs = tmp.Write("prefs.db", "this is not a database, it is a cat sitting on the keyboard");
  // --quiet silences the log on stdout, yet the report about the damaged store must still reach
  // stderr.
  auto r = RunCatgameBinary({"--headless", "--content", kContent, "--frames", "2", "--prefs", prefs, "--quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(prefs), std::string::npos) << "no report of the corrupt store: " << r.err;
  // The name is matched by its "prefs.db.corrupt" prefix, so any suffix is accepted, and the
  // content is checked too, since an empty file of that name would not preserve the data.
  bool kept = false;
  for (auto& e : fs::directory_iterator(tmp.root()))
    if (e.path().filename().string().rfind("prefs.db.corrupt", 0) == 0 &&
        ReadAll(e.path().string()).find("cat sitting") != std::string::npos)
      kept = true;
  EXPECT_TRUE(kept) << "the corrupt file was not kept";
}

TEST_F(CliRunTest, PrefsCommandsReachTheStore) {
  std::string prefs = tmp.Path("p.db");
  // Setting and getting are two separate processes, so the value can reach the second one only
  // through the file named by --prefs.
  auto set = RunCatgameBinary({"prefs", "set", "bestScore", "int", "42", "--prefs", prefs});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  auto get = RunCatgameBinary({"prefs", "get", "bestScore", "--prefs", prefs});
  EXPECT_EQ(get.exit_code, 0) << get.err;
  // Just the value and a newline, with no label, so that a shell script can use the output
  // directly.
  EXPECT_EQ(get.out, "42\n");
}

TEST_F(CliRunTest, DemoTellsWhatHappened) {
  auto r = RunCatgameBinary({"--demo", "--content", kContent, "--scene", "drop", "--frames", "120"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("catgame headless demo", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Scene 0 'drop' loaded"), std::string::npos) << r.out;
  // The scene's nine, and the ad networks' screen kept across loads.
  EXPECT_NE(r.out.find("10 objects"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Ran 120 frames"), std::string::npos) << r.out;
  // The match stops after the arrow: the start position comes from the scene, while the end
  // position depends on the simulation.
  EXPECT_NE(r.out.find("moved: Box (0, 3, 0) -> "), std::string::npos) << r.out;
}

TEST_F(CliRunTest, NoDisplayGivesTheDemo) {
  // Neither --headless nor --demo is passed, so the missing display alone has to select the demo,
  // and the heading must give that reason.
  auto r = RunCatgameBinary({"--content", kContent, "--scene", "empty", "--frames", "3"}, "",
                            {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("catgame headless demo (no display found)", 0), 0u) << r.out;
}

// A real window on a virtual display: the frame after --frames N is saved.
TEST_F(CliRunTest, ScreenshotSavesTheWindowAfterItsFrame) {
  // The shell's "command -v" succeeds only if the tool is found; on machines without it the test
  // is skipped instead of failing.
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  std::string shot = tmp.Path("shot.png");
  // SDL's desktop libraries leak a little at exit; that is not ours to report here.
  auto r = test_support::RunProgram("xvfb-run",
                                    {"-a", "-s", "-screen 0 1280x720x24", CATGAME_BINARY, "--content", kContent,
                                     "--scene", "drop", "--frames", "30", "--screenshot", shot, "--prefs", ":memory:"},
                                    "", {}, {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  int w = 0, h = 0, n = 0;
  // The final 3 asks stb_image for RGB whatever the file holds, so each pixel takes three bytes; n
  // receives the file's own channel count.
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no PNG at " << shot;
  // The window must fill the virtual screen, which was set up as 1280x720 above.
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Sky at the top, ground at the bottom: the scene was drawn, not a cleared screen.
  auto at = [&](int x, int y) {
    // Rows are stored top first without padding. With w = 1280, pixel (640, 5) starts at byte (5 *
    // 1280 + 640) * 3 = 21120.
    return std::vector<int>{px[(y * w + x) * 3], px[(y * w + x) * 3 + 1], px[(y * w + x) * 3 + 2]};
  };
  // Compares one pixel 5 rows below the top with one 5 rows above the bottom, in the middle
  // column; a screen cleared to a single colour would make them equal.
  EXPECT_NE(at(w / 2, 5), at(w / 2, h - 5));
  // The buffer belongs to stb_image and must be released with its own function, after the last use
  // of the lambda, which reads px by reference.
  stbi_image_free(px);
}

}  // namespace
