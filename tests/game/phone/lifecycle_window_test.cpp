// The phone's app life, game and all: the shipped splash and main menu in a
// live window with the phone's controls, the store in a real file, and the
// phone's app events put on the window system's own queue as the phone puts
// them there. What the game does about each must follow in order: the
// progress saved before the app is away, the app-open ad shown on the
// return, the low-memory dialog that came while away shown once back, the
// connectivity gate checking again on the return, and the system's ending
// saving once more and quitting.
//
// Needs a display (tests/phone_window.sh runs it under xvfb-run); without one
// it is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/gui.h"
#include "engine/prefs.h"
#include "engine/save_points.h"
#include "engine/scene_file.h"
#include "engine/window.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "sdk/sim_networks.h"

namespace {

namespace fs = std::filesystem;
using eng::PhoneAppEvent;

class PhoneLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    if (!eng::Window::DisplayAvailable()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    game::ResetGameWide();
    folder_ = fs::temp_directory_path() / ("catgame-phone-life-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    store_path_ = (folder_ / "prefs.db").string();
    {
      // Consent was given in an earlier run, so the menu opens on its buttons.
      eng::PrefStore earlier = eng::PrefStore::Open(store_path_);
      earlier.SetString("Privacy", "true");
      ASSERT_TRUE(earlier.Save()) << earlier.lastError();
    }
    world_ = std::make_unique<eng::World>();
    world_->log.SetCapture(true);
    world_->log.SetStdout(false);
    auto prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::Open(store_path_));
    world_->SetPrefs(prefs);
    saves_ = std::make_unique<eng::SavePoints>(prefs, "--prefs " + store_path_, save_errors_);
    saves_->Attach(*world_);

    eng::WindowSettings s = eng::DefaultWindowSettings();
    const eng::PhoneScreen& phone = eng::PhoneScreens().back();  // the smallest: quickest to draw
    s.width = phone.width;
    s.height = phone.height;
    s.resizable = false;
    s.vsync = false;
    s.phoneControls = true;
    s.title = "phone lifecycle test";
    ASSERT_EQ(window_.Open(s), "");
    auto device = std::make_unique<eng::DesktopDevice>(*world_, &window_);
    device_ = device.get();
    // The network is what the test says it is, asked afresh every time.
    device_->listInterfaces = [this] {
      return std::vector<eng::NetInterface>{{"wlan0", network_up_, false, network_up_}};
    };
    device_->recheckSeconds = 0;
    device_->SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
    device_->SetDotsPerInch(phone.dotsPerInch);
    world_->SetDevice(std::move(device));
    ASSERT_EQ(eng::InstallSceneFiles(*world_, {CATGAME_CONTENT_DIR}), "");
    world_->GetService<eng::GuiService>();
    eng::RunWorldSetup(*world_);  // the simulated ad networks, drawn in the window
    // Network A fills every load here (the shipped settings miss one in ten,
    // the first app-open load among them), so the first return finds an ad.
    auto* ads = world_->FindService<game::sdk::SimAds>();
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(ads->admob, nullptr);
    ads->admob->settings.fillRate = 1;
    const eng::SceneEntry* splash = world_->FindScene(0);
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(world_->SwitchSceneNow(*splash), "");
  }
  void TearDown() override {
    world_.reset();
    window_.Close();
    game::ResetGameWide();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  void Frame() {
    window_.PumpEvents(*world_);
    world_->Frame(1.0f / 60);
    window_.Present();
  }
  // Frames until `done` holds, for at most `seconds` of real time (the
  // simulated networks answer on their own threads, in real time).
  bool FramesUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  void Queue(std::initializer_list<PhoneAppEvent> events) {
    for (PhoneAppEvent e : events) ASSERT_EQ(eng::Window::QueueAppEvent(e), "");
  }
  // Index of the first captured log line from `from` on that contains `part`; -1 if none.
  long LineWith(const std::string& part, size_t from = 0) const {
    const auto& lines = world_->log.captured();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<long>(i);
    return -1;
  }
  size_t Lines() const { return world_->log.captured().size(); }
  std::string Log() const {
    std::string all;
    for (const auto& l : world_->log.captured()) all += l + "\n";
    return all;
  }
  // Shown: the object is there and active, with all its parents.
  bool Shown(const std::string& name) const {
    for (eng::SceneObject* o : world_->AllObjects())
      if (o->name == name && !o->isTemplate && !o->IsDestroyed()) return o->activeInTree();
    return false;
  }
  bool KitOn() const { return world_->FindNamed("AdCallScriptPrefab") != nullptr; }
  // What the file on disk holds now (another program's view of the store).
  int StoredCoins() const { return eng::PrefStore::Open(store_path_).GetInt("Coins"); }

  fs::path folder_;
  std::string store_path_;
  std::ostringstream save_errors_;
  eng::Window window_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::SavePoints> saves_;
  eng::DesktopDevice* device_ = nullptr;
  bool network_up_ = true;
};

TEST_F(PhoneLifecycle, TheGameAnswersThePhonesAppEventsInOrder) {
  // The splash with a connection: the kit is on and the main menu follows;
  // network A starts and loads an app-open ad for the first return.
  ASSERT_TRUE(FramesUntil([&] { return LineWith("App Open ad loaded.") >= 0; }, 60)) << Log();
  ASSERT_TRUE(FramesUntil([&] { return world_->activeSceneIndex() == 1; }, 60)) << "no main menu\n" << Log();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(KitOn());
  EXPECT_FALSE(Shown("InternetCheckCanvas"));
  EXPECT_FALSE(Shown("LowMemoryDialogue"));

  // The player earned coins that no save has written yet; the phone takes the
  // app away. The store on disk must hold them before the app is gone.
  world_->prefs().SetInt("Coins", 4321);
  ASSERT_EQ(StoredCoins(), 0);
  size_t away = Lines();
  Queue({PhoneAppEvent::WillEnterBackground, PhoneAppEvent::DidEnterBackground});
  Frame();
  EXPECT_EQ(StoredCoins(), 4321) << "not saved on the way out";
  EXPECT_EQ(save_errors_.str(), "");
  // While away the system runs short of memory; the dialog waits for the player.
  Queue({PhoneAppEvent::LowMemory});
  Frame();
  EXPECT_FALSE(Shown("LowMemoryDialogue")) << "shown while nobody looks";
  EXPECT_TRUE(FramesUntil([&] { return LineWith("App State is Background", away) >= 0; }, 10)) << Log();

  // Back with the connection still there: the gate keeps the kit on, the
  // app-open ad shows, and then the low-memory dialog is up.
  size_t back = Lines();
  Queue({PhoneAppEvent::WillEnterForeground, PhoneAppEvent::DidEnterForeground});
  Frame();
  EXPECT_TRUE(Shown("LowMemoryDialogue")) << "the warning that came while away is not shown on the return";
  EXPECT_TRUE(KitOn());
  EXPECT_FALSE(Shown("InternetCheckCanvas"));
  EXPECT_TRUE(FramesUntil([&] { return LineWith("App Open ad opened.", back) >= 0; }, 20)) << Log();
  const long foreground = LineWith("App State is Foreground", back);
  EXPECT_GE(foreground, 0) << Log();
  EXPECT_LT(foreground, LineWith("App Open ad opened.", back)) << "the ad showed before the return was told";
  EXPECT_EQ(world_->activeSceneIndex(), 1) << "the return changed the scene";

  // Away again, and the connection drops meanwhile: on the return the gate
  // checks again, covers the menu with its canvas and switches the kit off.
  network_up_ = false;
  Queue({PhoneAppEvent::WillEnterBackground, PhoneAppEvent::DidEnterBackground});
  Frame();
  EXPECT_TRUE(KitOn()) << "the gate decided before the return";
  Queue({PhoneAppEvent::WillEnterForeground, PhoneAppEvent::DidEnterForeground});
  Frame();
  EXPECT_TRUE(Shown("InternetCheckCanvas")) << "the gate did not check again on the return";
  EXPECT_FALSE(KitOn());
  EXPECT_FALSE(Shown("LowMemoryDialogue")) << "the return closes the dialog";
  EXPECT_EQ(world_->activeSceneIndex(), 1);

  // The system ends the app: one more save, then the game quits.
  world_->prefs().SetInt("Coins", 5000);
  Queue({PhoneAppEvent::Terminating});
  Frame();
  EXPECT_EQ(StoredCoins(), 5000) << "not saved when the app was ended";
  EXPECT_TRUE(world_->device().quitRequested());
  EXPECT_GE(LineWith("Quit"), 0);
  EXPECT_EQ(save_errors_.str(), "");
}

}  // namespace
