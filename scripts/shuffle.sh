#!/usr/bin/env bash
# Runs each conversion test program whole, its tests in a random order (the
# random start is printed), so that a test that depends on what ran before it in the
# same process fails here; ctest runs every test alone. Extra arguments go to
# the test programs (e.g. --gtest_random_seed=N to repeat an order).
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
for t in conversion_tests conversion_run_tests contour_expert_tests; do
  build/tests/$t --gtest_shuffle --gtest_brief=1 "$@"
done
