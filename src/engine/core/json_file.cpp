// Reading text files and JSON for every kind of content file (scenes,
// templates, the manifest, clips, skins, scripts). JSON errors say where:
// "<label>:<line>:<column>: JSON syntax error: ...", and a key written twice
// in one object is an error too (JSON lets the second silently win).
#include "engine/json_file.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/message_text.h"

namespace eng {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string ContentFilePath(const std::string& root, const std::string& folder, const std::string& name,
                            std::string& out) {
  if (name.empty()) return "the name is empty";
  fs::path p(name);
  if (p.has_root_path()) return QuoteForMessage(name) + " is not a name under the content folder (an absolute path)";
  fs::path inside = (fs::path(folder) / p).lexically_normal();
  if (!inside.empty() && *inside.begin() == "..") return QuoteForMessage(name) + " leaves the content folder";
  out = (fs::path(root) / folder / p).string();
  return "";
}

std::string RefuseFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) ? path + ": is a folder, not a file" : "";
}

namespace {

// Walks parsed-to-be-valid JSON and notes the first key written twice in one
// object (JSON allows it; the second would silently win). A SAX pass keeps
// this linear in the size of the file.
class DuplicateKeys {
 public:
  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(Json::number_integer_t) { return Value(); }
  bool number_unsigned(Json::number_unsigned_t) { return Value(); }
  bool number_float(Json::number_float_t, const std::string&) { return Value(); }
  bool string(std::string&) { return Value(); }
  bool binary(Json::binary_t&) { return Value(); }
  bool start_object(std::size_t) {
    levels_.push_back({});
    return true;
  }
  bool key(std::string& k) {
    Level& top = levels_.back();
    if (!top.keys.insert(k).second) {
      std::string where;
      for (size_t i = 0; i + 1 < levels_.size(); ++i)
        where.append("/").append(levels_[i].array ? std::to_string(levels_[i].index) : levels_[i].key);
      found = "key " + QuoteForMessage(k) + " is written twice in the object at " + (where.empty() ? "/" : where);
      return false;  // one is enough
    }
    top.key = k;
    return true;
  }
  bool end_object() { return End(); }
  bool start_array(std::size_t) {
    levels_.emplace_back();
    levels_.back().array = true;
    return true;
  }
  bool end_array() { return End(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::string found;

 private:
  struct Level {
    bool array = false;
    size_t index = 0;
    std::string key;
    std::set<std::string> keys;
  };
  bool Value() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return true;
  }
  bool End() {
    levels_.pop_back();
    return Value();
  }
  std::vector<Level> levels_;
};

}  // namespace

namespace {

// "line:column" of byte `at` (both from 1).
std::string PlaceOf(const std::string& text, size_t at) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

}  // namespace

std::string ParseJsonText(const std::string& text, const std::string& label, Json& out) {
  // The JSON reader takes a NUL byte for the end of the text, so whatever
  // follows one would be dropped without a word: a file holding one is broken.
  if (size_t nul = text.find('\0'); nul != std::string::npos)
    return label + ":" + PlaceOf(text, nul) + ": a NUL byte in the file (a JSON text holds none)";
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    size_t at = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
    std::string what = e.what();
    // nlohmann's text: "[json.exception.parse_error.101] parse error at line 3, column 5: <what>"
    if (size_t c = what.find("column "); c != std::string::npos)
      if (size_t colon = what.find(": ", c); colon != std::string::npos) what = what.substr(colon + 2);
    return label + ":" + PlaceOf(text, at) + ": JSON syntax error: " + what;
  } catch (const Json::exception& e) {
    return label + ": JSON error: " + e.what();
  }
  DuplicateKeys dup;
  Json::sax_parse(text, &dup);
  if (!dup.found.empty()) return label + ": " + dup.found;
  return "";
}

}  // namespace eng
