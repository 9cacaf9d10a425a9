#!/usr/bin/env bash
# Installs what is missing, builds katalog and starts the development catalogue server with its
# demo catalogue, in the foreground (Ctrl+C stops it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
port="${KATALOG_PORT:-7101}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=OFF
cmake --build "$build" -j 2

echo "Starting the development server on 127.0.0.1:$port (Ctrl+C stops it)."
exec python3 "$root/devserver/server.py" --port "$port" "$@"
