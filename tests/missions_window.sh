#!/usr/bin/env bash
# Plays every mission scene in a real window inside a virtual X display
# (Mesa's software GL): each scene opens, draws and saves a screenshot that is
# not blank, and each scene's winning script runs to its result screen (a
# press on a hidden screen would fail the run). Of the losing scripts only the
# forbidden-colour one runs here: the others wait for the dogs to bite the
# cat's health away, a thousand frames each, and run headless in
# tests/game/missions/scene_runs_test.cpp.
#
#   tests/missions_window.sh CATGAME_BINARY
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
catgame=${1:-$root/build/dev/catgame}
scripts=$root/tests/data/missions

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "missions_window: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
  exit 1
fi
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames_of() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$scripts/frames.json" "$1"
}

status=0
for scene in Mission1 Mission2 Mission4 ChallengeLight ChallengeHard; do
  shot=$work/$scene.png
  if ! xvfb-run -a -s "-screen 0 1280x720x24" "$catgame" --scene "$scene" --frames 30 --screenshot "$shot" \
      --prefs :memory: --quiet >"$work/$scene.out" 2>&1; then
    echo "missions_window: $scene did not open in a window:" >&2
    cat "$work/$scene.out" >&2
    status=1
    continue
  fi
  # A blank window gives a tiny PNG; the city block with its screens does not.
  size=$(stat -c %s "$shot")
  if [ "$size" -lt 20000 ]; then
    echo "missions_window: $scene drew a near-empty picture ($size bytes)" >&2
    status=1
  fi
  n=$(frames_of "${scene}_win")
  if ! xvfb-run -a -s "-screen 0 1280x720x24" "$catgame" --scene "$scene" --frames "$n" \
      --script "$scripts/${scene}_win.txt" --prefs "$work/$scene.db" --quiet >"$work/$scene.win" 2>&1; then
    echo "missions_window: $scene was not won in a window:" >&2
    cat "$work/$scene.win" >&2
    status=1
    continue
  fi
  echo "missions_window: $scene opened ($size bytes) and was won"
done

n=$(frames_of Mission2_lose)
if xvfb-run -a -s "-screen 0 1280x720x24" "$catgame" --scene Mission2 --frames "$n" \
    --script "$scripts/Mission2_lose.txt" --prefs :memory: --quiet >"$work/Mission2.lose" 2>&1; then
  echo "missions_window: Mission2 was lost"
else
  echo "missions_window: Mission2 was not lost in a window:" >&2
  cat "$work/Mission2.lose" >&2
  status=1
fi
exit $status
