#!/usr/bin/env bash
# Fuzzes the storage readers (compound files, property sets, gzip streams) with libFuzzer for a
# given time. Usage: scripts/fuzz-storage.sh [seconds]   (default 300). Run by hand; CI never
# builds it. Installs clang and libclang-rt-14-dev when they are missing, builds into build-fuzz/
# (or $ZV_FUZZ_BUILD_DIR) with address and undefined-behaviour checks, and keeps the corpus and
# any crash inputs in that folder. Other readers' fuzz scripts run this one with ZV_FUZZ_TARGET
# (the target), ZV_FUZZ_BINARY (its path in the build folder) and ZV_FUZZ_NAME (corpus folder).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
build="${ZV_FUZZ_BUILD_DIR:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1 || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
    $sudo_cmd apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DZV_BUILD_BENCH=OFF -DZV_BUILD_FUZZERS=ON
target="${ZV_FUZZ_TARGET:-zv_storage_read_fuzz}"
name="${ZV_FUZZ_NAME:-storage}"
cmake --build "$build" --target "$target"

fuzzer="$build/${ZV_FUZZ_BINARY:-tests/platform/storage/zv_storage_read_fuzz}"
corpus="$build/fuzz-corpus/$name"
crashes="$build/fuzz-crashes/$name"
mkdir -p "$corpus" "$crashes"
# libgsf leaks the directory entries of some damaged files it refuses; those leaks are not ours.
# Its frames are not symbolised, so the suppression names the libraries its allocations go through.
printf 'leak:libgsf-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n' > "$build/lsan-$name.supp"
export LSAN_OPTIONS="suppressions=$build/lsan-$name.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ZV_FUZZ_SEEDS="$corpus" "$fuzzer" -runs=0 "$corpus"
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
    -artifact_prefix="$crashes/" "$corpus"
