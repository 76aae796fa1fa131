#!/usr/bin/env bash
# Runs the two-node example: Station1 (node 0) and Station2 (node 1) in one
# working directory, until both have written their trace files; then stops
# them, reports the files and, when a display is there, opens them in Tessary.
#
# Usage: demo.sh BUILD_DIR [--headless] [--workdir DIR] [--timeout SECONDS]
#   --headless  never start the viewer; save a snapshot of its view instead
#               (also chosen when there is no display)
#   The link port is 3000, or FENNIC_LINK_PORT when set.
set -uo pipefail

build=${1:?usage: demo.sh BUILD_DIR [--headless] [--workdir DIR] [--timeout SECONDS]}
shift
build=$(cd "$build" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
workdir=$root/out/demo
timeout=120
headless=0
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --workdir) workdir=$2; shift ;;
    --timeout) timeout=$2; shift ;;
    *) echo "demo: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi

station1=$build/nodes/station1/Station1
station2=$build/nodes/station2/Station2
viewer=$build/viewer/app/Tessary
for program in "$station1" "$station2"; do
  if [ ! -x "$program" ]; then
    echo "demo: $program is missing; build first" >&2
    exit 1
  fi
done

mkdir -p "$workdir"
workdir=$(cd "$workdir" && pwd)
rm -f "$workdir"/Fennic_Node*.trace "$workdir"/*.log
cp "$build"/nodes/station2/Fennic_Node*.entities "$workdir"/

pids=()
keyboard=""
stop_nodes() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  pids=()
  if [ -n "$keyboard" ]; then
    kill "$keyboard" 2>/dev/null
    wait "$keyboard" 2>/dev/null
    keyboard=""
  fi
}
trap stop_nodes EXIT

# A trace file is complete once its closing line is there.
complete() {
  [ -f "$1" ] && tail -n 1 "$1" | grep -q '^</node>'
}

cd "$workdir"
echo "Running Station1 (node 0) and Station2 (node 1) in $workdir"
"$station1" </dev/null >station1.log 2>&1 &
pids+=($!)
station1_pid=$!
# Station2 reads a key from its console after its dump; keep its input open
# and silent so that it waits there instead of seeing the end of input.
mkfifo station2.keyboard 2>/dev/null || true
sleep infinity >station2.keyboard &
keyboard=$!
"$station2" <station2.keyboard >station2.log 2>station2.err.log &
pids+=($!)
station2_pid=$!

deadline=$((SECONDS + timeout))
status=0
pressed=0
until complete Fennic_Node0.trace && complete Fennic_Node1.trace; do
  # Station2's host server is Station1's too: while Station2 waits for its
  # key, Station1's dump waits behind it. Press the key Station2 asks for.
  if [ $pressed -eq 0 ] && complete Fennic_Node1.trace && grep -q "press enter" station2.log; then
    printf '\n' >station2.keyboard
    echo "Station2 finished its dump and asked for a key; pressed Enter for it, so it now serves Station1's dump and starts its loop again."
    pressed=1
  fi
  for pid in $station1_pid $station2_pid; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      name=Station1
      [ "$pid" = "$station2_pid" ] && name=Station2
      echo "demo: $name ended early with exit code $code before both trace files were written" >&2
      echo "--- station1.log" >&2; tail -n 20 station1.log >&2
      echo "--- station2.err.log" >&2; tail -n 20 station2.err.log >&2
      status=1
      break 2
    fi
  done
  if [ $SECONDS -ge $deadline ]; then
    echo "demo: the trace files were not complete after ${timeout} s" >&2
    status=1
    break
  fi
  sleep 0.2
done
stop_nodes
rm -f station2.keyboard

if [ $status -ne 0 ]; then
  exit $status
fi

echo
echo "Console of the stdio host server (Station2):"
sed 's/^/    /' station2.log
echo
echo "Trace files:"
for node in 0 1; do
  file=$workdir/Fennic_Node$node.trace
  events=$(grep -c '<event ' "$file")
  echo "    $file: node $node, $events events"
done

if [ ! -x "$viewer" ]; then
  exit 0
fi
if [ $headless -eq 0 ]; then
  echo "Opening them in Tessary."
  "$viewer" "$workdir/Fennic_Node0.trace" "$workdir/Fennic_Node1.trace" >/dev/null 2>&1 &
  disown
elif "$viewer" --snapshot "$workdir/two_nodes.png" "$workdir/Fennic_Node0.trace" "$workdir/Fennic_Node1.trace" \
    >/dev/null 2>&1; then
  echo "No display: saved Tessary's view of both nodes as $workdir/two_nodes.png"
else
  echo "demo: Tessary could not render the trace files" >&2
  exit 1
fi
exit 0
