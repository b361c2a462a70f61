#!/usr/bin/env bash
# Fuzzes the object-stream reader (containers included) with libFuzzer for a given time.
# Usage: scripts/fuzz-objstore.sh [seconds]   (default 300). scripts/test.sh runs it briefly.
# Builds into build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) as scripts/fuzz-common.sh describes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"
seconds="${1:-300}"
zv_fuzz_build zv_store_read_fuzz
zv_fuzz_run tests/core/zv_store_read_fuzz objstore "$seconds" -max_len=65536
