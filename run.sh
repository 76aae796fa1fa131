#!/usr/bin/env bash
# Installs what the demo needs, builds its programs, and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${FENNIC_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --demo
exec "$root/scripts/demo.sh" "$build" "$@"
