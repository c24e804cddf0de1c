#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, then
# runs the threaded engine tests once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANTEL_SANITIZE=ON \
  -DKORVANTEL_WERROR=ON -DKORVANTEL_TESTS=ON
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300

# ThreadSanitizer over the threaded engine tests only (the engine, its tasks and the base
# library's primitives), in a build folder of its own. Address randomisation is turned off for
# these processes: this compiler's ThreadSanitizer cannot map its shadow under every kernel's
# randomisation.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANTEL_TSAN=ON \
  -DKORVANTEL_WERROR=ON -DKORVANTEL_TESTS=ON
# The build runs the test program too (to list its cases), so it needs the same fixed layout.
setarch "$(uname -m)" -R cmake --build build-tsan -j "$jobs" --target engine_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
# The whole engine test program in one process, where the engines and worker threads of earlier
# tests are still ending while later ones start; then its threaded cases one process each, last,
# so that the run ends on CTest's summary.
setarch "$(uname -m)" -R timeout 600 build-tsan/tests/engine/engine_tests --gtest_brief=1
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 300 \
  -R 'TTask|TDoerThread|SaveChain|ZSemaphore|ZBaseObject|ZPropStore'
