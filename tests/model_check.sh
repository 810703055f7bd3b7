#!/usr/bin/env bash
# Every model of content/models/ against the glTF 2.0 rules (the validator of
# tools/validate, which scripts/setup installs). Exits 77 (skipped) with a
# message when node or the validator is missing.
#   tests/model_check.sh SOURCE_DIR
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if ! command -v node >/dev/null 2>&1; then
  echo "model_files_validate: skipped: node is not installed"
  exit 77
fi
if [ ! -d "$root/tools/validate/node_modules/gltf-validator" ]; then
  echo "model_files_validate: skipped: the glTF validator is not installed (bash scripts/setup installs it)"
  exit 77
fi
exec node "$root/tools/validate/check_models.js" "$root"/content/models/*.glb
