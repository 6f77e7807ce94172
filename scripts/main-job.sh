#!/usr/bin/env bash
# The main job: registers every module into the build tree's registry and runs
# the most complete thing the system can do so far.
set -euo pipefail
cd "$(dirname "$0")/.."
export QUORIN_REGISTRY="$PWD/build/registry"
mkdir -p "$QUORIN_REGISTRY"
shopt -s nullglob
if [ -x build/bin/regsvr ]; then
  for m in build/bin/*.so; do
    build/bin/regsvr --if-server "$m"
  done
fi
echo "main job: modules registered into $QUORIN_REGISTRY"
