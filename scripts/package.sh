#!/usr/bin/env bash
# Builds the Debian package from a Release tree of its own (build-package/) and runs the distribution's
# checks on it: lintian with no error and no warning, desktop-file-validate on the desktop entry and
# appstreamcli on the AppStream metadata, both as the package installs them, the PGN types that both
# declare, and hardening-check on the packaged programs. Installs the checkers first. Jobs: CMAKE_BUILD_PARALLEL_LEVEL, every core by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --package
. scripts/common.sh

configure build-package -DCMAKE_BUILD_TYPE=Release -DKELLMARK_TESTS=OFF -DKELLMARK_BENCH=OFF \
  -DKELLMARK_SANITIZE=OFF -DKELLMARK_FUZZ=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-package
rm -f build-package/kellmark_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/kellmark_*.deb)
echo "== $deb"

contents=build-package/deb-contents
rm -rf "$contents"
dpkg-deb -x "$deb" "$contents"

status=0
echo "== lintian"
lintian --fail-on error,warning "$deb" || status=1
echo "== desktop-file-validate"
for entry in "$contents"/usr/share/applications/*.desktop; do
  # It reports warnings and hints without failing: any line it prints counts as a failure here.
  report=$(desktop-file-validate "$entry" 2>&1) || status=1
  if [ -n "$report" ]; then echo "$report"; status=1; fi
done
echo "== appstreamcli validate"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml || status=1
echo "== PGN types"
# The shared MIME database names PGN files application/vnd.chess-pgn, with application/x-chess-pgn as
# an alias: a desktop that resolves only one of them must find the program under either.
for type in application/vnd.chess-pgn application/x-chess-pgn; do
  for entry in "$contents"/usr/share/applications/*.desktop; do
    grep -E "^MimeType=(.*;)?$type;" "$entry" >/dev/null || { echo "$entry does not list $type"; status=1; }
  done
  for meta in "$contents"/usr/share/metainfo/*.metainfo.xml; do
    grep -F "<mediatype>$type</mediatype>" "$meta" >/dev/null || { echo "$meta does not list $type"; status=1; }
  done
done
echo "== hardening-check"
# The control-flow property of a program is the one its every object file carries, the C library's start
# files included; where those carry none (Debian 12's), no program can have it, and what the build decides
# is checked instead: the landing pads that -fcf-protection puts at the start of the functions it compiles.
start_files_cet=yes
for object in Scrt1.o crti.o crtn.o; do
  readelf -n "$(c++ -print-file-name=$object)" 2>/dev/null | grep -E "x86 feature: IBT, SHSTK" >/dev/null ||
    start_files_cet=no
done
for program in "$contents"/usr/bin/kellmark "$contents"/usr/lib/kellmark/elsko-ref; do
  report=$(hardening-check "$program" 2>&1) || true
  echo "$report"
  for check in "Stack clash protection" "Control flow integrity"; do
    grep -F "$check:" <<<"$report" >/dev/null || { echo "$program: no report of $check"; status=1; }
  done
  # Every protection must be found ("unknown": the program has nothing it applies to).
  missing=$(grep -E ': no\b' <<<"$report" || true)
  if [ "$start_files_cet" = no ]; then
    missing=$(grep -v "Control flow integrity" <<<"$missing" || true)
    pads=$(objdump -d "$program" | grep -c endbr64 || true)
    echo " Landing pads (endbr64): $pads, the C library's start files having no control-flow property"
    [ "$pads" -gt 0 ] || status=1
  fi
  if [ -n "$missing" ]; then status=1; fi
done
[ $status -eq 0 ] && echo "== package checks passed" || echo "!! package checks failed"
exit $status
