#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/,
# and runs each in turn for SECONDS (default 300): the question download's answer handling and the question
# file as the quiz loads it. Crashing inputs are left in build-fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [SECONDS] [libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

seconds="${1:-300}"
shift || true
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DNUMBROOK_FUZZ=ON -DNUMBROOK_SANITIZE=ON -DNUMBROOK_TESTS=OFF -DNUMBROOK_BENCHMARKS=OFF
cmake --build build-fuzz -j "$(nproc)" --target question_download_fuzzer question_file_fuzzer

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Working copies go to memory where there is a RAM disk, so that accepted lists are cheap to write.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

# Each target: its corpus grows in build-fuzz/corpus/<target>, from its seeds in tools/fuzz and the shipped
# questions; its dictionary lies beside its source.
run() {
    local target="$1" seeds="$2" dict="$3"
    mkdir -p "build-fuzz/corpus/$target" "build-fuzz/findings/$target"
    "build-fuzz/$target" "build-fuzz/corpus/$target" "$seeds" \
        -seed_inputs=resources/p1maths.json,tools/server/bank/1-M.json \
        -dict="$dict" -max_len=65536 -max_total_time="$seconds" \
        -artifact_prefix="build-fuzz/findings/$target/" -print_final_stats=1 "${@:4}"
}
run question_download_fuzzer tools/fuzz/corpus tools/fuzz/question.dict "$@"
run question_file_fuzzer tools/fuzz/question_file_corpus tools/fuzz/question_file.dict "$@"
