#!/usr/bin/env bash
# Builds and runs the thread-race tests under ThreadSanitizer in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DSANITIZE=thread -DCMAKE_BUILD_TYPE=Debug -DUNITY_BUILD=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target base_race_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" ./build-tsan/bin/base_race_tests "$@"
