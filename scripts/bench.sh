#!/usr/bin/env bash
# Builds the benchmarks optimised and without sanitizers, runs them all, prints the ratios.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=ON
cmake --build "$build" -j 2
for bench in "$build"/bench/bench_*; do
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
echo "== ALA against yaz-marcdump"
"$root/bench/ala_vs_yaz.sh" "$build"
echo "== Z39.50 present of 10,000 records against zoomsh"
"$root/bench/z3950_vs_zoomsh.sh" "$build"
echo "== three Z39.50 servers at once against the slowest alone"
"$root/bench/parallel_search.sh" "$build"
echo "== ACT import script against Perl MARC::Record"
"$root/bench/act_vs_perl.sh" "$build"
echo "== start-up"
"$root/bench/startup.sh" "$build"
