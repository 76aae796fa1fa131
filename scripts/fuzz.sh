#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (and ASan +
# UBSan) into build-fuzz/, replays each target's corpus, then fuzzes each
# target for a bounded time. Inputs the fuzzer finds on the way are kept in
# build-fuzz/fuzz-work/<target>/, never written into the repository; a
# failing input is saved in build-fuzz/fuzz-artifacts/<target>/ and printed.
#
# Usage: scripts/fuzz.sh [--fixed | seconds per target] [target...]
#   --fixed (the default, what test.sh runs): each target tries a fixed number
#     of inputs from a fixed seed, starting from the repository's corpus only,
#     so how far it gets does not depend on how fast or busy the machine is.
#     (The Qt targets still vary a little between runs: temporary file names
#     and addresses differ.)
#   seconds: explore for that long from a random seed, going on from what
#     earlier runs found (build-fuzz/fuzz-work/).
# FENNIC_FUZZ_BUILD_DIR puts the build elsewhere. tests/fuzz/README.md says
# how to fuzz longer and how to turn a finding into a regression case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENNIC_FUZZ_BUILD_DIR:-$root/build-fuzz}
mode=${1:---fixed}
if [ $# -gt 0 ]; then
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(link_receive_fuzz host_server_fuzz trace_loader_fuzz settings_layout_fuzz)
fi
if [ "$mode" != --fixed ] && { ! [[ $mode =~ ^[0-9]+$ ]] || [ "$mode" -eq 0 ]; }; then
  echo "give --fixed or the seconds per target as a positive whole number, not '$mode'" >&2
  exit 2
fi

# Inputs each target tries in a fixed run: about half a minute to a minute
# and a half of this machine's sanitized build each (the targets differ a
# thousandfold in speed: the trace loader reads every input three ways and
# starts threads for it).
declare -A fixed_runs=(
  [link_receive_fuzz]=500000
  [host_server_fuzz]=150000
  [trace_loader_fuzz]=3000
  [settings_layout_fuzz]=3000
)
fixed_seed=1

if ! grep -q '^ *add_subdirectory(fuzz)' "$root/tests/CMakeLists.txt"; then
  echo "tests/CMakeLists.txt does not add tests/fuzz (add_subdirectory(fuzz)): nothing to build" >&2
  exit 1
fi

for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done

# Bounds of one run. A single allocation above malloc_limit_mb is a finding:
# no input a peer or client sends should make the code reserve that much.
# timeout: seconds one input may take before it counts as a hang.
malloc_limit_mb=256
rss_limit_mb=2048
input_timeout=20

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan-suppressions.txt:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
# Qt seeds its hashes at random per process; a fixed run must not depend on it.
export QT_HASH_SEED=0

echo "== configuring $build (clang, libFuzzer, ASan+UBSan)"
cmake -S "$root" -B "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_WERROR=ON -DFENNIC_BUILD_BENCH=OFF \
  -DCMAKE_PROJECT_INCLUDE="$root/cmake/FennicSanitizers.cmake" \
  -DFENNIC_FUZZ=ON -DFENNIC_SANITIZE=address,undefined >/dev/null
echo "== building ${targets[*]}"
cmake --build "$build" -j2 --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  exe=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name "$target" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "built program $target not found under $build/tests/fuzz" >&2
    exit 1
  fi
  corpus=$root/tests/fuzz/corpus/$target
  work=$build/fuzz-work/$target
  artifacts=$build/fuzz-artifacts/$target
  mkdir -p "$work" "$artifacts"
  options=(-malloc_limit_mb=$malloc_limit_mb -rss_limit_mb=$rss_limit_mb -timeout=$input_timeout
    -artifact_prefix="$artifacts/" -print_final_stats=1)

  echo "== $target: replaying $corpus"
  if ! "$exe" "${options[@]}" -runs=0 "$corpus" >"$build/$target.replay.log" 2>&1; then
    tail -n 60 "$build/$target.replay.log"
    echo "!! $target fails on its corpus (log: $build/$target.replay.log)" >&2
    failed+=("$target")
    continue
  fi

  if [ "$mode" = --fixed ]; then
    runs=${fixed_runs[$target]:?no fixed run count for $target}
    echo "== $target: trying $runs inputs from seed $fixed_seed"
    work=$build/fuzz-fixed/$target
    rm -rf "$work" && mkdir -p "$work"
    budget=(-runs="$runs" -seed=$fixed_seed)
  else
    echo "== $target: fuzzing for $mode s"
    budget=(-max_total_time="$mode")
  fi
  if ! "$exe" "${options[@]}" "${budget[@]}" "$work" "$corpus" >"$build/$target.fuzz.log" 2>&1; then
    tail -n 60 "$build/$target.fuzz.log"
    echo "!! $target found a failing input in $artifacts (log: $build/$target.fuzz.log)" >&2
    failed+=("$target")
    continue
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/$target.fuzz.log" | sed "s/^/   /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "== fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing passed: ${targets[*]} ($mode)"
