#!/usr/bin/env bash
# Installs what is missing, builds Numbrook with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole test suite, then the browser build's tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUMBROOK_SANITIZE=ON -DNUMBROOK_BENCHMARKS=OFF
cmake --build build-test -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-test --output-on-failure -j "$(nproc)"

# The browser build, played in Chromium as a phone; the site is built once per run.
scripts/web.sh --test
