// The links file. Assumes it is small and read when a screen starts; every
// key is checked, so a misspelt key or a non-web address is an error naming
// the file and the key rather than a share that silently goes nowhere.
#include "game/achievements/links.h"

#include <cctype>
#include <cstdio>

#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/world.h"
#include "game/overlays/resources.h"

namespace game {

namespace {

// The keys a links file may hold. The parser accepts "comment" but never reads its value, so it
// can hold a note of any JSON type; the other three are required.
constexpr const char* kKeys[] = {"comment", "shareHost", "achievementPictures", "pageLink"};

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, so a byte above 0x7F in a signed char must
  // become unsigned first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ReadAddress(const nlohmann::json& j, const std::string& where, std::string& out) {
  if (!j.is_string()) return where + ": expected a web address in quotes";
  std::string url = j.get<std::string>();
  if (!IsWebAddress(url)) return where + ": '" + url + "' is not an http or https address";
  out = std::move(url);
  return "";
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  const std::string lower = Lower(url.substr(0, 8));
  size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (url.size() <= rest) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
  return true;
}

std::string ParseLinkSettings(const std::string& text, const std::string& label, LinkSettings& settings) {
  nlohmann::json j;
  if (std::string e = eng::ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_object()) return label + ": expected an object with shareHost, achievementPictures and pageLink";
  // Unknown keys are looked for before missing ones, so a file with "sharehost" is told about that
  // spelling rather than that shareHost is absent.
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known)
      return label + ": unknown key '" + key + "' (expected shareHost, achievementPictures, pageLink, comment)";
  }
  // Values collect here and move to the caller's settings only after the last check, so an early
  // return leaves those unchanged.
  LinkSettings read;
  for (const char* key : {"shareHost", "achievementPictures", "pageLink"})
    if (!j.contains(key)) return label + ": missing key '" + key + "'";
  if (auto e = ReadAddress(j["shareHost"], label + ": shareHost", read.shareHost); !e.empty()) return e;
  while (!read.shareHost.empty() && read.shareHost.back() == '/') read.shareHost.pop_back();
  const nlohmann::json& pictures = j["achievementPictures"];
  // The exact size match also keeps pictures[i] in range in the loop below.
  if (!pictures.is_array() || pictures.size() != read.achievementPictures.size())
    return label + ": achievementPictures: expected a list of 10 web addresses, achievement 1 first";
  for (size_t i = 0; i < read.achievementPictures.size(); ++i)
    if (auto e = ReadAddress(
            pictures[i],
            label + ": achievementPictures[" + std::to_string(i) + "] (achievement " + std::to_string(i + 1) + ")",
            read.achievementPictures[i]);
        !e.empty())
      return e;
  if (auto e = ReadAddress(j["pageLink"], label + ": pageLink", read.pageLink); !e.empty()) return e;
  settings = std::move(read);
  return "";
}

std::string ReadLinkSettings(const std::string& path, LinkSettings& settings) {
  std::string text;
  if (std::string e = eng::ReadBudgeted(path, eng::FileKind::Settings, text); !e.empty()) return e;
  return ParseLinkSettings(text, path, settings);
}

std::string LinkSettingsPath(eng::World& world) { return ContentRoot(world) + "/links.json"; }

std::string EncodeQueryValue(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps %02X to two digits, so three characters and the terminator fit buf.
  // "a&b" becomes "a%26b".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string ShareAddress(const std::string& host, const std::string& picture) {
  return host + "/sharer/sharer.php?u=" + EncodeQueryValue(picture);
}

bool OpenWebAddress(eng::World& world, const std::string& url) {
  // The complete address is checked here whatever its source, so an empty pageLink left by a
  // failed read stops at this line.
  if (!IsWebAddress(url)) return false;
  world.device().OpenAddress(url);
  return true;
}

}  // namespace game
