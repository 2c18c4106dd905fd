#!/usr/bin/env bash
# Builds Kellmark and opens it ready to use on the bundled sample: the sample PGN with the reference
# rating calculator beside it and a first rating of it, in a settings store of the demo's own under
# build-run/demo (never the user's). Installs what is missing first. It builds in a folder of its own,
# so the test and install folders stay as they were configured.
# Jobs: CMAKE_BUILD_PARALLEL_LEVEL, every core by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
. scripts/common.sh

configure build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELLMARK_TESTS=OFF -DKELLMARK_BENCH=OFF \
  -DKELLMARK_SANITIZE=OFF -DKELLMARK_FUZZ=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-run --target kellmark elsko-ref

demo="$PWD/build-run/demo"
mkdir -p "$demo/config/Nimbrel"
cp examples/sample.pgn "$demo/sample.pgn"
cp build-run/tools/elsko-ref/elsko-ref "$demo/elsko"

# A first rating of the sample beside it: at start Kellmark harvests the engine names from the result
# file it proposes, so the anchor choices are filled before the first Calculate.
[ -f "$demo/rating.txt" ] || "$demo/elsko" -p "$demo/sample.pgn" -o "$demo/rating.txt" -c "$demo/rating.csv" >/dev/null

conf="$demo/config/Nimbrel/Kellmark.conf"
if [ ! -f "$conf" ]; then
  pgn=${demo//\\/\\\\}/sample.pgn
  printf '[General]\nfile_pgn="%s"\n' "${pgn//\"/\\\"}" > "$conf"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
Kellmark is built, but there is no display to open its window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
To run it on a virtual screen, use Xvfb:
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run.sh
MSG
  exit 1
fi

XDG_CONFIG_HOME="$demo/config" exec build-run/kellmark
