#!/usr/bin/env bash
# Builds the question download's libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, and runs it for SECONDS (default 300). Crashing inputs are left in build-fuzz/findings/.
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
cmake --build build-fuzz -j "$(nproc)" --target question_download_fuzzer

# The corpus grows in build-fuzz/corpus, from the seeds in tools/fuzz/corpus and the shipped questions.
mkdir -p build-fuzz/corpus build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Working copies go to memory where there is a RAM disk, so that accepted lists are cheap to write.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
build-fuzz/question_download_fuzzer build-fuzz/corpus tools/fuzz/corpus \
    -seed_inputs=resources/p1maths.json,tools/server/bank/1-M.json \
    -dict=tools/fuzz/question.dict -max_len=65536 -max_total_time="$seconds" \
    -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@"
