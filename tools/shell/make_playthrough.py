#!/usr/bin/python3
"""Writes tests/data/shell/playthrough.txt: one game from the splash through
every mission, as one input script for a run that starts at build index 0.

It strings together the menu steps below and the missions' own winning
scripts (tests/data/missions/<scene>_win.txt, frames counted from the first
frame of their scene). A press that loads a scene loads it at the end of its
frame, so the next scene's frame 0 is the frame after the press. Run it again
after a mission script changes:

    /usr/bin/python3 tools/shell/make_playthrough.py
"""
import json
from pathlib import Path
import sys
import os

# --check: compare the committed output with what this makes (tools/generated_check.py).
if "--check" in sys.argv[1:]:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import generated_check  # noqa: E402

    sys.exit(generated_check.run(__file__))

ROOT = Path(__file__).resolve().parent.parent.parent
MISSIONS = ROOT / "tests" / "data" / "missions"
OUT = ROOT / "tests" / "data" / "shell" / "playthrough.txt"


def mission(scene, start):
    """The scene's winning script shifted to start at `start`; returns the
    lines and the frame after its last press (the next scene's frame 0)."""
    lines, last = [f"# ---- {scene}, from frame {start}"], None
    for raw in (MISSIONS / f"{scene}_win.txt").read_text().splitlines():
        if not raw.strip():
            continue
        if raw.startswith("#"):
            lines.append(raw)
            continue
        frame, rest = raw.split(None, 1)
        f = start + int(frame)
        lines.append(f"{f} {rest}")
        if rest.startswith("press"):
            last = f
    return lines, last + 1


def main():
    out = ["# One game, from the splash to the last mission (written by tools/shell/make_playthrough.py).",
           "# The splash moves on to the main menu after 3 s (frame 180); the network is then switched off, so",
           "# that no advertisement holds the game at a moment that depends on the machine's speed.",
           "185 network off",
           "190 press UiRoot/MenuPanel/QuickPlay"]
    start = 191
    for scene in ("Mission1", "Mission2", "Mission4"):
        lines, start = mission(scene, start)
        out += lines
    # Mission4's menu button: the main menu; then a level of the first row through the selection screens.
    menu = start
    out += [f"# ---- the main menu, from frame {menu}: level selection, the first light level, cat selection, play",
            f"{menu + 6} press UiRoot/MenuPanel/Play",
            f"{menu + 11} press UiRoot/Light/Level 1",
            f"{menu + 16} press UiRoot/Play"]
    lines, start = mission("ChallengeLight", menu + 17)
    out += lines
    frames = start + 10
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(out) + "\n")
    (OUT.parent / "playthrough.json").write_text(json.dumps({"frames": frames}) + "\n")
    print(f"wrote {OUT.relative_to(ROOT)} ({frames} frames)")


if __name__ == "__main__":
    main()
