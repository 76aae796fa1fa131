#!/usr/bin/env bash
# Cross-builds the node programs Station1.exe and Station2.exe for 64-bit
# Windows with Debian's mingw-w64 compilers, against the system's own
# <windows.h> and Winsock, into build-mingw/ (or $FENNIC_WINDOWS_BUILD_DIR).
# The runtime is linked statically: the programs need no DLL from the
# toolchain. Only the node programs are built: no tests, viewer or benchmarks.
# Their tables are generated at build time by fennic-gen, which runs on this
# machine: it is built for it first, in host-tools/ inside that directory.
# Idempotent: configures once, then rebuilds what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENNIC_WINDOWS_BUILD_DIR:-$root/build-mingw}
host_tools=$build/host-tools
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "cross-build-windows: the mingw-w64 compilers are missing; install the Debian package mingw-w64" >&2
  exit 1
fi

only_nodes=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_WERROR=ON
            -DFENNIC_BUILD_TESTS=OFF -DFENNIC_BUILD_VIEWER=OFF -DFENNIC_BUILD_BENCH=OFF)

cmake -S "$root" -B "$host_tools" "${only_nodes[@]}" >/dev/null
cmake --build "$host_tools" -j"$(nproc)" --target fennic-gen

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DFENNIC_GEN_EXECUTABLE="$host_tools/generator/fennic-gen" \
  "${only_nodes[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target Station1 Station2
echo "cross-build-windows: built $build/nodes/station1/Station1.exe and $build/nodes/station2/Station2.exe"
