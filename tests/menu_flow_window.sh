#!/usr/bin/env bash
# The scripted menu flow (tests/data/menus/menu_flow.txt) in a real window, in
# a virtual X display: title card, consent, settings, mission descriptions,
# instructions, level and cat selection, play. Checks what the run stored and
# that the last screen drew something.
#
#   tests/menu_flow_window.sh [CATGAME]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
catgame=${1:-$root/build/dev/catgame}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "menu_flow_window: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
  exit 1
fi

export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The third cat was unlocked by a reward in an earlier run.
"$catgame" prefs set Cat2 string true --prefs "$work/prefs.db" >/dev/null
xvfb-run -a -s "-screen 0 1280x720x24" "$catgame" --frames 290 --script "$root/tests/data/menus/menu_flow.txt" \
  --prefs "$work/prefs.db" --log "$work/run.log" --screenshot "$work/end.png" --quiet

stored=$("$catgame" prefs dump --prefs "$work/prefs.db")
fail=0
for want in $'Privacy\tstring\ttrue' $'MusicOn\tstring\tFalse' $'Mission10\tstring\ttrue'; do
  if ! grep -qF "$want" <<<"$stored"; then
    echo "menu_flow_window: the store lacks '$want'" >&2
    fail=1
  fi
done
if command -v convert >/dev/null 2>&1; then
  spread=$(convert "$work/end.png" -format '%[fx:standard_deviation]' info:)
  if awk -v s="$spread" 'BEGIN { exit !(s < 0.01) }'; then
    echo "menu_flow_window: the last frame is blank" >&2
    fail=1
  fi
fi
[ "$fail" = 0 ] && echo "menu_flow_window: ok"
exit "$fail"
