#!/usr/bin/env bash
# Registers every component module of a build's program folder into the
# registry that QUORIN_REGISTRY names and writes the installation path (the
# main program file's path), as an installer does. Used by the main job and
# by the installation checker's tests.
# Usage: scripts/register.sh <program folder, e.g. build/bin>
set -euo pipefail
bin="$(cd "${1:?usage: register.sh <program folder>}" && pwd)"
shopt -s nullglob
for m in "$bin"/*.so; do
  "$bin/regsvr" --if-server "$m"
done
"$bin/mox-sample" install-path "$bin/Mox5"
