// The registry of game-wide values. Each holder in game_wide.h registers its
// values as the app starts (static initialization, before main); the reset
// and the dump walk the registry, so neither names a value. Registration
// order follows the link order and is not relied on: the dump is a JSON
// object, written with its keys sorted.
#include "game/core/game_wide.h"

#include "engine/app.h"

namespace game {

namespace {
std::vector<GameWideEntry>& Registry() {
  static std::vector<GameWideEntry> entries;
  return entries;
}
}  // namespace

GameWideOwner::GameWideOwner(const char* owner, std::initializer_list<GameWideField> fields) {
  for (const GameWideField& f : fields) {
    Registry().push_back(f.entry_);
    Registry().back().owner = owner;
  }
}

const std::vector<GameWideEntry>& GameWideRegistry() { return Registry(); }

void ResetGameWide() {
  for (const GameWideEntry& e : Registry()) e.reset();
}

nlohmann::json GameWideValues() {
  nlohmann::json out = nlohmann::json::object();
  for (const GameWideEntry& e : Registry()) out[e.owner][e.field] = e.dump();
  return out;
}

// Every headless dump carries the game-wide values.
static const bool kDumpRegistered = [] {
  eng::RegisterGameWideDump(GameWideValues);
  return true;
}();

}  // namespace game
