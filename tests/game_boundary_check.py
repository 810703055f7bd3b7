#!/usr/bin/env python3
"""Checks the wall between the game and the engine's back ends.

1. Game code is compiled exactly as the build compiles src/game (the flags
   come from compile_commands.json): each back-end or engine-internal include
   in the table must fail to compile with the reason given, and the engine's
   public headers must still compile.
2. The engine's public headers name no back-end type, handle or call.

Usage: game_boundary_check.py BUILD_DIR SOURCE_DIR
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

FENCE = r"game code uses the engine's public headers"
MISSING = r"No such file or directory"

# (what the game file includes, whether it compiles, what the compiler must say)
CASES = [
    ('"engine/world.h"', True, None),
    ('"engine/gui.h"', True, None),
    ('"engine/window.h"', True, None),
    ('"game/core/game_wide.h"', True, None),
    ("<SDL2/SDL.h>", False, FENCE),
    ("<SDL2/SDL_events.h>", False, FENCE),
    ("<SDL.h>", False, MISSING),
    ("<GL/gl.h>", False, FENCE),
    ("<GL/glew.h>", False, FENCE),
    ("<GLES3/gl3.h>", False, FENCE),
    ("<AL/al.h>", False, FENCE),
    ("<btBulletDynamicsCommon.h>", False, MISSING),
    ("<bullet/btBulletDynamicsCommon.h>", False, FENCE),
    ("<imgui.h>", False, MISSING),
    ("<imgui/imgui.h>", False, FENCE),
    ('"render/gl.h"', False, MISSING),
    ('"physics/internal.h"', False, MISSING),
    ('"audio/al_device.h"', False, MISSING),
]

# Back-end names that must not appear in the public headers (outside comments).
BACKEND_NAME = re.compile(
    r"\b(SDL_\w+|Im[A-Z]\w*|ImGui\w*|GL(uint|int|enum|sizei|float)\b|gl[A-Z]\w+|"
    r"AL(uint|int|enum|float|CDevice|Ccontext)\b|al[A-Z]\w+|alc[A-Z]\w+|bt[A-Z]\w+|gl_\w+|al_\w+)"
)
BACKEND_INCLUDE = re.compile(r"#\s*include\s*[<\"](SDL|GL/|GLES|AL/|bullet|btBullet|imgui|EGL)")


def game_compile_command(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    for e in entries:
        if "/src/game/" in e["file"] and e["file"].endswith(".cpp"):
            args = e.get("arguments") or shlex.split(e["command"])
            out, skip = [], 0
            for i, a in enumerate(args):
                if skip:
                    skip -= 1
                    continue
                if a in ("-o", "-MF", "-MT", "-MQ"):
                    skip = 1
                    continue
                if a in ("-c", "-MD", "-MMD") or a == e["file"] or a.endswith("/" + os.path.basename(e["file"])):
                    continue
                out.append(a)
            return out, e["directory"]
    sys.exit("no game source in compile_commands.json: is the game built?")


def check_includes(build_dir):
    args, cwd = game_compile_command(build_dir)
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        probe = os.path.join(tmp, "probe.cpp")
        for include, compiles, says in CASES:
            with open(probe, "w") as f:
                f.write("#include %s\nint main() { return 0; }\n" % include)
            r = subprocess.run(args + ["-fsyntax-only", probe], cwd=cwd, capture_output=True, text=True)
            text = r.stdout + r.stderr
            if compiles and r.returncode != 0:
                failures.append("%s: should compile in game code, but:\n%s" % (include, text[:2000]))
            elif not compiles and r.returncode == 0:
                failures.append("%s: compiles in game code; it must not" % include)
            elif not compiles and not re.search(says, text):
                failures.append("%s: fails, but not with '%s':\n%s" % (include, says, text[:2000]))
    return failures


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def check_public_headers(source_dir):
    failures = []
    folder = os.path.join(source_dir, "src", "engine", "include", "engine")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name)) as f:
            lines = strip_comments(f.read()).split("\n")
        for number, line in enumerate(lines, 1):
            m = BACKEND_INCLUDE.search(line) or BACKEND_NAME.search(line)
            if m:
                failures.append("engine/%s:%d: back-end name in a public header: %s" % (name, number, m.group(0)))
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    failures = check_includes(sys.argv[1]) + check_public_headers(sys.argv[2])
    for f in failures:
        print("FAIL " + f)
    print("%d problem(s) at the game-engine boundary" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
