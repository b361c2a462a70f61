#!/usr/bin/env bash
# Fuzzes the TIFF reader of the image files with libFuzzer for a given time.
# Usage: scripts/fuzz-tiff.sh [seconds]   (default 300). Run by hand; CI never builds it.
# Builds into build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) as scripts/fuzz-common.sh describes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"
seconds="${1:-300}"
zv_fuzz_build zv_tiff_read_fuzz
zv_fuzz_run tests/display/zv_tiff_read_fuzz tiff "$seconds" -max_len=4096 -rss_limit_mb=2048
