// A headless run inside the test program, with components of its own: what
// the device logs, when the run stops, what the dump holds, and that the
// preference store is saved only by a clean end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/scene/content_folder.h"
#include "engine/scene_file.h"

namespace {

// Opens a web page and quits at a chosen frame; counts visits in the store
// and notes whether the network was there at the start.
struct Opener : eng::Component {
  std::string url;
  int frame = 0;
  bool online = false;
  int updates = 0;
  static inline int last_updates = 0;
  void OnFirstFrame() override {
    eng::PrefStore& p = world().prefs();
    p.SetInt("visits", p.GetInt("visits") + 1);
    online = world().device().reachability() != eng::Reachability::Offline;
  }
  void OnFrame() override {
    last_updates = ++updates;
    if (static_cast<int>(world().clock.frames) == frame) {
      world().device().OpenAddress(url);
      world().device().Quit();
    }
  }
};
const bool kOpener = eng::RegisterComponent<Opener>("RunTestOpener", [](auto& c) {
  c.Field("url", &Opener::url);
  c.Field("frame", &Opener::frame);
  c.Field("online", &Opener::online);
});

// Counts its GUI passes.
struct PassCounter : eng::Component {
  static inline int passes = 0;
  void OnGuiPass() override { ++passes; }
};
const bool kPassCounter = eng::RegisterComponent<PassCounter>("RunTestPassCounter", [](auto&) {});

int g_rats = 0;
const bool kGameWide = [] {
  eng::RegisterGameWideDump([] { return eng::Json{{"ratsCaught", g_rats}}; });
  return true;
}();

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunTest : public testing::Test {
 protected:
  void SetUp() override {
    content.Write("scenes.json", R"([{"index": 0, "name": "shop", "file": "scenes/shop.json"}])");
    content.Write("scenes/shop.json", R"({"objects": [{"name": "Shop", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "RunTestOpener", "fields": {"url": "https://example.com/cat?x=1", "frame": 4}}]}]})");
    s.headless = true;
    s.frames = 100;
    s.content = content.root();
    s.prefs = out.Path("prefs.db");
    s.log = out.Path("run.log");
    s.dump = out.Path("dump.json");
    s.quiet = true;
  }
  int Run() { return eng::RunApp(s, stdout_, stderr_); }
  int Visits() {
    eng::PrefStore p = eng::PrefStore::Open(s.prefs);
    return p.GetInt("visits");
  }

  test_support::ContentFolder content;
  test_support::ContentFolder out;
  eng::AppSettings s = eng::DefaultAppSettings();
  std::ostringstream stdout_, stderr_;
};

TEST_F(RunTest, OpenedPageIsLoggedAndQuitEndsTheRunAfterThatFrame) {
  g_rats = 3;
  ASSERT_EQ(Run(), 0) << stderr_.str();
  EXPECT_EQ(Slurp(s.log), "OpenAddress https://example.com/cat?x=1\nQuit\n");
  EXPECT_EQ(Opener::last_updates, 5) << "frames ran after the quit";
  eng::Json dump = eng::Json::parse(Slurp(s.dump));
  EXPECT_EQ(dump["frames"], 5);
  EXPECT_EQ(dump["gameWide"]["ratsCaught"], 3);
  ASSERT_EQ(dump["objects"].size(), 1u);
  const eng::Json& shop = dump["objects"][0];
  EXPECT_EQ(shop["path"], "Shop");
  EXPECT_EQ(shop["position"], eng::Json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_NEAR(shop["rotation"][1].get<double>(), 90, 1e-3);
  EXPECT_EQ(shop["components"][0]["type"], "RunTestOpener");
  EXPECT_EQ(shop["components"][0]["fields"]["url"], "https://example.com/cat?x=1");
  EXPECT_EQ(shop["components"][0]["fields"]["frame"], 4);
}

TEST_F(RunTest, StoreIsSavedOnlyByACleanEnd) {
  ASSERT_EQ(Run(), 0) << stderr_.str();
  EXPECT_EQ(Visits(), 1);
  // The same run, but the script fails at frame 2: nothing of it is saved.
  s.script = out.Write("fail.txt", "2 move Nobody 0 0 0\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(stderr_.str().find("fail.txt:1: move: no active object at path 'Nobody'"), std::string::npos)
      << stderr_.str();
  EXPECT_EQ(Visits(), 1);
}

TEST_F(RunTest, OfflineRunHasNoNetwork) {
  ASSERT_EQ(Run(), 0) << stderr_.str();
  EXPECT_EQ(eng::Json::parse(Slurp(s.dump))["objects"][0]["components"][0]["fields"]["online"], true);
  s.offline = true;
  ASSERT_EQ(Run(), 0) << stderr_.str();
  EXPECT_EQ(eng::Json::parse(Slurp(s.dump))["objects"][0]["components"][0]["fields"]["online"], false);
}

// A scene with no canvas still gets its immediate-mode GUI passes: a HUD
// drawn only with the immediate calls must show and answer its keys.
TEST_F(RunTest, ASceneWithoutCanvasesStillHasGuiPasses) {
  content.Write("scenes/shop.json",
                R"({"objects": [{"name": "Hud", "components": [{"type": "RunTestPassCounter"}]}]})");
  s.frames = 3;
  PassCounter::passes = 0;
  ASSERT_EQ(Run(), 0) << stderr_.str();
  EXPECT_GE(PassCounter::passes, 3 * 2) << "a layout and a repaint pass in every frame";
}

// The phone profile's screens: each size with its own density, or the one
// given after '@'.
TEST(Cli, PhoneScreenSizesAndDensities) {
  struct Case {
    const char* value;
    int width, height;
    float dots_per_inch;
  };
  for (const Case& c : {Case{"2400x1080", 2400, 1080, 400}, Case{"1600x720", 1600, 720, 270},
                        Case{"1280x720", 1280, 720, 267}, Case{"2400x1080@480", 2400, 1080, 480},
                        Case{"1280x720@100", 1280, 720, 100}, Case{"1600x720@1000", 1600, 720, 1000}}) {
    SCOPED_TRACE(c.value);
    const char* argv[] = {"catgame", "--phone", c.value};
    eng::AppSettings s;
    std::ostringstream out, err;
    ASSERT_EQ(eng::ParseCommandLine(3, argv, s, out, err), -1) << err.str();
    EXPECT_EQ(s.phoneScreen.width, c.width);
    EXPECT_EQ(s.phoneScreen.height, c.height);
    EXPECT_EQ(s.phoneScreen.dotsPerInch, c.dots_per_inch);
  }
  eng::AppSettings none;
  const char* argv[] = {"catgame"};
  std::ostringstream out, err;
  ASSERT_EQ(eng::ParseCommandLine(1, argv, none, out, err), -1);
  EXPECT_EQ(none.phoneScreen.width, 0) << "no --phone, no phone screen";
  EXPECT_EQ(none.phoneScreen.dotsPerInch, 0);
}

}  // namespace
