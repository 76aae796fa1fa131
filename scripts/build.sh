#!/usr/bin/env bash
# Configures and builds everything into build/ (or $FENNIC_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENNIC_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
