#!/usr/bin/env bash
# Formats every C++ file with the root .clang-format; with --check, changes nothing and fails when any
# file is not formatted, naming what differs (as CI runs it). Installs what is missing first.
#   scripts/format.sh            format in place
#   scripts/format.sh --check    check only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run -Werror "${files[@]}"
  echo "clang-format: ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
