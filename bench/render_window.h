// What the renderer's window benchmarks share: a 1280x720 window (run them
// under xvfb-run -a -s "-screen 0 1280x720x24" for Mesa's software GL, as CI
// does), one frame finished on the GPU before the clock is read, and frame
// rates over a number of frames. Engine-side benches only (it calls GL).
#pragma once

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/render.h"
#include "engine/window.h"
#include "engine/world.h"

namespace bench_window {

using Clock = std::chrono::steady_clock;

// Opens `window` at 1280x720 without vsync; false (and the benchmark
// skipped with the reason) when no display or no window can be had.
inline bool Open(eng::Window& window, benchmark::State& state, bool gles = false,
                 const char* title = "render benchmark", int width = 1280, int height = 720) {
  if (!eng::Window::DisplayAvailable()) {
    state.SkipWithError("no display can be opened (run under xvfb-run -a -s \"-screen 0 1280x720x24\")");
    return false;
  }
  eng::WindowSettings s = eng::DefaultWindowSettings();
  s.width = width;
  s.height = height;
  s.vsync = false;
  s.title = title;
  s.gles = gles;
  if (std::string err = window.Open(s); !err.empty()) {
    state.SkipWithError(("cannot open the window: " + err).c_str());
    return false;
  }
  return true;
}

// One frame, finished on the GPU before the clock is read.
inline void OneFrame(eng::Window& window, eng::World& world) {
  window.PumpEvents(world);
  world.Frame(1.0f / 60);
  glFinish();
  window.Present();
}

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Frames a second over `frames` frames.
inline double MeasureFps(eng::Window& window, eng::World& world, int frames) {
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) OneFrame(window, world);
  double seconds = Seconds(start);
  return seconds > 0 ? frames / seconds : 0;
}

}  // namespace bench_window
