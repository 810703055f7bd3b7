"""The --check of the content generators: does the committed output still
match what the generator makes?

run(generator) copies the folders a generator writes into (content/ and
tests/data/) and the generators themselves (tools/, scripts/) into a
temporary folder laid out as the repository is, runs the copy of the
generator there, and compares the two trees file by file, byte for byte.
It writes nothing into the repository. It returns 0 when nothing differs, 1
naming each file that the generator would change, add or remove (a
committed output edited by hand, or a generator edited without running it).

A generator's --check calls it:

    if "--check" in sys.argv[1:]:
        sys.exit(generated_check.run(__file__))
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COPIED = ["content", os.path.join("tests", "data"), "tools", "scripts"]
COMPARED = ["content", os.path.join("tests", "data")]


def files_under(top):
    found = set()
    for folder, _, names in os.walk(top):
        for n in names:
            found.add(os.path.relpath(os.path.join(folder, n), top))
    return found


def differences(made_root, shipped_root):
    out = []
    for part in COMPARED:
        made, shipped = os.path.join(made_root, part), os.path.join(shipped_root, part)
        a, b = files_under(made), files_under(shipped)
        for f in sorted(a | b):
            name = os.path.join(part, f)
            if f not in b:
                out.append("%s: made by the generator, not committed" % name)
            elif f not in a:
                out.append("%s: committed, but the generator removes it" % name)
            elif not filecmp.cmp(os.path.join(made, f), os.path.join(shipped, f), shallow=False):
                out.append("%s: differs from what the generator makes" % name)
    return out


def run(generator, args=()):
    generator = os.path.abspath(generator)
    rel = os.path.relpath(generator, ROOT)
    label = os.path.basename(generator)
    with tempfile.TemporaryDirectory(prefix="generated-check-") as tmp:
        for part in COPIED:
            src = os.path.join(ROOT, part)
            if os.path.isdir(src):
                shutil.copytree(src, os.path.join(tmp, part), symlinks=True)
        copy = os.path.join(tmp, rel)
        command = (["bash", copy] if copy.endswith(".sh") else [sys.executable, copy]) + list(args)
        r = subprocess.run(command, cwd=tmp, capture_output=True, text=True)
        if r.returncode != 0:
            print("%s --check: the generator failed (exit %d):\n%s%s" % (label, r.returncode, r.stdout, r.stderr))
            return 1
        problems = differences(tmp, ROOT)
    for p in problems:
        print("%s --check: %s" % (label, p))
    if problems:
        print("%s --check: %d file(s) differ; run %s to make them again" % (label, len(problems), rel))
        return 1
    print("%s --check: the committed output matches" % label)
    return 0
