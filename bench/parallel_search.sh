#!/usr/bin/env bash
# Several copy-cataloguing servers searched at once against the slowest of them alone: three
# yaz-ztest servers on loopback, one made slow (a database named "Slow2" makes yaz-ztest wait two
# seconds before it answers a search), each asked for 500 hits of the title "500" with
# katalog-tool z3950 search. The three together must take no more than the slowest alone (the
# goal: at most 1.2 times). Prints the medians of several runs and the ratio together / slowest.
# Usage: bench/parallel_search.sh BUILD_DIR [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-5}"
tool="$build/src/app/tool/katalog-tool"
count=500
work="$(mktemp -d)"
servers=()
cleanup() {
    for server in "${servers[@]}"; do kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

ports=()
for i in 1 2 3; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    yaz-ztest -l "$work/ztest$i.log" "tcp:127.0.0.1:$port" &
    servers+=($!)
    ports+=("$port")
    for _ in $(seq 100); do
        if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then break; fi
        sleep 0.05
    done
done
fast1="127.0.0.1:${ports[0]}/Default"
fast2="127.0.0.1:${ports[1]}/Default"
slow="127.0.0.1:${ports[2]}/Slow2"

search() {
    timeout 120 "$tool" z3950 search "$@" --title "$count" --count "$count" --timeout 30 --output "$work/out.mrc"
}

# All three answer, with all their records, in one file.
search "$fast1" "$fast2" "$slow" > /dev/null 2> "$work/counts"
if [ "$(grep -c ": Znaleziono $count elementów." "$work/counts")" != 3 ] || [ "$(tr -cd '\035' < "$work/out.mrc" | wc -c)" != $((3 * count)) ]; then
    echo "parallel_search: the three servers did not all answer:" >&2
    cat "$work/counts" >&2
    exit 1
fi

median_seconds() {
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] / 1e6 }'
}

one=$(median_seconds search "$fast1")
two=$(median_seconds search "$fast2")
slowest=$(median_seconds search "$slow")
together=$(median_seconds search "$fast1" "$fast2" "$slow")
awk -v n="$count" -v one="$one" -v two="$two" -v slowest="$slowest" -v together="$together" 'BEGIN {
    printf "Three servers searched at once (%d hits each, one server slow): alone %.3f s, %.3f s and %.3f s (slowest); together %.3f s; together / slowest = %.2f (goal 1.2 or less)\n",
        n, one, two, slowest, together, together / slowest }'
