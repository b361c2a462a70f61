# Shared steps of the fuzz scripts; source it, then call zv_fuzz_build and zv_fuzz_run.
# Builds with clang 16 (Debian's clang-16 and libclang-rt-16-dev, which scripts/packages.txt
# lists; installed here when missing): the default clang 14 cannot compile the tree's C++20 (it
# lacks aggregates made with parentheses). Builds into build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) with
# address and undefined-behaviour checks, each test file compiled apart (a fuzz target may share a
# file with a test program, which batches it), $ZV_FUZZ_JOBS compiles at a time (default: one a core);
# corpus and crash inputs stay in that folder. The test script runs one target briefly.
zv_fuzz_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zv_fuzz_build_dir="${ZV_FUZZ_BUILD_DIR:-$zv_fuzz_root/build-fuzz}"

# zv_fuzz_build <cmake target>...
zv_fuzz_build() {
    if ! command -v clang++-16 >/dev/null 2>&1 || ! dpkg -s libclang-rt-16-dev >/dev/null 2>&1; then
        local sudo_cmd=""
        if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
        $sudo_cmd apt-get install -y --no-install-recommends clang-16 libclang-rt-16-dev
    fi
    local sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
    cmake -S "$zv_fuzz_root" -B "$zv_fuzz_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
        -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DZV_BUILD_BENCH=OFF -DZV_BUILD_FUZZERS=ON -DZV_UNITY_TESTS=OFF
    cmake --build "$zv_fuzz_build_dir" --parallel "${ZV_FUZZ_JOBS:-$(nproc)}" --target "$@"
}

# zv_fuzz_run <fuzzer binary, relative to the build folder> <corpus name> <seconds> [libFuzzer options]...
# Seeds the corpus through ZV_FUZZ_SEEDS first, then fuzzes for the given time.
zv_fuzz_run() {
    local fuzzer="$zv_fuzz_build_dir/$1" name="$2" seconds="$3"
    shift 3
    local corpus="$zv_fuzz_build_dir/fuzz-corpus/$name" crashes="$zv_fuzz_build_dir/fuzz-crashes/$name"
    mkdir -p "$corpus" "$crashes"
    ZV_FUZZ_SEEDS="$corpus" "$fuzzer" -runs=0 "$corpus"
    "$fuzzer" -max_total_time="$seconds" -artifact_prefix="$crashes/" "$@" "$corpus"
}
