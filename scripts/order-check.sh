#!/usr/bin/env bash
# Shows that the README's commands work in any order in one checkout. In a scratch clone of the
# committed tree it runs, in this order:
#   1. the install commands of an older README, which configured build/ without the tests;
#   2. the README's install commands (installing into a staging folder instead of /usr/local);
#   3. scripts/test.sh, which must build and pass every test;
#   4. scripts/run.sh, which must build the demo (without a display it stops with its advice);
#   5. the install commands again.
# The scratch clone is removed at the end unless KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kellmark-order.XXXXXX")
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT
git clone --quiet "$PWD" "$scratch/kellmark"
cd "$scratch/kellmark"

install_commands() {
  cmake -S . -B build-install -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELLMARK_TESTS=OFF -DKELLMARK_BENCH=OFF >/dev/null
  cmake --build build-install >/dev/null
  DESTDIR="$scratch/stage" cmake --install build-install >/dev/null
  (cd build-install && cpack >/dev/null)
  ls build-install/kellmark_*.deb >/dev/null
}

echo "== 1. an older README's install commands, into build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELLMARK_TESTS=OFF -DKELLMARK_BENCH=OFF >/dev/null
cmake --build build >/dev/null
echo "== 2. the install commands"
install_commands
echo "== 3. scripts/test.sh"
scripts/test.sh >"$scratch/test.log" 2>&1 || { tail -n 60 "$scratch/test.log"; exit 1; }
grep -E "tests passed|Not Run" "$scratch/test.log"
if grep -q "Not Run" "$scratch/test.log"; then echo "!! tests not run"; exit 1; fi
echo "== 4. scripts/run.sh"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY scripts/run.sh >"$scratch/run.log" 2>&1
code=$?
set -e
[ $code -eq 1 ] && grep -q "no display" "$scratch/run.log" && [ -x build-run/kellmark ] ||
  { cat "$scratch/run.log"; echo "!! run.sh: exit $code"; exit 1; }
echo "run.sh built the demo and stopped for want of a display"
echo "== 5. the install commands again"
install_commands
echo "== every command worked in this order"
