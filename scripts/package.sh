#!/usr/bin/env bash
# Builds the Debian package from a Release tree of its own (build-package/) and runs the distribution's
# checks on it: lintian with no error and no warning, desktop-file-validate on the desktop entry and
# appstreamcli on the AppStream metadata, both as the package installs them. Installs the checkers
# first. Jobs: CMAKE_BUILD_PARALLEL_LEVEL, every core by default.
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
[ $status -eq 0 ] && echo "== package checks passed" || echo "!! package checks failed"
exit $status
