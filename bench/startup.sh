#!/usr/bin/env bash
# From the start of the katalog process to its main window showing the first tab's entries from
# a local development server, and the resident memory then; the median of several starts,
# against the goals of 0.5 s and 80 MB.
# Usage: bench/startup.sh BUILD_DIR [RUNS]   (BUILD_DIR holds src/app/katalog/katalog)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-7}"
work="$(mktemp -d)"
trap 'kill $server_pid 2>/dev/null || true; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/devserver/server.py" --port "$port" --db "$work/db" --quiet &
server_pid=$!
for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
    sleep 0.1
done

mkdir -p "$work/obrazy"
cp "$root"/data/pictures/*.bmp "$work/obrazy/"
cat > "$work/katalog.ini" <<EOC
[ŚCIEŻKI]
bmp=%INI%obrazy
[KOLEKCJA]
ścieżka=%INI%praca
[HISTORIA]
id=KATALOG1
[KATALOG1]
nazwa=Demo
ip=127.0.0.1
port=$port
user=katalog
[UPDATE]
check=0
EOC

times=()
memory=()
for _ in $(seq "$runs"); do
    start=$(date +%s%3N)
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" KATALOG_STARTUP_PROBE="$work/probe" \
        "$build/src/app/katalog/katalog" "$work/katalog.ini" -login=katalog/katalog >/dev/null 2>&1
    read -r shown rss < "$work/probe"
    times+=($((shown - start)))
    memory+=($((rss / 1024)))
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
t=$(median "${times[@]}")
m=$(median "${memory[@]}")
echo "start-up to the first tab's entries: ${t} ms (median of $runs; goal 500 ms), ratio to the goal: $(python3 -c "print(f'{$t/500:.2f}')")"
echo "resident memory then: ${m} MB (goal 80 MB), ratio to the goal: $(python3 -c "print(f'{$m/80:.2f}')")"
