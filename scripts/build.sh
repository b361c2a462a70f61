#!/usr/bin/env bash
# Configures and builds the tree into build/ (RelWithDebInfo, Ninja, ccache).
# With --sanitize first, builds instead the test programs of the sanitized folders (see
# ZV_SANITIZED_TEST_FOLDERS in cmake/ZolvenLibrary.cmake) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/: no benchmarks, and no program those tests do not run.
# Further arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/zolven-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
if [ "${1:-}" = "--sanitize" ]; then
    shift
    build="${ZV_SANITIZE_BUILD_DIR:-$root/build-asan}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON \
        -DZV_BUILD_BENCH=OFF "$@"
    cmake --build "$build" --parallel "$(nproc)" --target zv_sanitized_tests
else
    build="${ZV_BUILD_DIR:-$root/build}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build" --parallel "$(nproc)"
fi
