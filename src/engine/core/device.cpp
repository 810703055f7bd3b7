// Web-address escaping and the headless device, which logs what a phone
// would do instead of doing it.
#include "engine/device.h"

#include <cstdio>
#include <cstring>

#include "engine/world.h"

namespace eng {

// Characters that may appear somewhere in a web address: unreserved,
// reserved (gen-delims and sub-delims) and the percent sign itself.
static bool AllowedInUrl(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != 0;
}

std::string EscapeAddress(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (AllowedInUrl(c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

WallTime::duration Device::AwaySpan() const {
  return std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(away_seconds_));
}

WallTime HeadlessDevice::wallClock() const {
  const auto ran = std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(world_.clock.realTime));
  return WallTime{std::chrono::seconds(kHeadlessWallStart)} + ran + AwaySpan();
}

void HeadlessDevice::OpenAddress(const std::string& url) { world_.log.Line("OpenAddress " + url); }

void HeadlessDevice::Quit() {
  if (!quit_) world_.log.Line("Quit");
  quit_ = true;
}

}  // namespace eng
