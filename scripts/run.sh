#!/usr/bin/env bash
# Sets up, builds and runs the main job. Until the macro interpreter lands this is the headless
# demonstration of what exists: the transform forms of the geometry core, then a small wireframe part
# drawn into a PNG with its macro export (written to the folder given, default ./zolven-demo).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$PWD/zolven-demo}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
build="${ZV_BUILD_DIR:-$root/build}"
"$build/tools/zvdemo/zvdemo"
mkdir -p "$out"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/tools/zvwire/zvwire" "$out"
echo "Wrote $out/zvwire.png (the part drawn) and $out/zvwire.zml (its macro export)."
