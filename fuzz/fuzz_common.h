// Shared by the fuzz targets: the bytes as text, and a world that keeps quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/world.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A world whose log goes nowhere (a fuzz run would print millions of lines).
inline void Quiet(eng::World& world) {
  world.log.SetStdout(false);
  world.log.SetCapture(false);
}

}  // namespace fuzz
