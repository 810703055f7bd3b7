#!/usr/bin/env bash
# The phone profile in a virtual X display: the game's answers to the phone's
# app events (tests/game/phone, through the window system's own queue), and
# catgame --phone giving the screen its size and density.
#
#   tests/phone_window.sh [TEST_PROGRAM] [CATGAME]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/dev/test_game_phone}
catgame=${2:-$root/build/dev/catgame}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "phone_window: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
  exit 1
fi
for f in "$program" "$catgame"; do
  if [ ! -x "$f" ]; then
    echo "phone_window: no program at $f (build it first)" >&2
    exit 1
  fi
done

export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screen="-screen 0 2400x1080x24"

status=0
xvfb-run -a -s "$screen" "$program" 2>&1 | tee "$work/test.log" || status=$?
if [ "$status" -ne 0 ]; then
  echo "phone_window: the lifecycle test failed (exit $status)" >&2
  exit "$status"
fi
if grep -q '^\[  SKIPPED \]' "$work/test.log" || ! grep -q '^\[  PASSED  \] [1-9]' "$work/test.log"; then
  echo "phone_window: the lifecycle test did not run although a virtual display was there" >&2
  exit 1
fi

fail=0
for case in "2400x1080 2400 1080 400" "1600x720@300 1600 720 300" "1280x720 1280 720 267"; do
  read -r arg w h dpi <<<"$case"
  xvfb-run -a -s "$screen" "$catgame" --phone "$arg" --frames 3 --prefs :memory: --log "$work/run.log" --quiet
  want="Phone screen: $w x $h pixels at $dpi dots per inch"
  if ! grep -qF "$want" "$work/run.log"; then
    echo "phone_window: catgame --phone $arg did not say '$want'; its log:" >&2
    cat "$work/run.log" >&2
    fail=1
  fi
done
[ "$fail" = 0 ] && echo "phone_window: ok"
exit "$fail"
