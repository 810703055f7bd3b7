// `catgame prefs dump|get|set|delete`, for players and testers poking at
// their settings without starting the game.
//
// The whole command line is checked (including the VALUE of `set`) before the
// store is opened, so a mistake never touches the file. Floats are printed in
// the shortest text that reads back to the same float (std::to_chars), so
// `dump` output can be fed back through `set` without drift. In `dump`, tabs,
// newlines, carriage returns and backslashes inside keys and strings are
// written as \t \n \r \\ so that every key stays on one line.
//
// `set` and `delete` take the store's lock first (engine/store_lock.h), so
// they are refused while a game runs on the store; `dump` and `get` only
// look: they open the store read-only, never create it, and report a file
// that is not a store without moving or mending it. A store that cannot be
// opened at all fails every command with exit 1.

#include "engine/prefs_cli.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/number_text.h"
#include "engine/prefs.h"
#include "engine/store_lock.h"

namespace eng {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::ostream& os) {
  os << "usage: catgame prefs COMMAND [--prefs PATH]\n"
        "commands:\n"
        "  dump                           print KEY<TAB>TYPE<TAB>VALUE for every key, sorted by key\n"
        "  get KEY                        print the value of KEY\n"
        "  set KEY string|int|float VALUE set KEY and save\n"
        "  delete KEY                     delete KEY and save\n"
        "options:\n"
        "  --prefs PATH   the preference file (default: prefs.db in the per-user data folder)\n"
        "  --             everything after this is a key, type or value, even if it starts with --\n";
}

int UsageError(std::ostream& err, const std::string& what) {
  err << "prefs: " << what << "\n";
  PrintUsage(err);
  return kExitUsage;
}

const char* TypeName(const PrefStore::Value& v) {
  switch (v.index()) {
    case 0:
      return "string";
    case 1:
      return "int";
    default:
      return "float";
  }
}

std::string FormatFloat(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::string FormatValue(const PrefStore::Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  return FormatFloat(std::get<float>(v));
}

std::string EscapeForDump(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// An int as the engine reads whole numbers: an optional '-' or '+', digits.
std::optional<PrefStore::Value> ParseInt(const std::string& text, std::string* error) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const bool all_digits =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  uint64_t v = 0;
  if (!all_digits) {
    *error = "'" + text + "' is not a valid value for type int (expected a whole number like 42 or -7)";
  } else if (!ParseWhole(digits, v, 64) || v > (negative ? 2147483648u : 2147483647u)) {
    *error = "'" + text + "' is out of range for type int";
  } else {
    return PrefStore::Value(static_cast<int>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v)));
  }
  return std::nullopt;
}

// A float as the engine reads numbers: finite only (nan and the infinities
// would be stored, then read back into the game as a volume or a speed).
std::optional<PrefStore::Value> ParseFloat(const std::string& text, std::string* error) {
  float f = 0;
  if (ParseNumber(text, f)) return PrefStore::Value(f);
  // A number too large for a float, or even for a double ("1e999"), is out of range.
  double d = 0;
  const bool number_form = text.find_first_not_of("0123456789.eE+-") == std::string::npos;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ParseNumber(text, d) || (number_form && ec == std::errc::result_out_of_range && end == text.data() + text.size()))
    *error = "'" + text + "' is out of range for type float";
  else
    *error = "'" + text + "' is not a valid value for type float (expected a finite number like 0.5 or -1e3)";
  return std::nullopt;
}

// Parses VALUE of `set` as `type`; on failure says what is wrong with it.
std::optional<PrefStore::Value> ParseValue(const std::string& type, const std::string& text, std::string* error) {
  if (type == "string") return PrefStore::Value(text);
  if (type == "int") return ParseInt(text, error);
  if (type == "float") return ParseFloat(text, error);
  *error = "unknown type '" + type + "' for '" + text + "' (expected string, int or float)";
  return std::nullopt;
}

void SetValue(PrefStore& store, const std::string& key, const PrefStore::Value& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) {
    store.SetString(key, *s);
  } else if (const int* i = std::get_if<int>(&v)) {
    store.SetInt(key, *i);
  } else {
    store.SetFloat(key, std::get<float>(v));
  }
}

// Saves after set/delete; on failure explains, without repeating the open report.
int SaveOrFail(PrefStore& store, const std::string& report, std::ostream& err) {
  if (store.Save()) return kExitOk;
  if (store.lastError() != report) err << store.lastError() << "\n";
  err << "prefs: nothing was written to " << store.path() << "\n";
  return kExitFailed;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> prefs_path;
  std::vector<std::string> words;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Single-dash words are values ("set volume int -3"), never options.
    if (options_done || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      words.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
    } else if (a == "--help") {
      PrintUsage(out);
      return kExitOk;
    } else if (a == "--prefs" || a.compare(0, 8, "--prefs=") == 0) {
      std::string value;
      if (a == "--prefs") {
        if (i + 1 >= args.size()) return UsageError(err, "--prefs needs a file path");
        value = args[++i];
      } else {
        value = a.substr(8);
      }
      if (value.empty()) return UsageError(err, "--prefs needs a file path");
      if (prefs_path) return UsageError(err, "--prefs given more than once");
      prefs_path = value;
    } else {
      return UsageError(err, "unknown option '" + a + "'");
    }
  }

  if (words.empty()) return UsageError(err, "missing command");
  const std::string& command = words[0];
  struct Shape {
    const char* command;
    size_t words;
    const char* usage;
  };
  static constexpr Shape kShapes[] = {
      {"dump", 1, "dump takes no arguments"},
      {"get", 2, "get takes one KEY"},
      {"set", 4, "set takes KEY, a type (string, int or float) and VALUE"},
      {"delete", 2, "delete takes one KEY"},
  };
  if (command == "help") {
    PrintUsage(out);
    return kExitOk;
  }
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes) {
    if (command == s.command) shape = &s;
  }
  if (shape == nullptr) return UsageError(err, "unknown command '" + command + "'");
  if (words.size() != shape->words) return UsageError(err, shape->usage);

  std::optional<PrefStore::Value> new_value;
  if (command == "set") {
    std::string error;
    new_value = ParseValue(words[2], words[3], &error);
    if (!new_value) {
      err << "prefs: " << error << "; nothing was written\n";
      return kExitUsage;
    }
  }

  std::string path = prefs_path ? *prefs_path : DefaultPrefsPath();
  if (path.empty()) {
    err << "prefs: could not find the per-user data folder (" << SDL_GetError() << "); pass --prefs PATH\n";
    return kExitFailed;
  }
  // A change while a game holds the store would be overwritten by the game's
  // next save; looking is always allowed.
  StoreLock lock;
  if (command == "set" || command == "delete") {
    if (auto e = lock.Take(path); !e.empty()) {
      err << "prefs: " << e << "; nothing was written\n";
      return kExitFailed;
    }
  }
  std::string report;
  const bool look = command == "dump" || command == "get";
  PrefStore store = look ? PrefStore::OpenToLook(path, &report) : PrefStore::Open(path, &report);
  if (!report.empty()) err << report << "\n";
  // Nothing to show from a store that could not be read: the report said why.
  if (!store.opened() && (command == "dump" || command == "get")) return kExitFailed;

  if (command == "dump") {
    for (const std::string& key : store.Keys()) {
      PrefStore::Value v = *store.Get(key);
      out << EscapeForDump(key) << '\t' << TypeName(v) << '\t' << EscapeForDump(FormatValue(v)) << '\n';
    }
    return kExitOk;
  }
  const std::string& key = words[1];
  if (command == "set") {
    SetValue(store, key, *new_value);
    return SaveOrFail(store, report, err);
  }
  std::optional<PrefStore::Value> current = store.Get(key);
  if (!current) {
    err << "prefs: no key '" << key << "' in " << path << "\n";
    return kExitFailed;
  }
  if (command == "get") {
    out << FormatValue(*current) << '\n';
    return kExitOk;
  }
  store.DeleteKey(key);
  return SaveOrFail(store, report, err);
}

}  // namespace eng
