#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${FENNIC_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
# The node programs also build for Windows; the wine test runs what this builds.
"$root/scripts/cross-build-windows.sh"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300
# The same tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# ThreadSanitizer, each in a build directory of its own.
"$root/scripts/check-sanitizers.sh" asan viewer tsan
# Replays the fuzzing corpora and tries a fixed set of inputs on every target.
"$root/scripts/fuzz.sh" --fixed
