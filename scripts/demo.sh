#!/usr/bin/env bash
# Runs the two-node example: Station1 (node 0) and Station2 (node 1) in one
# working directory, until both have written their trace files; then stops
# them, reports the files and, when a display is there, opens them in Tessary.
#
# Usage: demo.sh BUILD_DIR [--headless] [--workdir DIR] [--timeout SECONDS]
#   --headless  never start the viewer; save a snapshot of its view instead
#               (also chosen when there is no display)
# The link port is FENNIC_LINK_PORT when set; the demo stops before starting
# anything when that port is in use. Otherwise it is 3000 (or
# FENNIC_DEMO_DEFAULT_PORT), and a free port when that one is in use.
# FENNIC_TRACE_STREAM=1 is passed on: both nodes then stream their traces
# from their start, and their dumps complete the growing files; Station2's
# host server takes the streams on a free port (FENNIC_TRACE_STREAM_SERVER,
# unless set already).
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

# Whether a program could listen on 127.0.0.1:PORT now, as Station1 binds it.
port_is_free() {
  python3 - "$1" <<'EOF'
import socket, sys
with socket.socket() as s:
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", int(sys.argv[1])))
    except OSError:
        sys.exit(1)
EOF
}

# A port nobody uses right now, chosen by the system.
any_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The port the user chose must be free: say so before starting anything.
default_port=${FENNIC_DEMO_DEFAULT_PORT:-3000}
user_port=${FENNIC_LINK_PORT:-}
if [ -n "$user_port" ]; then
  if ! [[ "$user_port" =~ ^[0-9]+$ ]] || [ "$user_port" -lt 1 ] || [ "$user_port" -gt 65535 ]; then
    echo "demo: FENNIC_LINK_PORT=$user_port is not a TCP port number (1 to 65535)" >&2
    exit 2
  fi
  if ! port_is_free "$user_port"; then
    echo "demo: port $user_port, set by FENNIC_LINK_PORT, is in use by another program;" \
      "set FENNIC_LINK_PORT to a free port, or unset it and the demo chooses one" >&2
    exit 1
  fi
  port=$user_port
elif port_is_free "$default_port"; then
  port=$default_port
else
  port=$(any_free_port)
  echo "Port $default_port is in use by another program; the nodes link on port $port instead."
fi

mkdir -p "$workdir"
workdir=$(cd "$workdir" && pwd)
# Two demos in one directory would overwrite each other's files. The lock
# ends with this script: the programs it starts do not inherit it.
exec 9>"$workdir/.demo.lock"
if ! flock -n 9; then
  echo "demo: another demo runs in $workdir; give this one its own with --workdir DIR" >&2
  exit 1
fi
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

# Starts Station1 on $port and waits until it listens. A port the demo chose
# can be taken between the check and Station1's bind (another demo starting
# at the same moment): then it tries again on another free port.
start_station1() {
  local attempt
  for attempt in 1 2 3; do
    : >station1.log
    FENNIC_LINK_PORT=$port FENNIC_TRACE_STREAM=$stream FENNIC_TRACE_STREAM_SERVER=$stream_server "$station1" </dev/null >station1.log 2>&1 9>&- &
    station1_pid=$!
    pids=("$station1_pid")
    until grep -q "ready to accept a connection" station1.log; do
      if ! kill -0 "$station1_pid" 2>/dev/null; then
        wait "$station1_pid"
        pids=()
        if [ -z "$user_port" ] && grep -q "failed to bind" station1.log; then
          port=$(any_free_port)
          echo "Port taken meanwhile; the nodes link on port $port instead."
          continue 2
        fi
        return 1
      fi
      sleep 0.05
    done
    return 0
  done
  return 1
}

stream=${FENNIC_TRACE_STREAM:-}
stream_server=${FENNIC_TRACE_STREAM_SERVER:-}
if [ "$stream" = 1 ] && [ -z "$stream_server" ]; then
  stream_server=127.0.0.1:$(any_free_port)
fi
cd "$workdir"
echo "Running Station1 (node 0) and Station2 (node 1) in $workdir, linked on port $port"
if [ "$stream" = 1 ]; then
  echo "Both nodes stream their traces (FENNIC_TRACE_STREAM=1): the trace files grow while they run."
fi
if ! start_station1; then
  echo "demo: Station1 did not start:" >&2
  tail -n 20 station1.log >&2
  exit 1
fi
# Station2 reads a key from its console after its dump; keep its input open
# and silent so that it waits there instead of seeing the end of input.
mkfifo station2.keyboard 2>/dev/null || true
sleep infinity >station2.keyboard 9>&- &
keyboard=$!
FENNIC_LINK_PORT=$port FENNIC_TRACE_STREAM=$stream FENNIC_TRACE_STREAM_SERVER=$stream_server "$station2" <station2.keyboard >station2.log 2>station2.err.log 9>&- &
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
  "$viewer" "$workdir/Fennic_Node0.trace" "$workdir/Fennic_Node1.trace" >/dev/null 2>&1 9>&- &
  disown
elif "$viewer" --snapshot "$workdir/two_nodes.png" "$workdir/Fennic_Node0.trace" "$workdir/Fennic_Node1.trace" \
    >/dev/null 2>&1; then
  echo "No display: saved Tessary's view of both nodes as $workdir/two_nodes.png"
else
  echo "demo: Tessary could not render the trace files" >&2
  exit 1
fi
exit 0
