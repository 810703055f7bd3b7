#!/usr/bin/env bash
# install_check.sh CMAKE BUILD_DIR SOURCE_CONTENT
# Installs the build into a temporary prefix and runs the installed catgame
# headless from a folder of its own, with no --content: it must find
# PREFIX/share/catgame/content and say so in its log.
set -euo pipefail
cmake_cmd=$1 build=$2 source_content=$3
prefix=$(cd "$(mktemp -d "${TMPDIR:-/tmp}/catgame_install.XXXXXX")" && pwd -P)
trap 'rm -rf "$prefix"' EXIT

"$cmake_cmd" --install "$build" --prefix "$prefix" > "$prefix.install.log" 2>&1 || {
  cat "$prefix.install.log" >&2; rm -f "$prefix.install.log"; echo "install_check: cmake --install failed" >&2; exit 1; }
rm -f "$prefix.install.log"

fail() { echo "install_check: $*" >&2; exit 1; }
[[ -x "$prefix/bin/catgame" ]] || fail "no $prefix/bin/catgame"
[[ -f "$prefix/share/catgame/content/scenes.json" ]] || fail "no $prefix/share/catgame/content/scenes.json"
# Every content file is installed, unchanged.
diff -r "$source_content" "$prefix/share/catgame/content" > /dev/null || fail "the installed content differs from $source_content"

mkdir "$prefix/run"
cd "$prefix/run"
"$prefix/bin/catgame" --headless --scene test_level --frames 30 --prefs :memory: --quiet --log run.log \
  --dump end.json || fail "the installed catgame failed (exit $?)"
want="Content: $prefix/share/catgame/content, in the installed data folder"
grep -qxF "$want" run.log || { cat run.log >&2; fail "the log does not say: $want"; }
grep -q '"name": "test_level"' end.json || fail "the dump is not of test_level"
echo "install_check: $prefix/bin/catgame read $prefix/share/catgame/content"
