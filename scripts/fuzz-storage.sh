#!/usr/bin/env bash
# Fuzzes the storage readers (compound files, property sets, gzip streams) with libFuzzer for a
# given time. Usage: scripts/fuzz-storage.sh [seconds]   (default 300). Run by hand; CI never
# builds it. Builds into build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) as scripts/fuzz-common.sh describes.
# Other readers over libgsf run this one with ZV_FUZZ_TARGET (the target), ZV_FUZZ_BINARY (its path
# in the build folder) and ZV_FUZZ_NAME (corpus folder), for the leak suppressions below.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"
seconds="${1:-300}"
target="${ZV_FUZZ_TARGET:-zv_storage_read_fuzz}"
name="${ZV_FUZZ_NAME:-storage}"
zv_fuzz_build "$target"

# libgsf leaks the directory entries of some damaged files it refuses; those leaks are not ours.
# Its frames are not symbolised, so the suppression names the libraries its allocations go through.
printf 'leak:libgsf-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n' >"$zv_fuzz_build_dir/lsan-$name.supp"
export LSAN_OPTIONS="suppressions=$zv_fuzz_build_dir/lsan-$name.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
zv_fuzz_run "${ZV_FUZZ_BINARY:-tests/platform/storage/zv_storage_read_fuzz}" "$name" "$seconds" \
    -max_len=65536 -rss_limit_mb=4096
