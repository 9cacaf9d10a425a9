#!/usr/bin/env bash
# Fuzzes one target with libFuzzer: scripts/fuzz.sh TARGET [SECONDS]
# The work corpus starts from fuzz/corpus/TARGET and lives in build-fuzz/corpus/TARGET.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}"
seconds="${2:-300}"
build="$root/build-fuzz"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKATALOG_LIBFUZZER=ON -DKATALOG_BUILD_TESTS=OFF -DKATALOG_BUILD_BENCH=OFF
cmake --build "$build" -j 2 --target "$target"
corpus="$build/corpus/$target"
mkdir -p "$corpus"
cp -n "$root/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
cd "$build"
exec "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 "$corpus"
