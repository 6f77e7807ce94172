#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds and runs every test; then the
# conversion test programs whole in a random order, the sample conversion
# under valgrind, and the conversion tests under the sanitizers (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/shuffle.sh
scripts/valgrind.sh
scripts/asan.sh
