#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, registers the modules into the build
# tree's registry and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
scripts/main-job.sh
