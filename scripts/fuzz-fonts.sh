#!/usr/bin/env bash
# Fuzzes the stroked font (.fnt) reader with libFuzzer for a given time, seeded with the generated
# Box.fnt and Bold.fnt. Usage: scripts/fuzz-fonts.sh [seconds]   (default 300). Run by hand; CI
# never builds it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"
seconds="${1:-300}"
zv_fuzz_build zv_stroke_font_fuzz
zv_fuzz_run tests/display/zv_stroke_font_fuzz fonts "$seconds" -max_len=65536 -rss_limit_mb=2048
