#!/usr/bin/env bash
# Fuzzes the calculator's expression engine with libFuzzer for a given time.
# Usage: scripts/fuzz-macro.sh [seconds]   (default 300). Run by hand; CI never builds it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/fuzz-common.sh"
seconds="${1:-300}"
zv_fuzz_build zv_calculator_fuzz
zv_fuzz_run tests/macro/zv_calculator_fuzz calculator "$seconds" -max_len=4096 -rss_limit_mb=2048
# Then the interpreter's statement layer over the same engine, for the same time.
zv_fuzz_build zv_statement_fuzz
zv_fuzz_run tests/macro/zv_statement_fuzz statements "$seconds" -max_len=8192 -rss_limit_mb=2048
