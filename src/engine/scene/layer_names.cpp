// The layer names (content/layers.json): names for the 32 layers an object
// may be on, beside the built-in "Default" and "RayBlind".
#include <filesystem>

#include "engine/file_budget.h"
#include "engine/physics.h"  // kRayBlindLayer
#include "scene/loader.h"

namespace eng {

namespace fs = std::filesystem;
using scene_text::Q;

LayerTable::LayerTable() : byName{{"Default", 0}, {"RayBlind", kRayBlindLayer}} {}

// Null for an unknown name. The pointer leads into the table itself, so it must not outlive the
// table or a new assignment to it.
const int* LayerTable::Find(const std::string& name) const {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : &it->second;
}

std::vector<std::string> LayerTable::Names() const {
  std::vector<std::string> names;
  for (auto& [name, n] : byName) names.push_back(name);
  return names;
}

// Builds a separate table and hands it over only at the end, so on any error "out" keeps what it
// had.
std::string ParseLayerTable(const std::string& text, const std::string& label, LayerTable& out) {
  Json j;
  if (auto e = ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_object()) return label + ": expected an object of layer names and numbers: {\"SeeThrough\": 8, ...}";
  LayerTable table;
  std::map<int, std::string> by_number;
  // Starts the reverse lookup with the built-in layers, so {"Water": 0} is refused because 0 is
  // already "Default".
  for (auto& [name, n] : table.byName) by_number[n] = name;
  for (auto& [name, v] : j.items()) {
    if (name == "comment") continue;
    const std::string at = label + ": layer " + Q(name) + ": ";
    if (name.empty()) return label + ": a layer name is empty";
    // The type is checked first because get would throw on a string. 8.0 is refused as well, since
    // it is not stored as an integer.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
      return at + "expected a whole number from 0 to 31";
    const int n = static_cast<int>(v.get<long long>());
    // Repeating a built-in layer with its own number is allowed: "Default": 0 passes, "Default": 3
    // is an error.
    if (const int* fixed = table.Find(name)) {
      if (*fixed != n) return at + "is built in as layer " + std::to_string(*fixed) + "; it cannot move";
      continue;
    }
    if (auto it = by_number.find(n); it != by_number.end())
      return at + "layer " + std::to_string(n) + " is already named " + Q(it->second);
    by_number[n] = name;
    table.byName[name] = n;
  }
  out = std::move(table);
  return "";
}

// The file is optional: without it the table is reset to the built-in names and that counts as
// success. A failed read returns before "out" is touched.
std::string ReadLayerTable(const std::string& content_root, LayerTable& out) {
  std::string path = (fs::path(content_root) / "layers.json").string();
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    out = LayerTable();
    return "";
  }
  std::string text;
  if (auto e = ReadBudgeted(path, FileKind::Settings, text); !e.empty()) return e;
  return ParseLayerTable(text, path, out);
}

}  // namespace eng
