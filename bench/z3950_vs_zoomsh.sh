#!/usr/bin/env bash
# Z39.50 search and present of 10,000 records from yaz-ztest on loopback: katalog-tool z3950 search
# against zoomsh fetching the same records from the same server in the same run. yaz-ztest answers
# a numeric term with that many hits, so the title "10000" finds 10,000 records. Prints both times
# and the ratio ours / zoomsh (the median of several runs each). Both write the records' bytes as
# received: ours to a file, zoomsh ("show ... raw") to standard output.
# Usage: bench/z3950_vs_zoomsh.sh BUILD_DIR [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-5}"
tool="$build/src/app/tool/katalog-tool"
count=10000
work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
yaz-ztest -l "$work/ztest.log" "tcp:127.0.0.1:$port" &
server=$!
for _ in $(seq 100); do
    if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then break; fi
    sleep 0.05
done

ours_fetch() {
    timeout 120 "$tool" z3950 search "127.0.0.1:$port/Default" --title "$count" --count "$count" --output "$work/x.mrc"
}
zoomsh_fetch() {
    timeout 120 zoomsh "open tcp:127.0.0.1:$port/Default" "set preferredRecordSyntax usmarc" "set elementSetName F" \
        "find @attr 1=4 $count" "show 0 $count raw" quit
}

# Both fetch the same records: 10,000 each, and yaz-marcdump reads the same fields from both (the
# bytes differ: yaz-ztest lays out the data area of a record differently from one request to another).
ours_fetch > /dev/null
zoomsh_fetch > "$work/zoomsh.out"
python3 - "$work/x.mrc" "$work/zoomsh.out" "$work/zoomsh.mrc" "$count" <<'CHECK'
import re, sys
ours = open(sys.argv[1], "rb").read()
shown = open(sys.argv[2], "rb").read()
count = int(sys.argv[4])
# zoomsh: a header line before each record and a line end after it.
parts = re.split(rb"(?m)^\d+ database=Default syntax=USmarc schema=unknown\n", shown)[1:]
open(sys.argv[3], "wb").write(b"".join(part[:-1] if part.endswith(b"\n") else part for part in parts))
got = ours.count(b"\x1d")
if got != count or len(parts) != count:
    sys.exit(f"z3950_vs_zoomsh: katalog-tool fetched {got} records, zoomsh {len(parts)}; {count} expected")
CHECK
if ! cmp -s <(yaz-marcdump "$work/x.mrc") <(yaz-marcdump "$work/zoomsh.mrc"); then
    echo "z3950_vs_zoomsh: katalog-tool and zoomsh fetched different records" >&2
    exit 1
fi
size=$(stat -c %s "$work/x.mrc")

median_seconds() {
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] / 1e6 }'
}

ours=$(median_seconds ours_fetch)
zoom=$(median_seconds zoomsh_fetch)
awk -v n="$count" -v size="$size" -v ours="$ours" -v zoom="$zoom" 'BEGIN {
    printf "Z39.50 search and present of %d records (%.1f MB) from yaz-ztest: katalog-tool %.3f s, zoomsh %.3f s, ours / zoomsh = %.2f\n",
        n, size / 1048576, ours, zoom, ours / zoom }'
