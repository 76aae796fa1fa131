#!/usr/bin/env bash
# Configures and builds into build/ (or $FENNIC_BUILD_DIR).
#
# Usage: build.sh [--demo] [CMAKE_ARGUMENTS...]
#   --demo  install only what the demo needs and build only its programs
#           (the two nodes, Tessary and its manual); without it, everything,
#           tests and benchmarks included
#   CMAKE_ARGUMENTS go to the configuration, e.g. -DCMAKE_BUILD_TYPE=Debug
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENNIC_BUILD_DIR:-$root/build}

packages=all
targets=()
if [ "${1:-}" = "--demo" ]; then
  shift
  packages=demo
  targets=(--target demo_programs)
fi

"$root/scripts/install-deps.sh" "$packages"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
