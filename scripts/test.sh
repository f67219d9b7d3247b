#!/usr/bin/env bash
# Installs what is missing, builds Numbrook with AddressSanitizer and UndefinedBehaviorSanitizer and with
# warnings as errors (the asan preset, in build-test/), and runs the whole test suite with the sanitizers'
# options that the preset's tests carry. NUMBROOK_JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs="${NUMBROOK_JOBS:-$(nproc)}"
cmake --preset asan -DNUMBROOK_WERROR=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
