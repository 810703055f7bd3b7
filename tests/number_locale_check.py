#!/usr/bin/env python3
"""The engine and the game read and write numbers only through their own
locale-independent functions (engine/number_text.h, FloatExact): no call whose
result depends on the machine's language settings may appear in src/."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1]) / "src"
banned = re.compile(
    r"\b(strtod|strtof|strtold|atof|atoi|atol|sscanf|setlocale|imbue)\s*\(|std::(stod|stof|stold|stoi|stol|stoul|stoll|locale)\b"
    r"|printf\s*\([^;]*\"[^\"]*%[-+ #0-9.*]*[fgeFGE]")
bad = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".cpp", ".h", ".hpp") or "third_party" in path.parts:
        continue
    for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        if banned.search(line):
            bad.append(f"{path.relative_to(src.parent)}:{n}: {line.strip()}")
if bad:
    print("locale-dependent number calls (use engine/number_text.h or FloatExact):")
    print("\n".join(bad))
    sys.exit(1)
print("no locale-dependent number calls in src/")
