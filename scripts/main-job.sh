#!/usr/bin/env bash
# The main job: registers every module into the build tree's registry, makes
# the sample profile and a context whose directories lie under build/sample,
# and converts the shipped sample drawing unattended with Mox5 ("/Convert=1",
# no display). It prints where the MPR file went, the file and the log's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export QUORIN_REGISTRY="$root/build/registry"
mkdir -p "$QUORIN_REGISTRY"
scripts/register.sh build/bin
echo "main job: modules registered into $QUORIN_REGISTRY"

sample="$root/build/sample"
mkdir -p "$sample"
build/bin/mox-sample profile "$sample/Werkstueck.ini"
build/bin/mox-sample context Beispiel "$sample" "$sample/Werkstueck.ini"
rm -f "$sample/mpr/Werkstueck.mpr" "$sample/Mox5.log"

# Its own lock directory, so that a Mox5 window the user has open elsewhere
# does not count as a running instance of this run.
export XDG_RUNTIME_DIR="$sample/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
status=0
QT_QPA_PLATFORM=offscreen build/bin/Mox5 "$root/samples/Werkstueck.dxf" "/Profile=$sample/Werkstueck.ini" \
  /Context=Beispiel /Convert=1 "/Logfile=$sample/Mox5.log" 2>/dev/null || status=$?

echo "main job: Mox5 ended with status $status"
if [[ -f "$sample/mpr/Werkstueck.mpr" ]]; then
  echo "main job: MPR file $sample/mpr/Werkstueck.mpr"
  echo "----"
  tr -d '\r' < "$sample/mpr/Werkstueck.mpr"
  echo "----"
else
  echo "main job: no MPR file was written"
fi
echo "main job: log summary ($sample/Mox5.log)"
sed -n '/Ausgewertete Zeichnungselemente/,$p' "$sample/Mox5.log"
echo
exit "$status"
