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

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=OFF
cmake --build "$build" -j 2

tool="$build/src/app/tool/katalog-tool"
cat <<EOT
Starting the development server with its demo catalogue (Ctrl+C stops it):
  TCP on 127.0.0.1:$port, HTTPS on https://127.0.0.1:$https_port/ (certificate $build/devserver-cert/cert.pem),
  and a legacy VESK1 catalogue on 127.0.0.1:$legacy_port.
Try it from another terminal (users and passwords: devserver/README.md):
  $tool ping 127.0.0.1:$port
  $tool describe 127.0.0.1:$port
  $tool describe https://127.0.0.1:$https_port/ --ca-file $build/devserver-cert/cert.pem
  KATALOG_PASSWORD=katalog $tool browse 127.0.0.1:$port --user katalog --index 3 --mode 0 --count 5
  KATALOG_PASSWORD=katalog $tool record 127.0.0.1:$port --user katalog 1
EOT
server=(python3 "$root/devserver/server.py" --port "$port" --https-port "$https_port" --legacy-port "$legacy_port"
        --cert-dir "$build/devserver-cert" "$@")

# The demo configuration: the three demo catalogues (TCP, HTTPS and the legacy one), a working
# folder and a picture folder of their own. Written once; later changes by the program stay.
demo="$build/katalog-demo"
mkdir -p "$demo/obrazy" "$demo/praca"
cp -n "$root"/data/pictures/*.bmp "$demo/obrazy/"
if [ ! -f "$demo/katalog.ini" ]; then
    cat > "$demo/katalog.ini" <<EOC
[OKNO]
wysokosc=720
szerokosc=1024

[ŚCIEŻKI]
bmp=%INI%obrazy

[KOLEKCJA]
ścieżka=%INI%praca

[HISTORIA]
id=KATALOG1

[KATALOG1]
nazwa=&Katalog demonstracyjny
ip=127.0.0.1
port=$port
user=katalog

[GRUPA2]
nazwa=Inne połączenia

[KATALOG2HTTPS]
nazwa=Katalog demonstracyjny przez &HTTPS
ip=https://127.0.0.1:$https_port/
port=$https_port
user=katalog
certyfikat=$build/devserver-cert/cert.pem

[KATALOG2STARY]
nazwa=Katalog w starym formacie (VESK1)
ip=127.0.0.1
port=$legacy_port
user=katalog
EOC
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the client stays closed. With one: $build/src/app/katalog/katalog $demo/katalog.ini -login=katalog/katalog"
    exec "${server[@]}"
fi
"${server[@]}" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    "$tool" ping "127.0.0.1:$port" >/dev/null 2>&1 && break
    sleep 0.2
done
"$build/src/app/katalog/katalog" "$demo/katalog.ini" -login=katalog/katalog
