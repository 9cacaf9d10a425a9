#!/usr/bin/env bash
# A whole import: katalog-tool import of RECORDS UTF-8 records (made for the run from the readers'
# test files by bench/make_marc_records.py, each with a control number and ISBNs of its own) into
# a development server started for it on a fresh database (built from devserver/data), with
# "--duplicates skip --errors skip". Measures the import's wall time, the CPU time of katalog-tool
# and the CPU time the server spends meanwhile (its process, from /proc, its start-up left out),
# and prints them a record, and the client's CPU time over the server's: the client should be a
# small part of the work. Each run starts a server of its own; with several runs the median of
# each figure counts.
# Usage: bench/import_vs_server.sh BUILD_DIR [RECORDS] [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
records="${2:-2000}"
runs="${3:-1}"
tool="$build/src/app/tool/katalog-tool"
data="$root/tests/data/marc"
ticks=$(getconf CLK_TCK)
work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null || true
        wait "$server" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

python3 "$root/bench/make_marc_records.py" "$work/records.mrc" "$records" "$data/marccol1.u8.marc" "$data/utf8.marc"

# The CPU time of a process so far, in seconds (user and system).
cpu_seconds() {
    awk -v ticks="$ticks" '{ print ($14 + $15) / ticks }' "/proc/$1/stat"
}

: > "$work/runs.txt"
for run in $(seq "$runs"); do
    rm -f "$work/catalogue.sqlite"
    python3 "$root/devserver/server.py" --port 0 --db "$work/catalogue.sqlite" --quiet > "$work/server.out" 2> "$work/server.err" &
    server=$!
    for _ in $(seq 300); do
        grep -q "listening on" "$work/server.out" && break
        kill -0 "$server" 2> /dev/null || break
        sleep 0.1
    done
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server.out")
    if [ -z "$port" ]; then
        echo "import_vs_server: the development server did not start:" >&2
        cat "$work/server.err" >&2
        exit 1
    fi
    before=$(cpu_seconds "$server")
    KATALOG_PASSWORD=katalog /usr/bin/time -f "%e %U %S" -o "$work/time.txt" \
        "$tool" import "$work/records.mrc" "127.0.0.1:$port" --user katalog --duplicates skip --errors skip \
        > "$work/import.out" 2> "$work/import.err"
    after=$(cpu_seconds "$server")
    kill "$server"
    wait "$server" 2> /dev/null || true
    server=""
    counts=$(grep "^Odczytano:" "$work/import.out")
    if ! grep -q "^Odczytano: $records," <<< "$counts"; then
        echo "import_vs_server: the import did not read $records records:" >&2
        cat "$work/import.out" "$work/import.err" >&2
        exit 1
    fi
    read -r wall user system < "$work/time.txt"
    echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') $(awk -v a="$before" -v b="$after" 'BEGIN { print b - a }')" \
        >> "$work/runs.txt"
done

median() {
    sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
wall=$(cut -d' ' -f1 "$work/runs.txt" | median)
client=$(cut -d' ' -f2 "$work/runs.txt" | median)
server_cpu=$(cut -d' ' -f3 "$work/runs.txt" | median)
echo "Import into the development server: $counts"
awk -v n="$records" -v wall="$wall" -v client="$client" -v server="$server_cpu" 'BEGIN {
    printf "Import of %d records: wall %.2f s (%.2f ms/record); CPU a record: katalog-tool %.3f ms, server %.3f ms; client / server = %.3f (the client %.1f%% of the wall time)\n",
        n, wall, wall * 1000 / n, client * 1000 / n, server * 1000 / n, client / server, client * 100 / wall }'
