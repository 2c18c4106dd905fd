#!/bin/sh
# Prints which folders of src/ each folder includes (its own left out) and fails on a circle between
# folders, so that the layering of the sources can be read and checked from one place.
set -eu
cd "$(dirname "$0")/../src"
edges=$(grep -rhoE '^#include "[a-z0-9_]+/' --include='*.h' --include='*.cpp' --with-filename . |
    sed -E 's#^\./([a-z0-9_]+)/[^:]*:\#include "([a-z0-9_]+)/#\1 \2#' | awk '$1 != $2' | sort -u)
for folder in */; do
    folder=${folder%/}
    printf '%s -> %s\n' "$folder" "$(printf '%s\n' "$edges" | awk -v f="$folder" '$1 == f { print $2 }' | tr '\n' ' ')"
done
# tsort reports a loop on stderr; any such report is a circle of folders.
loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
    printf 'circle of folders:\n%s\n' "$loops" >&2
    exit 1
fi
