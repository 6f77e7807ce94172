#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds and runs every test; then the
# conversion test programs whole in a random order, the sample conversion
# under valgrind, and the conversion tests under the sanitizers (build-asan/).
# Each phase's time is printed as it ends.
set -euo pipefail
cd "$(dirname "$0")"
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test.sh: ${name} took $((SECONDS - start)) s"
}
phase set-up scripts/setup.sh
phase build scripts/build.sh
phase ctest ctest --test-dir build --output-on-failure -j"$(nproc)"
phase shuffle scripts/shuffle.sh
phase valgrind scripts/valgrind.sh
phase sanitizers scripts/asan.sh
