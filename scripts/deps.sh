#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Kellmark need (as root, or through sudo).
#   scripts/deps.sh             what building, testing and running need
#   scripts/deps.sh --package   and the package's checkers (scripts/package.sh, hardening-check from
#                               devscripts) and the icon renderer (scripts/icons.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth fonts-noto-color-emoji fonts-dejavu-core
  qt6-translations-l10n
)
if [ "${1:-}" = "--package" ]; then
  packages+=(lintian desktop-file-utils appstream librsvg2-bin devscripts)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root, and sudo is not available." >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
