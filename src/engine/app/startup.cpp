// Start-up checks everything it can before it writes anything: flags and
// their values, the content folder and its manifest, the scene, the script,
// and that no output file (--log, --dump, --screenshot) would land on an
// input (the script, the preference file, the content). Only then are the
// log opened, the preference store opened and the scene loaded.
#include <filesystem>
#include <map>

#include "app/session.h"
#include "engine/number_text.h"
#include "engine/output_file.h"
#include "engine/window.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMemoryPrefs = ":memory:";

std::string Canon(const std::string& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p : c.string();
}

// The parts of a message, one after the other.
template <class... Parts>
std::string Text(const Parts&... parts) {
  std::string text;
  (text += ... += parts);
  return text;
}

bool Inside(const std::string& file, const std::string& folder) {
  std::string f = Canon(file), d = Canon(folder);
  if (!d.empty() && d.back() != '/') d += '/';
  return f.rfind(d, 0) == 0;
}

}  // namespace

int Session::Prepare(bool in_memory_prefs_by_default) {
  content_ = s_.content.empty() ? DefaultSceneFileSettings().contentRoot : s_.content;
  std::error_code ec;
  if (!fs::is_directory(content_, ec)) return Usage(err_, "--content: no folder '" + content_ + "'");

  prefs_path_ = s_.prefs.empty() ? (in_memory_prefs_by_default ? kMemoryPrefs : DefaultPrefsPath()) : s_.prefs;

  Script script;
  if (!s_.script.empty()) {
    if (auto e = ReadScript(s_.script, script); !e.empty()) return Usage(err_, e);
    if (s_.frames >= 0)
      for (auto& c : script.commands)
        if (c.frame >= static_cast<uint64_t>(s_.frames)) {
          err_ << "catgame: note: " << script.file << ":" << c.line << ": frame " << c.frame
               << " is not reached (the run has " << s_.frames << " frames)\n";
          break;
        }
  }
  if (int code = CheckOutputs(script); code >= 0) return code;
  if (!s_.script.empty()) player_ = std::make_unique<ScriptPlayer>(std::move(script));

  if (auto e = InstallSceneFiles(world_, {content_}); !e.empty()) return Failed(err_, e);
  if (int code = FindStartScene(); code >= 0) return code;

  // One game per store: a second copy would write back its own view over ours.
  if (prefs_path_ != kMemoryPrefs)
    if (auto e = lock_.Take(prefs_path_); !e.empty()) return Failed(err_, "--prefs: " + e);

  // Nothing is wrong with the command line: outputs and the store may be touched now.
  world_.log.SetStdout(!s_.quiet);
  if (!s_.log.empty() && !world_.log.OpenFile(s_.log)) return Usage(err_, "--log: cannot write '" + s_.log + "'");
  if (s_.content.empty()) world_.log.Line("Content: " + content_ + ", " + DefaultContentRoot().where);
  if (prefs_path_ == kMemoryPrefs) {
    prefs_ = std::make_shared<PrefStore>(PrefStore::InMemory());
  } else {
    std::string report;
    // A store another program holds at start-up is waited for, with a line while waiting.
    StoreBusyWait wait;
    wait.say = [this](const std::string& line) {
      err_ << "catgame: " << line << "\n";
      world_.log.Line(line);
    };
    prefs_ = std::make_shared<PrefStore>(PrefStore::Open(prefs_path_, &report, wait));
    if (!report.empty()) err_ << "catgame: " << report << "\n";
  }
  world_.SetPrefs(prefs_);
  saves_ = std::make_unique<SavePoints>(prefs_, "--prefs " + prefs_path_, err_);
  saves_->Attach(world_);
  world_.random.Seed(s_.seed);
  return -1;
}

int Session::CheckOutputs(const Script& script) {
  // The store is written too: the same rule holds for it.
  if (prefs_path_ != kMemoryPrefs)
    if (auto e = CheckOutputTarget(prefs_path_); !e.empty()) return Usage(err_, Text("--prefs: ", e));
  std::vector<std::pair<std::string, std::string>> outputs;  // flag, path
  if (!s_.log.empty()) outputs.emplace_back("--log", s_.log);
  if (!s_.dump.empty()) outputs.emplace_back("--dump", s_.dump);
  if (!s_.screenshot.empty()) outputs.emplace_back("--screenshot", s_.screenshot);
  if (!s_.record.empty()) outputs.emplace_back("--record", s_.record);
  for (auto& c : script.commands)
    if (c.op == ScriptOp::Dump) outputs.emplace_back(script.file + ":" + std::to_string(c.line) + ": dump", c.name);
  std::vector<std::pair<std::string, std::string>> inputs;
  if (!s_.script.empty()) inputs.emplace_back("--script", s_.script);
  if (prefs_path_ != kMemoryPrefs) inputs.emplace_back("--prefs", prefs_path_);
  std::map<std::string, std::string> seen;
  for (auto& [flag, path] : outputs) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (fs::is_directory(path, ec)) return Usage(err_, Text(flag, ": '", path, "' is a folder"));
    // Only a regular file (or a new one) is ever replaced: never a link, a device or a FIFO.
    if (auto e = CheckOutputTarget(path); !e.empty()) return Usage(err_, Text(flag, ": ", e));
    if (!parent.empty() && !fs::is_directory(parent, ec))
      return Usage(err_, Text(flag, ": no folder '", parent.string(), "' to write '", path, "' into"));
    if (Inside(path, content_))
      return Usage(err_, Text(flag, ": '", path, "' is inside the content folder; write it somewhere else"));
    for (auto& [in_flag, in_path] : inputs)
      if (Canon(path) == Canon(in_path))
        return Usage(err_, Text(flag, ": '", path, "' is the ", in_flag, " file; it would be overwritten"));
    if (auto [it, fresh] = seen.emplace(Canon(path), flag); !fresh)
      return Usage(err_, Text(flag, " and ", it->second, " name the same file '", path, "'"));
  }
  return -1;
}

int Session::FindStartScene() {
  const SceneEntry* e = nullptr;
  uint64_t index = 0;
  if (s_.scene.empty()) {
    e = world_.FindScene(0);
    if (!e) return Failed(err_, content_ + "/scenes.json has no scene with build index 0; choose one with --scene");
  } else if (ParseWhole(s_.scene, index) && index <= 100000) {
    e = world_.FindScene(static_cast<int>(index));
  } else {
    e = world_.FindScene(s_.scene);
  }
  if (!e) {
    std::string known;
    for (auto& sc : world_.buildList())
      known += (known.empty() ? "" : ", ") + (sc.index >= 0 ? std::to_string(sc.index) + " " : "") + sc.name;
    return Usage(err_, "--scene: no scene '" + s_.scene + "' in " + content_ +
                           "/scenes.json (scenes: " + (known.empty() ? "none" : known) + ")");
  }
  scene_ = *e;
  return -1;
}

}  // namespace eng
