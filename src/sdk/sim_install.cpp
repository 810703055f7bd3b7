// Installing the simulated networks in a world: the SimAds service that
// steps them after each frame, and the world setup that makes every desktop
// and headless run use them.
#include <filesystem>

#include "engine/app.h"
#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/scene_file.h"
#include "engine/window.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

SimAds::~SimAds() {
  if (core) core->Detach();
  // Network A's thread ends (after what it was handed) before the World goes.
  if (admob) admob->Stop();
}

void SimAds::OnAfterFrame(float) {
  if (core) core->Step();
}

SimAds& InstallSimNetworks(eng::World& world, const SimSettings& settings) {
  SimAds& sim = world.GetService<SimAds>();
  sim.core = std::make_shared<SimCore>(world);
  sim.core->headlessPlayer = settings.headlessPlayer;
  sim.admob = std::make_shared<SimAdmob>(sim.core, settings.admob, settings.seed * 3 + 1);
  sim.admob->waits = settings.admobWaits;
  sim.appLovin = std::make_shared<SimAppLovin>(sim.core, settings.appLovin, settings.seed * 3 + 2);
  sim.tavalo = std::make_shared<SimTavalo>(sim.core, settings.tavalo, settings.seed * 3 + 3);
  auto& nets = adsdk::NetworksOf(world);
  nets.admob = sim.admob;
  nets.appLovin = sim.appLovin;
  nets.tavalo = sim.tavalo;
  return sim;
}

// The desktop and headless runs use the simulated networks, set from
// ads/networks.json of the run's content folder (--content) when it is there
// (a broken one is reported and the defaults are used). In every run the ads
// are drawn (a headless run keeps the GUI's record of them) and focus changes
// are the app's trips to the background and back, a headless script's
// `focus` lines too. With a person at the screen (a window, or the replay of a
// window's recording) full-screen ads wait for their close button; headless
// runs close them by themselves.
static const bool kSetup = [] {
  eng::RegisterWorldSetup([](eng::World& world) {
    SimSettings settings = DefaultSimSettings();
    const std::string path = world.contentRoot() + "/ads/networks.json";
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
      if (auto e = ReadSimSettings(path, settings); !e.empty())
        world.log.Line("Simulated ad networks: " + e + "; using the defaults");
    const bool window = dynamic_cast<eng::DesktopDevice*>(&world.device()) != nullptr;
    settings.headlessPlayer = !window && !world.device().personAtScreen();
    InstallSimNetworks(world, settings);
    eng::SceneObject* screen = world.CreateObject("SimAdScreen");
    screen->Attach<SimAdScreen>();
    world.KeepAcrossLoads(screen);
  });
  return true;
}();

}  // namespace game::sdk
