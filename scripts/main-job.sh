#!/usr/bin/env bash
# The main job: registers every module into the build tree's registry and runs
# the most complete thing the system can do so far: reading the shipped sample
# drawing and listing what it holds. (The unattended conversion into an MPR
# file is not built yet.)
set -euo pipefail
cd "$(dirname "$0")/.."
export QUORIN_REGISTRY="$PWD/build/registry"
mkdir -p "$QUORIN_REGISTRY"
shopt -s nullglob
for m in build/bin/*.so; do
  build/bin/regsvr --if-server "$m"
done
echo "main job: modules registered into $QUORIN_REGISTRY"
build/bin/dxf_bench samples/Werkstueck.dxf
