#!/usr/bin/env bash
# Table reports: the inventory list (tests/data/reports/inwentarz.txt) over ROWS generated rows
# (100,000; bench/report_rows.py: long titles shortened with LIMIT, remarks wrapped with JUST, an
# Interleaved 2 of 5 or an EAN bar code and a cover picture a row, a group every 1,000 rows).
#
# Two measurements:
#   - to PDF: "katalog-tool report --pdf" paginates the rows for A4 at 300 dpi and draws every page
#     (QPdfWriter); prints rows a second and the pages written (pdfinfo). No outside reference.
#   - to CSV: "katalog-tool report --csv" against bench/report_csv.py, Python's csv module writing
#     the same table (semicolons, every value quoted, Windows-1250, CR LF); prints rows a second of
#     both and ours / python (rows a second, so above 1 is faster). Both files are compared byte
#     for byte first: the figures count only when both wrote the same table.
# Times are CPU seconds (user + system) of the whole process, start-up and reading the rows
# included, since the machine is usually shared; the wall-clock time is printed beside them. Both
# programs run RUNS times in turn (the PDF once a run) and the median of each counts.
# Usage: bench/report_vs_python.sh BUILD_DIR [ROWS] [RUNS]   (BUILD_DIR holds src/app/tool/katalog-tool)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
rows="${2:-100000}"
runs="${3:-3}"
tool="$build/src/app/tool/katalog-tool"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp "$root/tests/data/reports/inwentarz.txt" "$work/inwentarz.txt"
python3 "$root/bench/report_rows.py" "$work/rows.txt" "$rows" "$work/okladka.png"

# "cpu wall" seconds one command takes; stops the benchmark when the command fails.
measure() {
    local TIMEFORMAT='%U %S %R' times
    if ! times=$({ time "$@" > /dev/null 2> "$work/stderr"; } 2>&1); then
        echo "report_vs_python: $* failed:" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
    awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' <<< "$times"
}

median() {
    sort -n | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }'
}

: > "$work/pdf.txt"
: > "$work/ours.txt"
: > "$work/python.txt"
for _ in $(seq "$runs"); do
    measure "$tool" report "$work/inwentarz.txt" "$work/rows.txt" --pdf "$work/ours.pdf" >> "$work/pdf.txt"
    measure "$tool" report "$work/inwentarz.txt" "$work/rows.txt" --csv "$work/ours.csv" >> "$work/ours.txt"
    measure python3 "$root/bench/report_csv.py" "$work/inwentarz.txt" "$work/rows.txt" "$work/python.csv" >> "$work/python.txt"
done

if ! cmp -s "$work/ours.csv" "$work/python.csv"; then
    echo "report_vs_python: katalog-tool and the csv module wrote different tables:" >&2
    cmp "$work/ours.csv" "$work/python.csv" >&2 || true
    exit 1
fi
pages=$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ { print $2 }')

read -r pdf_cpu pdf_wall < <(median < "$work/pdf.txt")
read -r ours_cpu ours_wall < <(median < "$work/ours.txt")
read -r python_cpu python_wall < <(median < "$work/python.txt")
awk -v rows="$rows" -v pages="$pages" -v bytes="$(stat -c %s "$work/ours.pdf")" \
    -v cpu="$pdf_cpu" -v wall="$pdf_wall" 'BEGIN {
    printf "Inventory list to PDF, %d rows: katalog-tool %.0f rows/s (%.2f s CPU, %.2f s wall), %d A4 pages, %.1f MB\n",
        rows, rows / cpu, cpu, wall, pages, bytes / 1e6 }'
awk -v rows="$rows" -v ours="$ours_cpu" -v ours_wall="$ours_wall" -v python="$python_cpu" \
    -v python_wall="$python_wall" 'BEGIN {
    printf "Inventory list to CSV, %d rows: katalog-tool %.0f rows/s (%.2f s CPU, %.2f s wall), Python csv %.0f rows/s (%.2f s CPU, %.2f s wall), ours / python = %.2f\n",
        rows, rows / ours, ours, ours_wall, rows / python, python, python_wall, python / ours }'
