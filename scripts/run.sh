#!/usr/bin/env bash
# Sets up, builds and runs the main job: the bracket macro (examples/bracket.zml) run headless into a
# new part, saved as a design file and drawn into a PNG, after the short demonstrations of the
# geometry core's transform forms and of a wireframe part with its macro export. Everything is
# written to the folder given, default ./zolven-demo.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$PWD/zolven-demo}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
build="${ZV_BUILD_DIR:-$root/build}"
"$build/tools/zvdemo/zvdemo"
mkdir -p "$out"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$build/tools/zvwire/zvwire" "$out"
echo "Wrote $out/zvwire.png (the part drawn) and $out/zvwire.zml (its macro export)."
"$build/bin/zolven-macro" run "$root/examples/bracket.zml" --save "$out/bracket.zvd" --picture "$out/bracket.png"
echo "Wrote $out/bracket.zvd (the bracket part) and $out/bracket.png (the part drawn)."
