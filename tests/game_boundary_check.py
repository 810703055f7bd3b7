#!/usr/bin/env python3
"""Checks the wall between the game and the engine's back ends.

1. Game code is compiled exactly as the build compiles src/game (the flags
   come from compile_commands.json): each back-end or engine-internal include
   in the table must fail to compile with the reason given, and the engine's
   public headers must still compile.
2. The engine's public headers name no back-end type, handle or call.
3. Every header the build actually read for a game source file (the
   dependencies ninja recorded when it compiled the game library) is the
   game's own, an engine public header or a plain library: no engine-internal
   header, however it was reached (a relative path such as
   "../../engine/core/object_access.h" included), and no back-end header.

Usage: game_boundary_check.py BUILD_DIR SOURCE_DIR [NINJA]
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
    ("<sqlite3.h>", False, FENCE),
    ("<stb/stb_image_write.h>", False, FENCE),
    ("<stb_image_write.h>", False, MISSING),
    ("<tiny_gltf.h>", False, FENCE),
    ("<CLI/CLI.hpp>", False, FENCE),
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


# Headers of the back ends, wherever they were found (a path or a file name).
BACKEND_HEADER = re.compile(
    r"/(SDL2|GL|GLES\w*|EGL|AL|bullet|imgui|stb|CLI)/|/(sqlite3\w*|tiny_gltf|stb_\w+|btBullet\w*)\.h(pp)?$"
)


def game_objects_deps(build_dir, ninja):
    """{object: [header, ...]} for every object of the game library, as recorded by ninja."""
    r = subprocess.run([ninja, "-C", build_dir, "-t", "deps"], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("ninja -t deps failed in %s: %s" % (build_dir, r.stderr[:500]))
    deps, current = {}, None
    for line in r.stdout.split("\n"):
        if line and not line.startswith(" "):
            target = line.split(":")[0]
            current = target if "/game.dir/" in target else None
            if current:
                deps[current] = []
        elif current and line.strip():
            deps[current].append(line.strip())
    return deps


def dependency_problem(header, build_dir, source_dir):
    """Why a game object may not depend on `header`, or None."""
    real = os.path.realpath(os.path.join(build_dir, header))
    engine = os.path.realpath(os.path.join(source_dir, "src", "engine")) + os.sep
    public = os.path.realpath(os.path.join(source_dir, "src", "engine", "include")) + os.sep
    generated = os.path.realpath(os.path.join(build_dir, "generated")) + os.sep
    if (real.startswith(engine) and not real.startswith(public)) or real.startswith(generated):
        return "an engine-internal header"
    if BACKEND_HEADER.search(real) or BACKEND_HEADER.search(header):
        return "a back end's header"
    return None


def check_dependencies(build_dir, source_dir, ninja):
    failures = []
    deps = game_objects_deps(build_dir, ninja)
    if not deps:
        return ["no game objects in ninja's records: is the game built (with Ninja)?"]
    for obj, headers in sorted(deps.items()):
        for h in headers:
            why = dependency_problem(h, build_dir, source_dir)
            if why:
                source = headers[0] if headers else obj
                failures.append("%s reads %s: %s" % (os.path.normpath(os.path.join(build_dir, source)), why, h))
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
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    ninja = sys.argv[3] if len(sys.argv) == 4 else "ninja"
    failures = (check_includes(sys.argv[1]) + check_public_headers(sys.argv[2]) +
                check_dependencies(sys.argv[1], sys.argv[2], ninja))
    for f in failures:
        print("FAIL " + f)
    print("%d problem(s) at the game-engine boundary" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
