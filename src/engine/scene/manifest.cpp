// The build list of scenes (content/scenes.json): each scene's name, build
// index and file, checked before any scene loads.
#include <filesystem>

#include "engine/file_budget.h"
#include "engine/message_text.h"
#include "scene/loader.h"

namespace eng {

namespace fs = std::filesystem;
using scene_text::Q;
using scene_text::UnknownKey;

SceneFileSettings DefaultSceneFileSettings() { return {DefaultContentRoot().path}; }

// ---------------------------------------------------------------------------
// Manifest

std::string ParseSceneManifest(const std::string& text, const std::string& label, const std::string& content_root,
                               std::vector<SceneEntry>& out) {
  Json j;
  if (auto e = ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_array()) return label + ": expected a list of scenes: [{\"index\": 0, \"name\": ..., \"file\": ...}, ...]";
  // Entries gather here and reach `out` after the last check, so a failed parse leaves the
  // caller's list as it was.
  std::vector<SceneEntry> list;
  // Positions in `list` equal positions in the file, because an entry that fails ends the parse.
  // An index below 0 counts as having none and is left out of the text.
  auto describe = [&](size_t i) {
    const SceneEntry& s = list[i];
    std::string d = "entry " + std::to_string(i) + " (" + Q(s.name);
    if (s.index >= 0) d += ", index " + std::to_string(s.index);
    return d + ")";
  };
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    std::string at = label + ": entry " + std::to_string(i) + ": ";
    if (!e.is_object()) return at + "expected {\"index\", \"name\", \"file\"}";
    for (auto& [k, v] : e.items())
      if (k != "index" && k != "name" && k != "file" && k != "comment")
        return at + UnknownKey(k, {"index", "name", "file"});
    SceneEntry s;
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
      return at + "field 'name': expected the scene's name (a string)";
    s.name = e["name"].get<std::string>();
    // Once the name is known, later messages about this entry include it.
    at = label + ": entry " + std::to_string(i) + " (" + Q(s.name) + "): ";
    if (e.contains("index")) {
      // The range is tested as long long, before the value is narrowed to int. 2.0 is refused
      // because JSON reads it as a float.
      if (!e["index"].is_number_integer() || e["index"].get<long long>() < 0 || e["index"].get<long long>() > 100000)
        return at + "field 'index': expected a whole number 0 or more";
      s.index = e["index"].get<int>();
    }
    if (!e.contains("file") || !e["file"].is_string() || e["file"].get<std::string>().empty())
      return at + "field 'file': expected the scene file's path under the content folder";
    std::string file = e["file"].get<std::string>();
    // Fills s.file with the path that is tested below and kept in the entry; a non-empty result is
    // the reason for refusal.
    if (std::string why = ContentFilePath(content_root, "", file, s.file); !why.empty()) {
      std::string msg = at;
      msg += "field 'file': ";
      msg += why;
      return msg;
    }
    std::error_code ec;
    // With `ec`, a file system error gives false instead of throwing, so it is reported here as
    // well.
    if (!fs::is_regular_file(s.file, ec)) return at + "field 'file': " + Q(file) + ": no such file (" + s.file + ")";
    list.push_back(s);
    // The new entry is already in the list so that `describe` can name it; the bound keeps it from
    // being compared with itself. With three entries, the last is compared with entries 0 and 1.
    for (size_t k = 0; k + 1 < list.size(); ++k) {
      if (list[k].name == s.name)
        return label + ": " + describe(k) + " and " + describe(list.size() - 1) + " have the same name";
      if (s.index >= 0 && list[k].index == s.index)
        return label + ": " + describe(k) + " and " + describe(list.size() - 1) + " have the same build index";
    }
  }
  out = std::move(list);
  return "";
}

// The path doubles as the label, so parse errors name the file. `out` is left alone if reading or
// parsing fails.
std::string ReadSceneManifest(const std::string& content_root, std::vector<SceneEntry>& out) {
  std::string path = (fs::path(content_root) / "scenes.json").string();
  std::string text;
  if (auto e = ReadBudgeted(path, FileKind::Settings, text); !e.empty()) return e;
  return ParseSceneManifest(text, path, content_root, out);
}

}  // namespace eng
