// The desktop device: the browser through SDL_OpenURL (SDL starts
// xdg-open directly, no shell parses the address), the screen size as the
// window reports it, and reachability from the network interfaces: some
// interface other than loopback that is up and has an address. The answer is
// kept for a couple of seconds so the game may ask every frame. --offline and
// the F8 loss simulation override it.
#include <SDL2/SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <map>

#include "engine/window.h"
#include "engine/world.h"

namespace eng {

std::vector<NetInterface> ListNetInterfaces() {
  std::vector<NetInterface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  std::map<std::string, size_t> by_name;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    auto [it, added] = by_name.emplace(a->ifa_name, out.size());
    if (added) out.push_back({a->ifa_name, false, false, false});
    NetInterface& n = out[it->second];
    n.up = n.up || (a->ifa_flags & IFF_UP);
    n.loopback = n.loopback || (a->ifa_flags & IFF_LOOPBACK);
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) n.hasAddress = true;
  }
  freeifaddrs(list);
  return out;
}

bool AnyNetworkUp(const std::vector<NetInterface>& interfaces) {
  for (const NetInterface& n : interfaces)
    if (n.up && !n.loopback && n.hasAddress) return true;
  return false;
}

DesktopDevice::DesktopDevice(World& world, Window* window) : world_(world) {
  if (window && window->isOpen()) {
    width_ = window->drawableWidth();
    height_ = window->drawableHeight();
  }
}

void DesktopDevice::OpenAddress(const std::string& url) {
  std::string escaped = EscapeAddress(url);
  std::string scheme;
  for (char c : escaped) {
    if (c == ':') break;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (scheme != "http" && scheme != "https" && scheme != "mailto") {
    world_.log.Line("OpenAddress refused (only http, https and mailto addresses open): " + escaped);
    return;
  }
  world_.log.Line("OpenAddress " + escaped);
  if (SDL_OpenURL(escaped.c_str()) != 0) world_.log.Line(std::string("OpenAddress failed: ") + SDL_GetError());
}

void DesktopDevice::Quit() {
  if (!quit_) world_.log.Line("Quit");
  quit_ = true;
}

Reachability DesktopDevice::reachability() const {
  if (offline_ || simulated_loss_) return Reachability::Offline;
  uint64_t now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  if (!cached_ || static_cast<double>(now - cached_at_ms_) >= recheckSeconds * 1000.0) {
    cached_up_ = listInterfaces && AnyNetworkUp(listInterfaces());
    cached_ = true;
    cached_at_ms_ = now;
  }
  return cached_up_ ? Reachability::LocalNetwork : Reachability::Offline;
}

}  // namespace eng
