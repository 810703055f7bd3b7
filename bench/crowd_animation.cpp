// The animation step of a crowd: 50 characters placed from the shipped
// templates (rats of the four colours, dogs, the callers, the girl, the
// limping and the posing person), each model's joints moved by its clip
// player or state machine. Every second a third of the players cross-fade to
// another of their clips, so blends are part of the measure as in play.
//
// BM_CrowdAnimation times only the animation step of the frame (the clip
// service's pass after OnFrame), headless. Counters:
//   characters       the animated characters (50)
//   us_per_character microseconds of the step per character per frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/scene_file.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kCharacters = 50;

// The characters, cycled through: one of each per round.
const char* const kTemplates[] = {"RatGray", "RatBrown", "RatBlack", "RatWhite",   "Dog",
                                  "Caller",  "Caller2",  "Girl",     "LimpPerson", "PosingPerson"};

std::string CrowdScene() {
  std::string s = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [80, 1, 80], "components": [{"type": "BoxShape"}]})";
  for (int i = 0; i < kCharacters; ++i) {
    const int n = static_cast<int>(sizeof(kTemplates) / sizeof(kTemplates[0]));
    const float x = static_cast<float>(i % 10) * 4 - 18;
    const int row = i / 10;
    const float z = static_cast<float>(row) * 4 - 8;
    s += ",\n  {\"template\": \"" + std::string(kTemplates[i % n]) + "\", \"name\": \"Character" + std::to_string(i) +
         "\", \"position\": [" + std::to_string(x) + ", 0, " + std::to_string(z) + "]}";
  }
  return s + "]}";
}

void BM_CrowdAnimation(benchmark::State& state) {
  eng::World world;
  world.log.SetCapture(true);
  game::ResetGameWide();
  world.random.Seed(5);
  std::string err = eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings());
  if (err.empty()) err = world.GetService<eng::SceneFiles>().LoadText(CrowdScene(), "crowd bench");
  if (!err.empty()) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (int f = 0; f < 10; ++f) world.Frame(kDt);
  auto& clips = world.GetService<eng::ClipService>();
  std::vector<eng::ClipPlayer*> players = world.FindAllOf<eng::ClipPlayer>();
  const size_t machines = world.FindAllOf<eng::ClipMachine>().size();
  // Each player's clips, for the cross-fades.
  std::vector<std::vector<std::string>> names;
  for (eng::ClipPlayer* p : players) {
    names.emplace_back();
    for (eng::ClipTrack* t : p->States()) names.back().push_back(t->name);
  }
  double seconds = 0;
  long frames = 0;
  for (auto _ : state) {
    if (frames % 60 == 0)
      for (size_t i = static_cast<size_t>(frames / 60) % 3; i < players.size(); i += 3)
        if (!names[i].empty())
          players[i]->BlendTo(names[i][static_cast<size_t>(frames / 60 + i) % names[i].size()], 0.4f);
    const auto start = std::chrono::steady_clock::now();
    clips.OnAfterFrame(kDt);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  const double characters = static_cast<double>(players.size() + machines);
  state.counters["characters"] = characters;
  // A character whose clip or part went missing would measure less work.
  for (const std::string& line : world.log.captured())
    if (line.find("Clip") != std::string::npos) state.SkipWithError(line.c_str());
  state.counters["us_per_character"] = frames > 0 ? seconds * 1e6 / (static_cast<double>(frames) * characters) : 0;
}
BENCHMARK(BM_CrowdAnimation)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
