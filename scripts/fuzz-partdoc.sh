#!/usr/bin/env bash
# Fuzzes the design-file reader (part lists, part records, object streams) with libFuzzer for a
# given time. Usage: scripts/fuzz-partdoc.sh [seconds]   (default 300). Run by hand; CI never
# builds it. Builds and runs like scripts/fuzz-storage.sh, into the same build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZV_FUZZ_TARGET=zv_partdoc_read_fuzz ZV_FUZZ_BINARY=tests/app/zv_partdoc_read_fuzz ZV_FUZZ_NAME=partdoc \
    exec bash "$root/scripts/fuzz-storage.sh" "$@"
