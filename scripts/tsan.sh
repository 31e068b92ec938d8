#!/usr/bin/env bash
# Builds and runs the thread-race tests under ThreadSanitizer: the counted types
# of the base library, then the file cache with its worker, pack reads and
# purges, then the table loader against main-thread readers. Outside
# ./check. TSAN_BUILD_DIR picks another build folder (default build-tsan/);
# arguments go to every program (e.g. --gtest_repeat=5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TSAN_BUILD_DIR:-./build-tsan}
cmake -S . -B "$build" -G Ninja -DSANITIZE=thread -DCMAKE_BUILD_TYPE=Debug -DUNITY_BUILD=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target base_race_tests app_race_tests unit_race_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$build/bin/base_race_tests" "$@"
"$build/bin/app_race_tests" "$@"
"$build/bin/unit_race_tests" "$@"
