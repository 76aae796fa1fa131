#!/usr/bin/env bash
# Builds the tests with sanitizers, each in a build directory of its own, and
# runs them; any sanitizer report fails the test that caused it and so this
# script. The normal build in build/ is not touched.
#
#   build-asan         AddressSanitizer + UndefinedBehaviorSanitizer: every
#                      node-program test (kernel, platform, hubs, link,
#                      hostservices, e2e), the generator tests and the
#                      fuzz corpora replays
#   build-asan-viewer  the same sanitizers: the viewer model tests
#   build-tsan         ThreadSanitizer: the tests whose threads it can follow
#                      (scripts/tsan-suppressions.txt says which are left out
#                      and why)
#
# Leaks the tests cause on purpose are listed, with their reasons, in
# scripts/lsan-suppressions.txt.
#
# Usage: scripts/check-sanitizers.sh [asan] [viewer] [tsan]   (default: all three)
# FENNIC_SANITIZER_BUILD_ROOT puts the three directories elsewhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dirs=${FENNIC_SANITIZER_BUILD_ROOT:-$root}
jobs=2
parts=("$@")
if [ ${#parts[@]} -eq 0 ]; then
  parts=(asan viewer tsan)
fi

# Every report is fatal and names its source line. Leak checking stays on
# (ASan's default on Linux).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}

node_labels='^(kernel|platform|hubs|link|hostservices|e2e|generator|runner|fuzz)$'

# configure <dir> <sanitizers> <cmake args...>: Debug keeps assertions on; -O1
# keeps the sanitized tests fast and the stacks readable.
configure() {
  local dir=$1 sanitizers=$2
  shift 2
  echo "== configuring $dir (-fsanitize=$sanitizers)"
  cmake -S "$root" -B "$dir" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
    -DFENNIC_WERROR=ON -DFENNIC_BUILD_BENCH=OFF \
    -DCMAKE_PROJECT_INCLUDE="$root/cmake/FennicSanitizers.cmake" \
    -DFENNIC_SANITIZE="$sanitizers" "$@" >/dev/null
}

run_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error "$@"
}

asan() {
  local dir=$dirs/build-asan
  configure "$dir" address,undefined -DFENNIC_BUILD_VIEWER=OFF
  echo "== building $dir"
  cmake --build "$dir" -j"$jobs"
  echo "== running node-program tests under ASan+UBSan"
  run_ctest "$dir" -L "$node_labels"
}

# The model tests are the tests labelled viewer; only their programs (and
# what they need) are built. A QTest program bears its test's name
# (fennic_add_qtest).
viewer() {
  local dir=$dirs/build-asan-viewer
  configure "$dir" address,undefined -DFENNIC_BUILD_VIEWER=ON
  local targets
  mapfile -t targets < <(ctest --test-dir "$dir" -L '^viewer$' --show-only=json-v1 |
    python3 -c 'import json, sys
for test in json.load(sys.stdin)["tests"]:
    print(test["name"])' | sort -u)
  if [ ${#targets[@]} -eq 0 ]; then
    echo "no viewer model tests found" >&2
    exit 1
  fi
  echo "== building $dir: ${targets[*]}"
  cmake --build "$dir" -j"$jobs" --target "${targets[@]}"
  echo "== running viewer model tests under ASan+UBSan"
  run_ctest "$dir" -L '^viewer$'
}

# Tests left out under TSan, by ctest name; scripts/tsan-suppressions.txt
# gives the reason for each group.
tsan_excluded() {
  sed -n 's/^# exclude: //p' "$root/scripts/tsan-suppressions.txt" | paste -sd'|'
}

tsan() {
  local dir=$dirs/build-tsan
  configure "$dir" thread -DFENNIC_BUILD_VIEWER=OFF
  echo "== building $dir"
  cmake --build "$dir" -j"$jobs"
  echo "== running threaded tests under TSan"
  run_ctest "$dir" -L '^(kernel|platform|hubs|link|hostservices)$' -E "$(tsan_excluded)"
}

for part in "${parts[@]}"; do
  case $part in
    asan | viewer | tsan) "$part" ;;
    *)
      echo "unknown part '$part' (asan, viewer, tsan)" >&2
      exit 2
      ;;
  esac
done
echo "== sanitizer checks passed: ${parts[*]}"
