#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program beside the adapter simulator.
#
#   ./run.sh                              the program talks to a simulated bike (new adapter,
#                                         tools/sim/scenarios/demo.json); no hardware needed
#   TORVANE_PORT=/dev/ttyUSB0 ./run.sh    a real adapter (or any port): no simulator
#
# The installation file (torvane.ini: codes, guards, key files, user level) the program reads:
#   with the simulator   build/run/torvane.ini. The first start copies it from
#                        tools/sim/demo-torvane.ini (made-up values, user level 0, all five pages)
#                        and fills in the simulator's port; later starts keep it as you left it, so
#                        edits there stay. Delete it to start again from the demo file. The
#                        simulator checks the guards of this same file. TORVANE_INI is not used.
#   with TORVANE_PORT    your own file: TORVANE_INI, else build/app/torvane.ini (beside the
#                        program); run.sh says so when it is missing. The demo file is never used. A
#                        port the system does not list (a pty, a symlink) must stand in its
#                        [ports] extra.
#
# Simulator settings (ignored with TORVANE_PORT):
#   TORVANE_SIM_GENERATION=old|new        adapter generation (default new)
#   TORVANE_SIM_SCENARIO=FILE             the bike (default tools/sim/scenarios/demo.json)
#   TORVANE_SIM_ARGS="--drop-every 5"     further torvane-sim options (tools/sim/README.md)
# The simulator offers a firmware-transfer target for every update kind the demo bike has, and a
# demo RSA key pair for ".m2_bin" images is made in build/run/demo-keys/ the first time; every start
# writes a demo firmware image for each of those kinds into build/run/demo-images/ (README).
#
# The program runs in build/run/ (its working-directory files such as serial.dat and
# WindowsDing.wav are there). serial.dat, the stored connection settings, names the port Connect
# opens and Setting shows: the simulator's, or TORVANE_PORT's (the line and CAN bit-rate settings
# stored there before stay; without them 115200 8N1 and 500 kbit/s). The simulator's capture is
# build/run/sim-capture.txt; the simulator stops when the program exits.
#
# One run at a time per working directory: a second start while the first one's window is open
# refuses at once and names that run's port and window, since it would take over the simulator's
# port, the capture and the files the program keeps there. TORVANE_RUN_DIR=DIR ./run.sh runs a
# second program fully apart in DIR (its own installation file, simulator and port). A run that was
# killed leaves no lock behind; a simulator it left running is stopped by the next start.
#
# For tests: TORVANE_SKIP_SETUP=1 skips installing and building, TORVANE_BUILD_DIR names the build,
# TORVANE_RUN_DIR the working directory and TORVANE_PROGRAM the program to start.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
build=${TORVANE_BUILD_DIR:-$root/build}
program=${TORVANE_PROGRAM:-$build/app/torvane}
run=${TORVANE_RUN_DIR:-$build/run}
mkdir -p "$run"
run=$(cd "$run" && pwd)

# The lock is an flock on run.lock, held by this script alone (no child that may outlive it
# inherits it: installing, building, the simulator, the program), so it ends with this script
# however that ends. The file itself says who holds it, for the refusal
# and for finding a simulator that a killed run left behind.
lock=$run/run.lock
exec 9>>"$lock"
record_value() { sed -n "s/^$1=//p" "$lock" 2>/dev/null | head -n 1; }
if ! flock -n 9; then
  held_since=$(record_value started)
  held_pid=$(record_value pid)
  held_screen=$(record_value window)
  held_port=$(record_value port)
  echo "run.sh: refused: $run is in use by the ./run.sh started ${held_since:-just now} (pid ${held_pid:-unknown});" \
       "its Torvane window is on ${held_screen:-a screen not known yet}, on the port" \
       "${held_port:-not chosen yet (still setting up)}." >&2
  echo "run.sh: close that window first, or start this run apart in a folder of its own:" \
       "TORVANE_RUN_DIR=/some/other/folder ./run.sh" >&2
  exit 1
fi

port=""
sim_pid=""
started=$(date '+%Y-%m-%d %H:%M:%S')
if [ -n "${DISPLAY:-}" ]; then screen="display $DISPLAY"; else screen="a virtual screen (xvfb-run, no DISPLAY)"; fi
# A simulator that a killed run left behind still holds its port link: it ends here (only when
# the process with that number is still that simulator).
stale_sim=$(record_value sim)
stale_port=$(record_value port)
if [ -n "$stale_sim" ] && [ -n "$stale_port" ]; then
  stale_command=$(tr '\0' '\n' < "/proc/$stale_sim/cmdline" 2>/dev/null || true)
  if grep -q -- 'torvane-sim$' <<< "$stale_command" && grep -Fqx -- "$stale_port" <<< "$stale_command"; then
    echo "run.sh: stopping the simulator (pid $stale_sim) that a killed run left on $stale_port"
    kill -TERM "$stale_sim" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$stale_sim" 2>/dev/null || break; sleep 0.1; done
  fi
fi

# Rewrites run.lock with what this run is: the script, its start, the window's screen, the port
# and the simulator.
write_record() {
  printf 'pid=%s\nstarted=%s\nwindow=%s\nport=%s\nsim=%s\n' "$$" "$started" "$screen" "$port" "$sim_pid" > "$lock"
}
# shellcheck disable=SC2317  # called by the EXIT trap
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
  : > "$lock"   # nothing of this run is left to name
}
trap stop_sim EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
write_record

if [ -z "${TORVANE_SKIP_SETUP:-}" ]; then
  ./tools/setup.sh 9>&-
  ./tools/build.sh 9>&-
fi

# The adapter's USB serial number, so the adapter-only port filter keeps the port.
adapter_serial=00000QUVECAN

# Prints the [ports] extra value of an installation file (empty when none).
ports_extra() {
  awk '
    /^[ \t]*\[/ { section = $0; gsub(/[ \t]/, "", section) }
    section == "[ports]" && /^[ \t]*extra[ \t]*=/ { sub(/^[ \t]*extra[ \t]*=[ \t]*/, ""); value = $0 }
    END { print value }
  ' "$1"
}

# Writes file $1 to $2 with its [ports] extra set to $3 (a line is added when there is none).
with_ports_extra() {
  awk -v extra="$3" '
    /^[ \t]*\[/ {
      if (section == "[ports]" && !done) { print "extra=" extra; done = 1 }
      section = $0; gsub(/[ \t]/, "", section)
    }
    section == "[ports]" && /^[ \t]*extra[ \t]*=/ { if (!done) print "extra=" extra; done = 1; next }
    { print }
    END {
      if (!done && section == "[ports]") print "extra=" extra
      else if (!done) { print ""; print "[ports]"; print "extra=" extra }
    }
  ' "$1" > "$2.tmp"
  mv "$2.tmp" "$2"
}

# "serial.dat", the stored connection settings, is a Qt data stream (comm/SerialSettings.cpp): the
# port name as UTF-16, parity, baud rate, data bits, stop bits, the CAN code, flow control. The
# helpers below pass bytes around as printf escapes (\xHH).
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( ($1 >> 24) & 255 )) $(( ($1 >> 16) & 255 )) $(( ($1 >> 8) & 255 )) $(( $1 & 255 )); }

# Everything after the port name: 115200 8N1, no flow control, CAN 500 kbit/s.
default_line=$(be32 0)$(be32 115200)$(be32 8)$(be32 1)$(be32 1)'\x03'$(be32 0)

# Prints everything after the port name in settings file $1, or nothing when there is no such file
# or it is not whole.
stored_line() {
  [ -f "$1" ] || return 0
  local hex length rest code
  hex=$(od -An -v -tx1 "$1" | tr -d ' \n')
  [ "${#hex}" -ge 8 ] || return 0
  length=$(( 16#${hex:0:8} ))
  [ "$length" -eq $(( 16#ffffffff )) ] && length=0   # a null name
  [ "${#hex}" -ge $(( 8 + 2 * length )) ] || return 0
  rest=${hex:$(( 8 + 2 * length ))}
  # Four numbers, the code's length and bytes, the flow control: nothing more, nothing less.
  [ "${#rest}" -ge 40 ] || return 0
  code=$(( 16#${rest:32:8} ))
  [ "$code" -le 16 ] && [ "${#rest}" -eq $(( 48 + 2 * code )) ] || return 0
  printf '%s' "$rest" | sed 's/../\\x&/g'
}

# Writes serial.dat in the working directory: port $1, then the rest $2.
write_serial_dat() {
  local port=$1 dat c i
  dat=$(be32 $(( ${#port} * 2 )))
  for (( i = 0; i < ${#port}; i++ )); do
    printf -v c '%d' "'${port:i:1}"
    dat+=$(printf '\\x%02x\\x%02x' $(( (c >> 8) & 255 )) $(( c & 255 )))
  done
  # shellcheck disable=SC2059  # the format holds the escapes
  printf "$dat$2" > "$run/serial.dat.tmp"
  mv "$run/serial.dat.tmp" "$run/serial.dat"
}

if [ -n "${TORVANE_PORT:-}" ]; then
  port=$TORVANE_PORT
  write_record
  ini=${TORVANE_INI:-$build/app/torvane.ini}
  echo "run.sh: using the port $port (no simulator); installation file $ini"
  if [ ! -f "$ini" ]; then
    echo "run.sh: there is no installation file at $ini: copy torvane.ini.example there (or set" \
         "TORVANE_INI) and fill in the values of your drive system; until then the program shows" \
         "the update and service pages only and names each setting a command misses" >&2
  fi
  # serial.dat names this port, so that Connect opens it and Setting shows it; the line and CAN
  # bit-rate settings stored there before stay (the simulator's defaults when there are none).
  line=$(stored_line "$run/serial.dat")
  write_serial_dat "$port" "${line:-$default_line}"
else
  port=$run/ttyTorvaneSim
  write_record
  ini=$run/torvane.ini
  if [ -n "${TORVANE_INI:-}" ]; then
    echo "run.sh: TORVANE_INI is not used with the simulator; the installation file is $ini"
  fi
  if [ ! -f "$ini" ]; then
    with_ports_extra "$root/tools/sim/demo-torvane.ini" "$ini" "$port:$adapter_serial"
    echo "run.sh: made $ini from tools/sim/demo-torvane.ini (made-up values, user level 0); edit it there"
  else
    # Keep the file; only make sure its extra ports list this simulator's link (a moved checkout
    # leaves an older link there, which goes; other ports stay).
    extra=$(ports_extra "$ini")
    case ",$extra," in
      *",$port:$adapter_serial,"*) ;;
      *)
        keep=$port:$adapter_serial
        IFS=, read -r -a entries <<< "$extra"
        for e in "${entries[@]}"; do
          e=$(echo "$e" | xargs)
          case "$e" in ""|*/ttyTorvaneSim:"$adapter_serial") ;; *) keep+=",$e" ;; esac
        done
        with_ports_extra "$ini" "$ini" "$keep"
        echo "run.sh: $ini now lists the simulator's port $port in [ports] extra"
        ;;
    esac
  fi

  # The demo key pair for encrypted ".m2_bin" images, made here so that no key is ever committed.
  keys=$run/demo-keys
  # The image format's blocks are 128 bytes: a 1024-bit pair (an older, larger demo pair is remade).
  if [ ! -f "$keys/firmware_private.pem" ] || [ ! -f "$keys/firmware_public.pem" ] ||
     ! openssl rsa -in "$keys/firmware_private.pem" -noout -text 2>/dev/null | grep -q "(1024 bit"; then
    if command -v openssl >/dev/null; then
      mkdir -p "$keys"
      (umask 077 && openssl genrsa -traditional -out "$keys/firmware_private.pem" 1024 2>/dev/null)
      chmod 600 "$keys/firmware_private.pem"
      openssl rsa -in "$keys/firmware_private.pem" -pubout -out "$keys/firmware_public.pem" 2>/dev/null
      echo "run.sh: made the demo key pair in $keys"
    else
      echo "run.sh: no openssl tool, so no demo key pair: encrypted images will not open" >&2
    fi
  fi

  generation=${TORVANE_SIM_GENERATION:-new}
  scenario=${TORVANE_SIM_SCENARIO:-$root/tools/sim/scenarios/demo.json}
  # A transfer target for each update kind the demo bike has: controller, battery, adapter, BLE
  # module, display and, on the new adapter, the extension battery.
  transfers=(--transfer 0 --transfer 1 --transfer 2 --transfer 3)
  [ "$generation" = new ] && transfers+=(--transfer 4 --transfer 13)
  # A demo firmware image for each of these kinds, made for this bike and key pair.
  "$build/tools/demoimages/torvane-demo-images" --out "$run/demo-images" --generation "$generation" \
    --scenario "$scenario" --public-key "$keys/firmware_public.pem" --private-key "$keys/firmware_private.pem" \
    "${transfers[@]}" || echo "run.sh: not every demo firmware image could be made" >&2
  # A link left by a simulator that is gone would pass for the new one's before it is made.
  if [ -L "$port" ]; then rm -f "$port"; fi
  # shellcheck disable=SC2086  # TORVANE_SIM_ARGS is a list of options
  "$build/tools/sim/torvane-sim" --generation "$generation" --link "$port" --scenario "$scenario" \
    --installation "$ini" --capture "$run/sim-capture.txt" "${transfers[@]}" ${TORVANE_SIM_ARGS:-} 9>&- &
  sim_pid=$!
  write_record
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

  # serial.dat names the simulator's port (115200 8N1, CAN 500 kbit/s), so that Connect works
  # without choosing the port first.
  write_serial_dat "$port" "$default_line"
fi
export TORVANE_INI=$ini

# The confirmation tone is made by the build into build/run/.
if [ ! -f "$run/WindowsDing.wav" ] && [ -f "$build/run/WindowsDing.wav" ]; then
  cp "$build/run/WindowsDing.wav" "$run/"
fi

cd "$run"
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a "$program" 9>&- || status=$?
else
  "$program" 9>&- || status=$?
fi
exit "$status"
