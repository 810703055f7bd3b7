#!/usr/bin/env bash
# Draws the overlay and achievement pictures into content/textures/ and the
# notice sound into content/sounds/: the twenty achievement pop-ups, the
# progress images of the pointer achievements, the HUD's buttons and banners,
# and the link window. The results are committed, so playing needs no tool;
# run this again after changing a picture here. With --check it only
# compares (ctest overlay_pictures_match_generator).
#
# Needs ImageMagick (installed here when missing), the game's font and
# /usr/bin/python3 (standard library only) for the sound.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

# --check: compare the committed pictures and sound with what this draws
# (tools/generated_check.py), installing nothing.
if [ "${1:-}" = "--check" ]; then
  if [ ! -x /usr/bin/convert ] || [ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ]; then
    echo "draw-overlay-pictures.sh --check: skipped: needs ImageMagick and the DejaVu fonts" \
      "(apt-get install imagemagick fonts-dejavu-core)"
    exit 77
  fi
  exec /usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import generated_check; sys.exit(generated_check.run(sys.argv[2]))' \
    "$root/tools" "$0"
fi
tex="$root/content/textures"
snd="$root/content/sounds"

packages=(imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

convert=/usr/bin/convert
# One font on every screen: the game's own (content/fonts/ui.ttf), in the pictures too.
bold="$root/content/fonts/ui.ttf"
regular="$root/content/fonts/ui.ttf"
# Same pictures on every run: no dates or names in the PNG files.
strip=(-strip -define png:exclude-chunks=date,time)

mkdir -p "$tex/achievements" "$tex/hud" "$tex/window" "$snd"

# popup FILE COLOUR TITLE LINE: a 420 x 100 notice with a medal and two lines.
popup() {
  local file="$1" colour="$2" title="$3" line="$4" number="$5"
  "$convert" -size 420x100 xc:none \
    -fill "$colour" -stroke white -strokewidth 3 -draw "roundrectangle 2,2 417,97 18,18" \
    -fill '#ffd54a' -stroke '#8a6d00' -strokewidth 3 -draw "circle 50,50 50,14" \
    -stroke none -fill '#5b4300' -font "$bold" -pointsize 30 -gravity northwest -annotate +"$((number < 10 ? 40 : 31))"+32 "$number" \
    -fill white -font "$bold" -pointsize 24 -annotate +100+18 "$title" \
    -font "$regular" -pointsize 17 -annotate +100+56 "$line" \
    "${strip[@]}" "$file"
}

# ---- the ten stored mission achievements (announced by the missions) ----
mission_titles=("First Catch" "Ten Rats" "Fifteen Rats" "Quick Paws" "Swift Hunter" "Rat Storm"
                "Black Pair" "White Trio" "Gray Four" "Rescue Run")
mission_lines=("Catch two rats in the first mission" "Catch ten rats in the first mission"
               "Catch fifteen rats in the first mission" "Five rats within 100 seconds"
               "Ten rats within 150 seconds" "Fifteen rats within 200 seconds"
               "Catch two black rats" "Catch three white rats" "Catch four gray rats"
               "Reach the girl within 100 seconds")
for i in $(seq 1 10); do
  popup "$tex/achievements/mission$i.png" '#2e6b8f' "${mission_titles[$((i - 1))]}" "${mission_lines[$((i - 1))]}" "$i"
done

# ---- the ten pointer achievements of the menu showcase ----
pointer_titles=("First Tap" "Paw Print" "Other Paw" "Both Paws" "Ten Taps" "Twenty Taps"
                "Sharp Eye" "Pounce" "Close Look" "Curious Cat")
pointer_lines=("Tap the screen" "Leave your first mark" "Press the second button" "Press both at once"
               "Exactly ten presses" "Exactly twenty presses" "Aim at the city" "Aim and tap"
               "Zoom the camera" "Every pointer achievement")
for i in $(seq 1 10); do
  popup "$tex/achievements/pointer$i.png" '#7a3f8f' "${pointer_titles[$((i - 1))]}" "${pointer_lines[$((i - 1))]}" "$i"
done

# ---- progress images: n of 10 pointer achievements, a bar of ten cells ----
for n in $(seq 0 10); do
  args=()
  for c in $(seq 0 9); do
    x=$((12 + c * 22))
    if [ "$c" -lt "$n" ]; then fill='#ffd54a'; else fill='#3a3a3a'; fi
    args+=(-fill "$fill" -draw "roundrectangle $x,30 $((x + 17)),46 4,4")
  done
  "$convert" -size 236x56 xc:'#000000a0' -stroke none "${args[@]}" \
    -fill white -font "$bold" -pointsize 15 -gravity northwest -annotate +12+6 "Paws $n / 10" \
    "${strip[@]}" "$tex/achievements/progress$n.png"
done

# ---- the HUD ----
# "Pause": two bars; "paused": the dialog title; "texzoom": a magnifier.
"$convert" -size 96x96 xc:none -fill '#000000a0' -draw "circle 48,48 48,4" \
  -fill white -draw "roundrectangle 30,26 42,70 3,3" -draw "roundrectangle 54,26 66,70 3,3" \
  "${strip[@]}" "$tex/Pause.png"
"$convert" -size 400x100 xc:none -fill '#2e6b8f' -stroke white -strokewidth 4 \
  -draw "roundrectangle 3,3 396,96 24,24" -stroke none -fill white -font "$bold" -pointsize 54 \
  -gravity center -annotate +0+0 "PAUSED" "${strip[@]}" "$tex/paused.png"
"$convert" -size 96x96 xc:none -fill '#000000a0' -draw "circle 48,48 48,4" \
  -fill none -stroke white -strokewidth 7 -draw "circle 42,42 42,22" -draw "line 56,56 72,72" \
  "${strip[@]}" "$tex/texzoom.png"
"$convert" -size 340x80 xc:none -fill '#c0392b' -stroke white -strokewidth 3 \
  -draw "roundrectangle 2,2 337,77 20,20" -stroke none -fill white -font "$bold" -pointsize 36 \
  -gravity center -annotate +0+0 "CAT CITY" "${strip[@]}" "$tex/hud/level_banner.png"
"$convert" -size 500x120 xc:none -fill '#00000000' -stroke '#ffd54a' -strokewidth 5 \
  -draw "roundrectangle 4,4 495,115 30,30" "${strip[@]}" "$tex/hud/level_frame.png"
"$convert" -size 200x200 xc:none -fill '#00000070' -draw "circle 100,100 100,10" \
  -fill '#ffd54a' -draw "ellipse 100,112 30,26 0,360" -draw "circle 62,72 62,58" -draw "circle 86,56 86,42" \
  -draw "circle 114,56 114,42" -draw "circle 138,72 138,58" "${strip[@]}" "$tex/hud/paw.png"
# Pause dialog buttons (skin backgrounds): resume, restart, menu.
button() {
  local file="$1" colour="$2"
  shift 2
  "$convert" -size 128x100 xc:none -fill "$colour" -stroke white -strokewidth 4 \
    -draw "roundrectangle 3,3 124,96 18,18" -stroke none -fill white "$@" "${strip[@]}" "$file"
}
button "$tex/hud/resume.png" '#2e8f4e' -draw "polygon 50,28 50,72 84,50"
button "$tex/hud/restart.png" '#d68910' -stroke white -strokewidth 8 -fill none -draw "arc 40,26 88,74 40,320"
button "$tex/hud/menu.png" '#2e6b8f' -draw "rectangle 38,30 90,38" -draw "rectangle 38,46 90,54" \
  -draw "rectangle 38,62 90,70"

# ---- the link window ----
"$convert" -size 600x400 xc:'#fdf6e3' -fill '#2e6b8f' -draw "rectangle 0,0 600,70" \
  -fill white -font "$bold" -pointsize 34 -gravity northwest -annotate +24+14 "About Cat City" \
  -fill '#333333' -font "$regular" -pointsize 20 \
  -annotate +24+100 "A cat, a small city and a great many rats." \
  -annotate +24+134 "Catch them, dodge the dogs, find the people" \
  -annotate +24+168 "who call the dogs off." \
  -annotate +24+214 "Made by the Cat City team." \
  "${strip[@]}" "$tex/window/about.png"
"$convert" -size 31x33 xc:none -fill '#c0392b' -draw "circle 15,16 15,1" -stroke white -strokewidth 4 \
  -draw "line 9,10 21,22" -draw "line 21,10 9,22" "${strip[@]}" "$tex/window/close.png"
link_button() {
  "$convert" -size 186x47 xc:none -fill "$2" -draw "roundrectangle 0,0 185,46 12,12" -fill white \
    -font "$bold" -pointsize 19 -gravity center -annotate +0+0 "$3" "${strip[@]}" "$1"
}
link_button "$tex/window/page_link.png" '#2e6b8f' "Our page"
link_button "$tex/window/asset_link.png" '#7f8c8d' "More soon"

# ---- the notice sound: two short rising tones ----
/usr/bin/python3 - "$snd/notice.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
samples = []
for freq, length in ((880.0, 0.09), (1320.0, 0.14)):
    n = int(rate * length)
    for i in range(n):
        fade = min(1.0, i / 200.0, (n - i) / 600.0)
        samples.append(int(9000 * fade * math.sin(2 * math.pi * freq * i / rate)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", s) for s in samples))
PY

echo "draw-overlay-pictures: wrote $(find "$tex/achievements" "$tex/hud" "$tex/window" -name '*.png' | wc -l) pictures under textures/achievements, hud and window, the HUD's Pause, paused and texzoom, and sounds/notice.wav"
