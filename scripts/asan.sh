#!/usr/bin/env bash
# Builds the conversion tests and the conversion fuzz driver, with the modules
# they load, under the address and undefined-behaviour sanitizers into
# build-asan/, and runs them (the tests labelled "conversion"). Extra
# arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DMOX_SANITIZE=ON -DMOX_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build build-asan -j"$(nproc)" --target conversion_tests conversion_run_tests contour_expert_tests hostile_input_tests hostile_run_tests conversion_fuzz
echo "asan.sh: the sanitizer build took $SECONDS s"
# Any report of the sanitizers ends the program with a failure. Leaks are not
# checked: the Qt and system libraries keep memory until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-asan -L conversion --output-on-failure -j"$(nproc)"
