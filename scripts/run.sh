#!/usr/bin/env bash
# Installs what is missing, builds Numbrook and its question server, starts the server on loopback with
# the shipped bank and runs the app against it: in a window when there is a display, else as a short
# headless demo that saves screenshots. The server stops when the app quits. Options are passed on to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The release preset, in build/. The tests stay configured, so a later ctest in build/ still finds them;
# only the two programs are built.
cmake --preset release
cmake --build --preset release -j "${NUMBROOK_JOBS:-$(nproc)}" --target numbrook numbrook-server

server_log="$PWD/build/numbrook-server.log"
build/numbrook-server --bank tools/server/bank --listen 127.0.0.1:0 >"$server_log" 2>&1 &
server_pid=$!
# The server gives connections under way a short grace itself; past about five seconds it is killed.
stop_server() {
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

server_url=""
for _ in $(seq 100); do
    server_url=$(sed -n 's/^numbrook-server: listening on \(http:[^ ]*\).*/\1/p' "$server_log")
    [ -n "$server_url" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$server_url" ]; then
    echo "The question server did not start:" >&2
    cat "$server_log" >&2
    exit 1
fi
echo "Question server at $server_url (log: $server_log)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build/numbrook --server "$server_url" "$@"
    exit
fi

shots="$PWD/build/screenshots"
mkdir -p "$shots" build/demo-documents
echo "No display found: playing the headless demo."
build/numbrook --headless --epoch 1766448000 --server "$server_url" --documents build/demo-documents --shots "$shots" --script scripts/demo.play "$@"
echo "Screenshots of the demo are in $shots"
