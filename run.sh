#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program beside the adapter simulator.
#
#   ./run.sh                              the program talks to a simulated bike (new adapter,
#                                         tools/sim/scenarios/demo.json); no hardware needed
#   TORVANE_PORT=/dev/ttyUSB0 ./run.sh    a real adapter (or any port): no simulator
#
# Simulator settings (ignored with TORVANE_PORT):
#   TORVANE_SIM_GENERATION=old|new        adapter generation (default new)
#   TORVANE_SIM_SCENARIO=FILE             the bike (default tools/sim/scenarios/demo.json)
#   TORVANE_SIM_ARGS="--drop-every 5"     further torvane-sim options (tools/sim/README.md)
#
# The program runs in build/run/ (its working-directory files such as serial.dat stay there) and
# reads build/run/torvane.ini: a copy of your installation file (TORVANE_INI, else
# build/app/torvane.ini when present) whose [ports] extra lists the port to use. The simulator's
# capture is build/run/sim-capture.txt; the simulator stops when the program exits.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
./tools/build.sh

root=$PWD
program=$root/build/app/torvane
run=$root/build/run
mkdir -p "$run"

# The adapter's USB serial number, so the adapter-only port filter keeps the port.
adapter_serial=00000QUVECAN

sim_pid=""
# shellcheck disable=SC2317  # called by the EXIT trap
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
}
trap stop_sim EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -n "${TORVANE_PORT:-}" ]; then
  port=$TORVANE_PORT
  echo "run.sh: using the port $port (no simulator)"
else
  port=$run/ttyTorvaneSim
  generation=${TORVANE_SIM_GENERATION:-new}
  scenario=${TORVANE_SIM_SCENARIO:-$root/tools/sim/scenarios/demo.json}
  # shellcheck disable=SC2086  # TORVANE_SIM_ARGS is a list of options
  "$root/build/tools/sim/torvane-sim" --generation "$generation" --link "$port" --scenario "$scenario" \
    --capture "$run/sim-capture.txt" ${TORVANE_SIM_ARGS:-} &
  sim_pid=$!
  for _ in $(seq 1 50); do
    [ -L "$port" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
      echo "run.sh: the simulator did not start" >&2
      sim_pid=""
      exit 1
    fi
    sleep 0.1
  done
  [ -L "$port" ] || { echo "run.sh: the simulator's port $port did not appear" >&2; exit 1; }

  # build/run/serial.dat names the simulator's port (115200 8N1, CAN 500 kbit/s), so that Connect
  # works without choosing the port first. The layout is a Qt data stream (comm/SerialSettings.cpp):
  # the port name as UTF-16, parity, baud rate, data bits, stop bits, the CAN code, flow control.
  be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( ($1 >> 24) & 255 )) $(( ($1 >> 16) & 255 )) $(( ($1 >> 8) & 255 )) $(( $1 & 255 )); }
  dat=$(be32 $(( ${#port} * 2 )))
  for (( i = 0; i < ${#port}; i++ )); do
    printf -v c '%d' "'${port:i:1}"
    dat+=$(printf '\\x%02x\\x%02x' $(( (c >> 8) & 255 )) $(( c & 255 )))
  done
  dat+=$(be32 0)$(be32 115200)$(be32 8)$(be32 1)$(be32 1)'\x03'$(be32 0)
  # shellcheck disable=SC2059  # dat is the format: it holds the escapes
  printf "$dat" > "$run/serial.dat"
fi

# build/run/torvane.ini: the user's settings with the port added to [ports] extra.
ini=$run/torvane.ini
user_ini=${TORVANE_INI:-$root/build/app/torvane.ini}
if [ -f "$user_ini" ] && [ "$(realpath "$user_ini")" != "$(realpath -m "$ini")" ]; then
  awk -v extra="$port:$adapter_serial" '
    /^[ \t]*\[/ { section = $0; gsub(/[ \t]/, "", section) }
    section == "[ports]" && /^[ \t]*extra[ \t]*=/ { sub(/^[ \t]*extra[ \t]*=[ \t]*/, ""); user = $0; next }
    { print }
    END { print ""; print "[ports]"; print "extra=" extra (user != "" ? "," user : "") }
  ' "$user_ini" > "$ini.tmp"
else
  printf '; Written by run.sh: the port to use.\n[ports]\nextra=%s\n' "$port:$adapter_serial" > "$ini.tmp"
fi
mv "$ini.tmp" "$ini"
export TORVANE_INI=$ini

cd "$run"
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a "$program" || status=$?
else
  "$program" || status=$?
fi
exit "$status"
