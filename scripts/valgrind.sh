#!/usr/bin/env bash
# Converts the shipped sample drawing unattended under valgrind's memory
# checker, as the main job does (registry, sample profile and context under
# build/valgrind), and fails on any error it reports. Run after a build;
# ./test.sh runs it after the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
work="$root/build/valgrind"
rm -rf "$work"
mkdir -p "$work/registry" "$work/run"
chmod 700 "$work/run"
export QUORIN_REGISTRY="$work/registry"
export XDG_RUNTIME_DIR="$work/run"
scripts/register.sh build/bin >/dev/null
build/bin/mox-sample profile "$work/Werkstueck.ini"
build/bin/mox-sample context Beispiel "$work" "$work/Werkstueck.ini"
QT_QPA_PLATFORM=offscreen valgrind --quiet --error-exitcode=1 \
  build/bin/Mox5 "$root/samples/Werkstueck.dxf" "/Profile=$work/Werkstueck.ini" /Context=Beispiel /Convert=1 \
  "/Logfile=$work/Mox5.log"
test -s "$work/mpr/Werkstueck.mpr"
echo "valgrind: the sample converts without an error reported"
