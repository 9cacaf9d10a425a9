#!/usr/bin/env bash
# ALA (MARC-8) to UTF-8: katalog-tool convert against yaz-marcdump on the same records, about
# 10 MB of the demo catalogue's records written in MARC-8. Prints both times and the ratio
# ours / yaz (the median of several runs each).
# Usage: bench/ala_vs_yaz.sh BUILD_DIR [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-5}"
tool="$build/src/app/tool/katalog-tool"
data="$root/devserver/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for file in "$data"/*.xml; do
    yaz-marcdump -i marcxml -o marc -f UTF-8 -t MARC-8 "$file" >> "$work/one.mrc"
done
while [ "$(stat -c %s "$work/records.mrc" 2>/dev/null || echo 0)" -lt $((10 << 20)) ]; do
    cat "$work/one.mrc" >> "$work/records.mrc"
done
size=$(stat -c %s "$work/records.mrc")

median_seconds() {
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] / 1e6 }'
}

ours=$(median_seconds "$tool" convert --from ala --to utf8 "$work/records.mrc")
yaz=$(median_seconds yaz-marcdump -i marc -o marc -f MARC-8 -t UTF-8 "$work/records.mrc")
awk -v size="$size" -v ours="$ours" -v yaz="$yaz" 'BEGIN {
    printf "ALA to UTF-8 on %.1f MB: katalog-tool %.3f s (%.0f MB/s), yaz-marcdump %.3f s (%.0f MB/s), ours / yaz = %.2f\n",
        size / 1048576, ours, size / 1048576 / ours, yaz, size / 1048576 / yaz, ours / yaz }'
