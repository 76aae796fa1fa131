#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${FENNIC_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
exec "$root/scripts/demo.sh" "$build" "$@"
