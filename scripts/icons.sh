#!/usr/bin/env bash
# Renders the PNG renditions of packaging/kellmark.svg for the hicolor icon theme, at the sizes the
# desktop asks for; the results are committed under packaging/icons, so building needs no renderer.
# Run it again after changing the SVG (needs rsvg-convert, from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
id=invalid.kellmark.Kellmark
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  dir="packaging/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --format png \
    --output "$dir/$id.png" packaging/kellmark.svg
done
