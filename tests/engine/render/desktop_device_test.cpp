// The desktop device: reachability from the network interfaces with the
// --offline and simulated-loss overrides, F8 on it, and which addresses it
// is willing to open.
#include <SDL2/SDL.h>

#include "engine/window.h"
#include "render/window_backend.h"
#include "render_fixture.h"

using eng::DesktopDevice;
using eng::NetInterface;
using eng::Reachability;

TEST(DesktopReachability, SomeInterfaceOtherThanLoopbackMustBeUpWithAnAddress) {
  // The three flags of an interface are, in order, up, loopback and has an address. A connection
  // counts with up true, loopback false and an address present, all on the same interface.
  struct Case {
    const char* what;
    std::vector<NetInterface> interfaces;
    bool up;
  } cases[] = {
      {"nothing at all", {}, false},
      {"loopback only", {{"lo", true, true, true}}, false},
      {"wifi up", {{"lo", true, true, true}, {"wlan0", true, false, true}}, true},
      {"wifi down", {{"lo", true, true, true}, {"wlan0", false, false, true}}, false},
      {"cable up without an address", {{"eth0", true, false, false}}, false},
      {"one of two up", {{"eth0", false, false, true}, {"wlan0", true, false, true}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::AnyNetworkUp(c.interfaces), c.up) << c.what;
    eng::World world;
    DesktopDevice device(world, nullptr);
    // Replacing listInterfaces keeps the machine's real network out of the result. The lambda
    // refers to the current case, which outlives this device.
    device.listInterfaces = [&] { return c.interfaces; };
    EXPECT_EQ(device.reachability(), c.up ? Reachability::LocalNetwork : Reachability::Offline) << c.what;
  }
}

TEST(DesktopReachability, OfflineAndSimulatedLossOverrideTheInterfaces) {
  eng::World world;
  DesktopDevice device(world, nullptr);
  // The test changes the cable further down and expects the very next call to notice, so no
  // earlier answer may be reused.
  device.recheckSeconds = 0;
  bool cable = true;
  device.listInterfaces = [&] { return std::vector<NetInterface>{{"eth0", cable, false, true}}; };
  EXPECT_EQ(device.reachability(), Reachability::LocalNetwork);

  device.SetOffline(true);
  EXPECT_EQ(device.reachability(), Reachability::Offline);
  // SetReachable(true) ends a simulated loss but does not lift offline mode. Offline has to be
  // cleared before the next steps, or they would report Offline whatever the simulation did.
  device.SetReachable(true);
  EXPECT_EQ(device.reachability(), Reachability::Offline) << "--offline wins over everything";
  device.SetOffline(false);

  device.SetReachable(false);
  EXPECT_EQ(device.reachability(), Reachability::Offline);
  device.SetReachable(true);
  EXPECT_EQ(device.reachability(), Reachability::LocalNetwork);

  cable = false;
  EXPECT_EQ(device.reachability(), Reachability::Offline) << "the cable came out";

  // F8 through the window toggles this device's simulation.
  cable = true;
  eng::Window window;
  // The key press acts on the world's own device, so a second one is installed and the local one
  // above plays no further part. The world owns it, and the cast holds because its type was chosen
  // here.
  world.SetDevice(std::make_unique<DesktopDevice>(world, nullptr));
  auto& d = static_cast<DesktopDevice&>(world.device());
  d.listInterfaces = [&] { return std::vector<NetInterface>{{"eth0", true, false, true}}; };
  SDL_Event f8{};
  f8.type = SDL_KEYDOWN;
  f8.key.keysym.sym = SDLK_F8;
  f8.key.keysym.scancode = SDL_SCANCODE_F8;
  // Each key-down event flips the simulation, so feeding the same event twice brings the
  // connection back. The interface stays up throughout, which leaves the simulation as the sole
  // cause of the change.
  window.FeedEvent(f8, world);
  EXPECT_TRUE(d.simulatedLoss());
  EXPECT_EQ(d.reachability(), Reachability::Offline);
  window.FeedEvent(f8, world);
  EXPECT_FALSE(d.simulatedLoss());
  EXPECT_EQ(d.reachability(), Reachability::LocalNetwork);
}

TEST(DesktopReachability, TheRealInterfacesCanBeListed) {
  // Every machine this runs on has at least loopback; it never counts.
  auto list = eng::ListNetInterfaces();
  ASSERT_FALSE(list.empty());
  std::vector<NetInterface> loopbacks;
  // Only the loopback entries are kept, so the answer does not depend on whether this machine has
  // a working connection.
  for (const NetInterface& n : list)
    if (n.loopback) loopbacks.push_back(n);
  ASSERT_FALSE(loopbacks.empty());
  EXPECT_FALSE(eng::AnyNetworkUp(loopbacks));
}

TEST(DesktopDevice, OnlyWebAndMailAddressesAreOpenedAndQuitIsLoggedOnce) {
  eng::World world;
  world.log.SetCapture(true);
  DesktopDevice device(world, nullptr);
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "steam://run/1"}) {
    // Clearing first means each check sees only the output of its own address. The last path has
    // no scheme at all, and it must be refused like the others.
    world.log.ClearCaptured();
    device.OpenAddress(url);
    EXPECT_TRUE(world.log.Contains("OpenAddress refused (only http, https and mailto addresses open): " +
                                   eng::EscapeAddress(url)))
        << url;
  }
  // With no window given, the device starts out 1280 wide until SetScreenSize says otherwise.
  EXPECT_EQ(device.screenWidth(), 1280);
  device.SetScreenSize(640, 480);
  EXPECT_EQ(device.screenHeight(), 480);

  EXPECT_FALSE(device.quitRequested());
  device.Quit();
  // A second Quit keeps the request set but adds no second log line.
  device.Quit();
  EXPECT_TRUE(device.quitRequested());
  EXPECT_EQ(world.log.Count("Quit"), 1u);
}
