#!/usr/bin/env bash
# Sets up, builds and runs the main job: for now the headless demonstration of the geometry core.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
"${ZV_BUILD_DIR:-$root/build}/tools/zvdemo/zvdemo" "$@"
