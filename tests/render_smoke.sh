#!/usr/bin/env bash
# Runs the window smoke tests (a real window, a scene, a screenshot) in a
# virtual X display with Mesa's software GL, as CI does.
#
#   tests/render_smoke.sh [TEST_PROGRAM] [more gtest arguments]
#
# TEST_PROGRAM defaults to build/dev/test_engine_render; SMOKE_FILTER picks
# the window tests to run (a gtest filter, *WindowSmoke.* by default). Under
# xvfb-run a display always exists, so a skipped test counts as a failure here.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/dev/test_engine_render}
shift || true

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "render_smoke: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "render_smoke: no test program at $program (build the test_engine_render target)" >&2
  exit 1
fi

export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT

status=0
xvfb-run -a -s "-screen 0 1280x720x24" "$program" --gtest_filter="${SMOKE_FILTER:-*WindowSmoke.*}" "$@" 2>&1 | tee "$log" ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "render_smoke: the smoke tests failed (exit $status)" >&2
  exit "$status"
fi
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "render_smoke: a smoke test was skipped although a virtual display was running" >&2
  exit 1
fi
if ! grep -q '^\[  PASSED  \] [1-9]' "$log"; then
  echo "render_smoke: no smoke test ran" >&2
  exit 1
fi
echo "render_smoke: passed"
