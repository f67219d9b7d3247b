#!/usr/bin/env bash
# Installs what is missing, builds Numbrook and runs it: in a window when there is a display,
# else as a short headless demo that saves screenshots. Options are passed on to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUMBROOK_TESTS=OFF
cmake --build build -j "$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/numbrook "$@"
fi

shots="$PWD/build/screenshots"
mkdir -p "$shots" build/demo-documents
echo "No display found: playing the headless demo."
build/numbrook --headless --documents build/demo-documents --shots "$shots" --script scripts/demo.play "$@"
echo "Screenshots of the demo are in $shots"
