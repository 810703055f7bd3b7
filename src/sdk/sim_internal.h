// What the simulated networks' files share (not seen by the game).
#pragma once

#include <string>
#include <vector>

#include "engine/world.h"

namespace game::sdk {

// Whether one load fills, drawn from the network's own random source.
bool Fill(eng::Random& random, float rate);
// Lists of ready units and placements.
bool Has(const std::vector<std::string>& v, const std::string& s);
void Drop(std::vector<std::string>& v, const std::string& s);

}  // namespace game::sdk
