#!/usr/bin/env bash
# Builds every libFuzzer target in tools/fuzz with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (the fuzz preset, in build-fuzz/) and runs each for SECONDS (default 300), one after the other.
# Target <name> starts from the seeds in tools/fuzz/corpus/<name>/ and uses tools/fuzz/<name>.dict and the
# libFuzzer flags in tools/fuzz/<name>.options (one a line) where they exist. Its corpus grows in
# build-fuzz/corpus/<name>/; crashing inputs are left in build-fuzz/findings/<name>/.
# Usage: scripts/fuzz.sh [SECONDS] [libFuzzer options for every target...]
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
cmake --preset fuzz
cmake --build --preset fuzz -j "${NUMBROOK_JOBS:-$(nproc)}"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Working copies go to memory where there is a RAM disk, so that accepted inputs are cheap to write.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

status=0
for source in tools/fuzz/*_fuzzer.cpp; do
    target=$(basename "$source" .cpp)
    name=${target%_fuzzer}
    args=()
    [ -f "tools/fuzz/$name.dict" ] && args+=("-dict=tools/fuzz/$name.dict")
    if [ -f "tools/fuzz/$name.options" ]; then
        while IFS= read -r line; do
            [ -n "$line" ] && [ "${line:0:1}" != "#" ] && args+=("$line")
        done <"tools/fuzz/$name.options"
    fi
    seeds=()
    [ -d "tools/fuzz/corpus/$name" ] && seeds+=("tools/fuzz/corpus/$name")
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
    echo "== $target for ${seconds}s"
    if ! "build-fuzz/fuzzers/$target" "build-fuzz/corpus/$name" "${seeds[@]}" "${args[@]}" \
        -max_total_time="$seconds" -artifact_prefix="build-fuzz/findings/$name/" -print_final_stats=1 "$@"; then
        echo "$target found a failing input: see build-fuzz/findings/$name/" >&2
        status=1
    fi
done
exit $status
