#!/usr/bin/env bash
# Installs what is missing, checks that every include is linked, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-test"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DKATALOG_SANITIZE=ON \
    -DKATALOG_BUILD_TESTS=ON \
    -DKATALOG_BUILD_BENCH=ON
# A source may include only headers of libraries its target links (a few seconds: it asks CMake
# for the targets and their links, and reads the includes).
python3 "$root/scripts/check-layering.py" "$build"
cmake --build "$build" -j 2

# intercept_tls_get_addr=0: the leak checker's own record of the thread-local blocks of libraries
# loaded at run time can hold an address that was never a block (seen with Debian 12's GCC 12 and
# glibc 2.36 once the program links the printing and scanning libraries); reading it at exit
# crashes the checker after the test has passed. Static thread-local storage is still searched.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j 2 "$@"
