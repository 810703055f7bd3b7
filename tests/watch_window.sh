#!/usr/bin/env bash
# What a window shows and what the player did there, checked against
# headless runs in a virtual X display:
#   1. a window and a headless run of the same scene at the same screen size
#      record the same GUI items and rectangles (the dump's frameDrawn), at
#      1280x720 and at 2400x1080, and the HUD's score label moves with the size;
#   2. the menu flow and a mission played in a window from a script of inputs,
#      recorded with --record and replayed headless with --replay, give the
#      same log and the same end dump, byte for byte.
#
#   tests/watch_window.sh [CATGAME]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
catgame=${1:-$root/build/dev/catgame}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "watch_window: xvfb-run is not installed (apt-get install xvfb xauth)" >&2
  exit 1
fi

export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
window() { xvfb-run -a -s "-screen 0 2400x1080x24" "$catgame" "$@" 2>"$work/window.err"; }

# 1. The same rectangles in a window and headless, at two sizes.
for size in 1280x720 2400x1080; do
  window --scene Mission1 --frames 30 --size "$size" --prefs :memory: --dump "$work/w$size.json" --quiet
  "$catgame" --headless --scene Mission1 --frames 30 --size "$size" --prefs :memory: \
    --dump "$work/h$size.json" --quiet
  if ! /usr/bin/python3 - "$work/w$size.json" "$work/h$size.json" <<'PY'; then
import json, sys
w, h = (json.load(open(p))["frameDrawn"] for p in sys.argv[1:])
if not w["items"]:
    sys.exit("the window drew no GUI items")
if w != h:
    for a, b in zip(w["items"], h["items"]):
        if a != b:
            sys.exit("window %s\nheadless %s" % (a, b))
    sys.exit("the window and the headless run drew different GUI items")
PY
    echo "watch_window: at $size the window and the headless run drew different GUI items" >&2
    fail=1
  fi
done
if ! /usr/bin/python3 - "$work/w1280x720.json" "$work/w2400x1080.json" <<'PY'; then
import json, sys
def score(p):
    for it in json.load(open(p))["frameDrawn"]["items"]:
        if it["kind"] == "label" and it["text"].startswith("Score : "):
            return it["rect"]
    sys.exit("no score label in " + p)
small, big = score(sys.argv[1]), score(sys.argv[2])
if small == big:
    sys.exit("the score label has the same rectangle %s at both sizes" % small)
if not (0 <= big[0] and big[0] + big[2] <= 2400 and 0 <= big[1] and big[1] + big[3] <= 1080):
    sys.exit("the score label %s is off the 2400x1080 screen" % big)
PY
  echo "watch_window: the score label does not follow the screen size" >&2
  fail=1
fi

# 2. Recorded in a window, replayed headless: the same log and end dump.
# The replay starts from the store the recorded run started from.
"$catgame" prefs set Cat2 string true --prefs "$work/start.db" >/dev/null
for run in window replay; do cp "$work/start.db" "$work/$run.db"; done
window --frames 290 --script "$root/tests/data/menus/menu_flow.txt" --prefs "$work/window.db" \
  --record "$work/flow.rec" --log "$work/window.log" --dump "$work/window.json" --quiet
"$catgame" --replay "$work/flow.rec" --prefs "$work/replay.db" --log "$work/replay.log" \
  --dump "$work/replay.json" --quiet
for file in log json; do
  if ! cmp -s "$work/window.$file" "$work/replay.$file"; then
    echo "watch_window: the replay's $file differs from the window's:" >&2
    diff "$work/window.$file" "$work/replay.$file" | head -20 >&2 || true
    fail=1
  fi
done
if ! grep -q '^# frames 290$' "$work/flow.rec"; then
  echo "watch_window: the recording does not end with its frame count" >&2
  fail=1
fi

# A line broken by hand is refused, naming it.
line=$(grep -n ' press ' "$work/flow.rec" | head -1 | cut -d: -f1)
sed "${line}s/ press / prss /" "$work/flow.rec" >"$work/broken.rec"
set +e
"$catgame" --replay "$work/broken.rec" --prefs :memory: --quiet 2>"$work/broken.err"
code=$?
set -e
if [ "$code" != 2 ] || ! grep -q "broken.rec:$line: " "$work/broken.err"; then
  echo "watch_window: a broken recording was not refused naming line $line (exit $code):" >&2
  cat "$work/broken.err" >&2
  fail=1
fi
exit $fail
