#!/usr/bin/env python3
"""Checks that the game library calls no back end directly.

Every symbol the game's object files leave undefined (nm -u) must come from
the engine, the standard library or the plain libraries the public headers
are written in. A name of SDL, OpenGL or GLEW, OpenAL, Bullet, SQLite, stb,
Dear ImGui, tinygltf or CLI11 means game code reached past the engine, for
example with its own `extern "C"` declaration of an SDL function.

Usage: game_symbol_check.py BUILD_DIR [NM]
"""
import os
import re
import subprocess
import sys

# Demangled names, from their start.
BACKEND_SYMBOL = re.compile(
    r"^(SDL_\w+|glew\w*|__glew\w*|gl[A-Z]\w*|al[A-Z]\w*|alc[A-Z]\w*|bt[A-Z]\w*|sqlite3_\w+|stbi\w*|stbtt\w*|"
    r"ImGui\w*|Im[A-Z]\w*|tinygltf::|CLI::)"
)


def game_objects(build_dir):
    folder = os.path.join(build_dir, "CMakeFiles", "game.dir")
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.join(root, f) for f in files if f.endswith(".o")]
    return sorted(found)


def undefined_symbols(nm, obj):
    r = subprocess.run([nm, "-u", "-C", obj], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed on %s: %s" % (nm, obj, r.stderr[:500]))
    names = []
    for line in r.stdout.split("\n"):
        line = line.strip()
        if line.startswith("U "):
            names.append(line[2:].strip())
        elif line and " " not in line:
            names.append(line)
    return names


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build_dir = sys.argv[1]
    nm = sys.argv[2] if len(sys.argv) == 3 else "nm"
    objects = game_objects(build_dir)
    if not objects:
        print("FAIL no object files under %s/CMakeFiles/game.dir: is the game built?" % build_dir)
        return 1
    failures = []
    for obj in objects:
        for name in undefined_symbols(nm, obj):
            if BACKEND_SYMBOL.match(name):
                failures.append("%s calls the back end directly: %s" % (os.path.relpath(obj, build_dir), name))
    for f in failures:
        print("FAIL " + f)
    print("%d object file(s), %d back-end symbol(s) called from game code" % (len(objects), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
