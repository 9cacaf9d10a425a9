#!/usr/bin/env bash
# Installs what is missing, builds katalog, starts the development catalogue server with its demo
# catalogue and opens the client on it, logged in as the demo cataloguer. Without a display the
# server runs in the foreground (Ctrl+C stops it); with one, closing the client stops the server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
port="${KATALOG_PORT:-7101}"
https_port=$((port + 1))
legacy_port=$((port + 2))
second_port=$((port + 3))

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=OFF
cmake --build "$build" -j 2

tool="$build/src/app/tool/katalog-tool"
cat <<EOT
Starting the development server with its demo catalogue (Ctrl+C stops it):
  TCP on 127.0.0.1:$port, HTTPS on https://127.0.0.1:$https_port/ (certificate $build/devserver-cert/cert.pem),
  and a legacy VESK1 catalogue on 127.0.0.1:$legacy_port; a second catalogue, fresh at every start, on
  127.0.0.1:$second_port (the "other catalogue" the form service CV takes records from).
Try it from another terminal (users and passwords: devserver/README.md):
  $tool ping 127.0.0.1:$port
  $tool describe 127.0.0.1:$port
  $tool describe https://127.0.0.1:$https_port/ --ca-file $build/devserver-cert/cert.pem
  KATALOG_PASSWORD=katalog $tool browse 127.0.0.1:$port --user katalog --index 3 --mode 0 --count 5
  KATALOG_PASSWORD=katalog $tool record 127.0.0.1:$port --user katalog 1
EOT
# The demo configuration lists the three demo catalogues (TCP, HTTPS and the legacy one) and a
# working folder beside it. The server writes it once; later changes by the program stay.
demo="$build/katalog-demo"
server=(python3 "$root/devserver/server.py" --port "$port" --https-port "$https_port" --legacy-port "$legacy_port"
        --cert-dir "$build/devserver-cert" --client-config "$demo/katalog.ini" --services "$@")
# The second catalogue keeps its own database beside the first one's and starts it afresh.
second=(python3 "$root/devserver/server.py" --port "$second_port"
        --db "$root/devserver/catalogue-2.sqlite" --reset --quiet)
"${second[@]}" &
second_pid=$!
trap 'kill $second_pid 2>/dev/null || true' EXIT

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the client stays closed. With one: $build/src/app/katalog/katalog $demo/katalog.ini -login=katalog/katalog"
    "${server[@]}"
    exit
fi
"${server[@]}" &
server_pid=$!
trap 'kill $server_pid $second_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    "$tool" ping "127.0.0.1:$port" >/dev/null 2>&1 && break
    sleep 0.2
done
"$build/src/app/katalog/katalog" "$demo/katalog.ini" -login=katalog/katalog
