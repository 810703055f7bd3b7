// The simulated networks' settings (content/ads/networks.json, described in
// docs/ads.md): every key checked, an unknown one named with where it is.
#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

// Turns JSON into SimSettings and stops at the first problem, returning a message that says where
// it is. ReadSimSettings loads the file, ParseSimSettings walks the top level, and ReadNetwork
// handles one network's object. The two parsers fill a local copy that starts from the defaults
// and assign it to `out` only at the end, so a key left out gets its default rather than whatever
// `out` held before.
SimNetworkSettings DefaultSimNetworkSettings() { return SimNetworkSettings{}; }
SimSettings DefaultSimSettings() { return SimSettings{}; }

// ---------------------------------------------------------------------------
// Settings file

namespace {

// `where` grows into the place named in errors: "x.json: Admob" and the key fillRate give "x.json:
// Admob.fillRate".
std::string ReadNetwork(const nlohmann::json& j, const std::string& where, SimNetworkSettings& out) {
  if (!j.is_object()) return where + ": expected an object";
  SimNetworkSettings s = DefaultSimNetworkSettings();
  for (const auto& item : j.items()) {
    // Named references, not a structured binding: the lambdas below capture them.
    const std::string& key = item.key();
    const nlohmann::json& v = item.value();
    std::string at = where;
    at += ".";
    at += key;
    auto number = [&](float& f, float lo, float hi) -> std::string {
      if (!v.is_number()) return at + ": expected a number";
      const double d = v.get<double>();
      // Compared as a double before narrowing, so a fillRate of 1.00000001 is refused although it
      // would round to 1 as a float. The negated form refuses a NaN too.
      if (!(d >= lo && d <= hi))
        return at + ": " + eng::FloatText(static_cast<float>(d)) + " is outside " + eng::FloatText(lo) + ".." +
               eng::FloatText(hi);
      f = static_cast<float>(d);
      return "";
    };
    std::string e;
    if (key == "initSucceeds") {
      if (!v.is_boolean()) return at + ": expected true or false";
      s.initSucceeds = v.get<bool>();
    } else if (key == "initMessage" || key == "errorMessage") {
      if (!v.is_string()) return at + ": expected a string";
      (key == "initMessage" ? s.initMessage : s.errorMessage) = v.get<std::string>();
    } else if (key == "initSeconds") {
      e = number(s.initSeconds, 0, 600);
    } else if (key == "loadSeconds") {
      e = number(s.loadSeconds, 0, 600);
    } else if (key == "fillRate") {
      e = number(s.fillRate, 0, 1);
    } else if (key == "adSeconds") {
      e = number(s.adSeconds, 0, 600);
    } else if (key == "rewardSeconds") {
      e = number(s.rewardSeconds, 0, 600);
    } else if (key == "errorCode") {
      // A number written with a fraction, such as 3.0, is refused as well.
      if (!v.is_number_integer()) return at + ": expected a whole number";
      s.errorCode = v.get<int>();
    } else if (key == "testMode") {
      if (!v.is_boolean()) return at + ": expected true or false";
      s.testMode = v.get<bool>();
    } else if (key == "player") {
      const std::string p = v.is_string() ? v.get<std::string>() : "";
      if (p == "watches")
        s.player = SimPlayer::Watches;
      else if (p == "skips")
        s.player = SimPlayer::Skips;
      else if (p == "fails")
        s.player = SimPlayer::Fails;
      else
        return at + ": expected \"watches\", \"skips\" or \"fails\"";
    } else {
      return at + ": unknown key";
    }
    // Only the ranged numbers report through `e`; the other branches return their errors directly.
    if (!e.empty()) return e;
  }
  out = s;
  return "";
}

}  // namespace

std::string ParseSimSettings(const std::string& text, const std::string& label, SimSettings& out) {
  nlohmann::json j;
  if (auto e = eng::ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_object()) return label + ": expected an object";
  // headlessPlayer and admobWaits have no key here, so a successful parse puts them back to their
  // defaults; a caller that wants other values must set them afterwards, as the world setup does
  // with headlessPlayer.
  SimSettings s = DefaultSimSettings();
  for (auto& [key, v] : j.items()) {
    std::string e;
    if (key == "seed") {
      // Refuses -1 and 1.0, and also a number too large for 64 bits, which the JSON library holds
      // as floating point, so a seed is never wrapped or rounded.
      if (!v.is_number_unsigned()) return label + ": seed: expected a whole number of 0 or more";
      s.seed = v.get<uint64_t>();
    } else if (key == "Admob") {
      e = ReadNetwork(v, label + ": Admob", s.admob);
    } else if (key == "AppLovin") {
      e = ReadNetwork(v, label + ": AppLovin", s.appLovin);
    } else if (key == "Tavalo") {
      e = ReadNetwork(v, label + ": Tavalo", s.tavalo);
    } else {
      std::string msg = label;
      msg += ": ";
      msg += key;
      msg += ": unknown key (expected seed, Admob, AppLovin or Tavalo)";
      return msg;
    }
    if (!e.empty()) return e;
  }
  // Reached only when every key was accepted; a mistake in one network therefore discards the seed
  // and the other networks' values too.
  out = s;
  return "";
}

// The path doubles as the label, so errors from the parser name the file.
std::string ReadSimSettings(const std::string& path, SimSettings& out) {
  std::string text;
  if (auto e = eng::ReadBudgeted(path, eng::FileKind::Settings, text); !e.empty()) return e;
  return ParseSimSettings(text, path, out);
}

}  // namespace game::sdk
