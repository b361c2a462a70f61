#!/usr/bin/env bash
# Sets up, builds and runs every test (those that open windows on an Xvfb display of their own), then
# runs the tests of the model core and the macro layer again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), where any finding fails its test, and last fuzzes the
# object-stream reader for a fixed time built by clang with its sanitizers (build-fuzz/), which see
# what GCC's do not (an offset added to a null pointer, a wrong downcast): any finding fails the run.
# Used as is by CI (.ci/run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# Every build before HOME moves below: ccache lives under it.
"$root/scripts/build.sh"
"$root/scripts/build.sh" --sanitize
source "$root/scripts/fuzz-common.sh"
zv_fuzz_build zv_store_read_fuzz
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
# Tests never touch the user's own settings or data folders.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CONFIG_DIRS="$scratch/etc-xdg" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_DIRS" "$XDG_CACHE_HOME"
ctest --test-dir "${ZV_BUILD_DIR:-$root/build}" --label-exclude '^window$' --output-on-failure \
      --parallel "$(nproc)" --timeout 600
# The window tests, each shard of them on an Xvfb display of its own, drawn by Mesa's software
# OpenGL. Within a shard one test at a time: the tests of one display share its pointer and keyboard
# focus, and a test that moves the pointer over a popup must not have another test's window take it
# away. Each shard searches for a free display number from a range of its own, so that shards
# starting together never take the same one.
shards=$(( $(nproc) < 4 ? $(nproc) : 4 ))
pids=()
for i in $(seq 1 "$shards"); do
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -n $((100 + 20 * i)) -s "-screen 0 1600x1200x24 -nolisten tcp" \
        ctest --test-dir "${ZV_BUILD_DIR:-$root/build}" --label-regex '^window$' --output-on-failure \
              --parallel 1 --timeout 600 -I "$i,,$shards" >"$scratch/window-$i.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in $(seq 1 "$shards"); do
    wait "${pids[$((i - 1))]}" || failed=1
    echo "---- window tests, shard $i of $shards"
    cat "$scratch/window-$i.log"
done
[ "$failed" -eq 0 ] || { echo "window tests failed" >&2; exit 1; }
ctest --test-dir "${ZV_SANITIZE_BUILD_DIR:-$root/build-asan}" --label-regex '^sanitized$' \
      --output-on-failure --parallel "$(nproc)" --timeout 600
# Forty seconds from the seeds of a fresh corpus: short beside the rest, long enough to walk the
# reader's paths (a finding stops it and names the input it kept in build-fuzz/fuzz-crashes/).
rm -rf "$zv_fuzz_build_dir/fuzz-corpus/objstore-test"
zv_fuzz_run tests/core/zv_store_read_fuzz objstore-test 40 -max_len=65536
