#!/usr/bin/env bash
# The game itself on both rendering paths in a virtual X display: each scene
# is drawn with desktop GL 3.3 and with OpenGL ES 3.0 (--gles), and the two
# screenshots must agree within a small tolerance (ImageMagick's RMSE).
#
#   tests/gles_window.sh CATGAME_BINARY
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
catgame=${1:-$root/build/dev/catgame}
tolerance=0.03

for tool in xvfb-run compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "gles_window: $tool is not installed (scripts/setup installs it)" >&2
    exit 1
  fi
done
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for scene in 0 Mission1; do
  for path in gl gles; do
    flag=()
    [ "$path" = gles ] && flag=(--gles)
    if ! xvfb-run -a -s "-screen 0 1280x720x24" "$catgame" --scene "$scene" --frames 20 "${flag[@]}" \
        --screenshot "$work/$scene-$path.png" --prefs :memory: --quiet >"$work/$scene-$path.out" 2>&1; then
      echo "gles_window: scene $scene did not open on the $path path:" >&2
      cat "$work/$scene-$path.out" >&2
      status=1
      continue 2
    fi
  done
  # compare prints "absolute (normalised)" on stderr and exits 1 when the pictures differ at all.
  metric=$(compare -metric RMSE "$work/$scene-gl.png" "$work/$scene-gles.png" null: 2>&1 || true)
  rmse=$(sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' <<<"$metric")
  if [ -z "$rmse" ]; then
    echo "gles_window: cannot compare the pictures of scene $scene: $metric" >&2
    status=1
  elif awk -v r="$rmse" -v t="$tolerance" 'BEGIN { exit !(r > t) }'; then
    echo "gles_window: scene $scene differs between the paths (RMSE $rmse > $tolerance)" >&2
    status=1
  else
    echo "gles_window: scene $scene agrees on both paths (RMSE $rmse)"
  fi
done
exit $status
