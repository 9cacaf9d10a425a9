#!/usr/bin/env bash
# Z39.50 search and present of 10,000 records from yaz-ztest on loopback: katalog-tool z3950 search
# against zoomsh fetching the same records from the same server in the same run. yaz-ztest answers
# a numeric term with that many hits, so the title "10000" finds 10,000 records. Prints both times
# and the ratio ours / zoomsh (the median of several runs each).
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
        "find @attr 1=4 $count" "show 0 $count" quit
}

# Both fetch every record: our file holds 10,000 records, zoomsh shows 10,000.
ours_fetch > /dev/null
got=$(tr -cd '\035' < "$work/x.mrc" | wc -c)
shown=$(zoomsh_fetch | grep -c ' database=Default syntax=USmarc')
if [ "$got" -ne "$count" ] || [ "$shown" -ne "$count" ]; then
    echo "z3950_vs_zoomsh: katalog-tool fetched $got records, zoomsh $shown; $count expected" >&2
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
