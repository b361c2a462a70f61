#!/usr/bin/env bash
# Sets up, builds and runs every test. Used as is by CI (.ci/run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
# Tests never touch the user's own settings or data folders.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CONFIG_DIRS="$scratch/etc-xdg" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_CACHE_HOME"
ctest --test-dir "${ZV_BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)" --timeout 600
