#!/usr/bin/env bash
# Reading MARC 21 files: katalog-tool marc-dump against yaz-marcdump on the same 100,000 records
# (ISO 2709), made for the run from the readers' test files by bench/make_marc_records.py: one
# file of MARC-8 records (tests/data/marc/camel.usmarc, makrbrkr.mrc, marc7.marc, cyrillic.marc:
# mostly ASCII, diacritics, an escape into Cyrillic) and one of UTF-8 records (marccol1.u8.marc,
# utf8.marc: Latin, CJK and Hangul). Each record gets a control number and ISBNs of its own.
#
# Three measurements, each printing records a second of both and ours / yaz (records a second, so
# above 1 is faster):
#   - the line dump of the UTF-8 file: marc-dump (the variables an import builds) against
#     "yaz-marcdump FILE";
#   - the line dump of the MARC-8 file: marc-dump decodes MARC-8, as the leaders say, while yaz
#     prints the bytes as they are;
#   - MARC-8 to UTF-8: "marc-dump --charset marc8" against "yaz-marcdump -f MARC-8 -t UTF-8".
# Both programs run RUNS times in turn and the median processor time of each counts. Before timing, the
# readings of the first records are compared (tests/import/marc/compare_with_yaz.py): the figures
# count only when both read the same records.
# Usage: bench/marc_vs_yaz.sh BUILD_DIR [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-5}"
tool="$build/src/app/tool/katalog-tool"
data="$root/tests/data/marc"
records=100000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$root/bench/make_marc_records.py" "$work/marc8.mrc" "$records" \
    "$data/camel.usmarc" "$data/makrbrkr.mrc" "$data/marc7.marc" "$data/cyrillic.marc"
python3 "$root/bench/make_marc_records.py" "$work/utf8.mrc" "$records" "$data/marccol1.u8.marc" "$data/utf8.marc"
python3 "$root/bench/make_marc_records.py" "$work/marc8-sample.mrc" 400 \
    "$data/camel.usmarc" "$data/makrbrkr.mrc" "$data/marc7.marc" "$data/cyrillic.marc"
python3 "$root/bench/make_marc_records.py" "$work/utf8-sample.mrc" 400 "$data/marccol1.u8.marc" "$data/utf8.marc"
python3 "$root/tests/import/marc/compare_with_yaz.py" "$tool" "$work/marc8-sample.mrc" iso marc8 \
    "$work/utf8-sample.mrc" iso utf8 > "$work/compare.txt" || {
    echo "marc_vs_yaz: katalog-tool and yaz-marcdump read the records differently:" >&2
    cat "$work/compare.txt" >&2
    exit 1
}

# Microseconds of processor time (user and system, all threads) one command takes, its output
# thrown away. Not the wall clock: on a machine others use at the same time, the wall clock counts
# whatever else runs meanwhile, which varies from run to run far more than either program does.
elapsed() {
    python3 -c '
import resource, subprocess, sys
with open(sys.argv[1], "wb") as err:
    subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=err, check=False)
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(int((used.ru_utime + used.ru_stime) * 1e6))' "$work/stderr" "$@"
}

median() {
    sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] / 1e6 }'
}

# compare NAME GOAL FILE OURS... -- THEIRS...: both in turn RUNS times; prints the figures.
compare() {
    local name="$1" goal="$2" file="$3"
    shift 3
    local ours=() theirs=()
    while [ "$1" != "--" ]; do
        ours+=("$1")
        shift
    done
    shift
    theirs=("$@")
    : > "$work/ours.txt"
    : > "$work/theirs.txt"
    for _ in $(seq "$runs"); do
        elapsed "${ours[@]}" "$file" >> "$work/ours.txt"
        if ! grep -q "Odczytano rekordów: $records," "$work/stderr"; then
            echo "marc_vs_yaz: katalog-tool did not read $records records of $file:" >&2
            cat "$work/stderr" >&2
            exit 1
        fi
        elapsed "${theirs[@]}" "$file" >> "$work/theirs.txt"
    done
    awk -v name="$name" -v goal="$goal" -v records="$records" -v ours="$(median < "$work/ours.txt")" \
        -v theirs="$(median < "$work/theirs.txt")" 'BEGIN {
        ratio = theirs / ours
        printf "%s, %d records: katalog-tool %.0f records/s (%.3f s CPU), yaz-marcdump %.0f records/s (%.3f s CPU), ours / yaz = %.2f (goal %.1f%s)\n",
            name, records, records / ours, ours, records / theirs, theirs, ratio, goal, (ratio >= goal ? "" : ", not reached") }'
}

compare "Line dump, UTF-8 records" 1.2 "$work/utf8.mrc" "$tool" marc-dump -- yaz-marcdump
compare "Line dump, MARC-8 records (marc-dump decodes them)" 1.2 "$work/marc8.mrc" "$tool" marc-dump -- yaz-marcdump
compare "MARC-8 to UTF-8" 2.0 "$work/marc8.mrc" "$tool" marc-dump --charset marc8 -- yaz-marcdump -f MARC-8 -t UTF-8
