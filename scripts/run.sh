#!/usr/bin/env bash
# Installs the project's packages, builds the device service and the client, makes sure a zeroconf
# daemon answers, and runs the service with the peer layer confined to the loopback interface,
# showing its log as it is written. With no VEXA device on USB it runs the mock VEXA. With an X
# display it then runs VEXA Control in the foreground and stops the service when the client
# exits; without one it runs the service alone. Ctrl+C stops the service (it logs "Shutdown")
# and this script.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}
program="$build/service/CorvaneDeviceManager.app/CorvaneDeviceManager"
client="$build/client/VEXA Control.app/VEXA Control"
log_folder="${HOME}/.config/com.corvane.vexa"

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target CorvaneDeviceManager vexa_control

# A device of the maker (USB vendor 0x6B3E) attached, as the kernel lists it.
has_device() {
  local vendor
  for vendor in /sys/bus/usb/devices/*/idVendor; do
    [ -r "$vendor" ] && [ "$(cat "$vendor")" = "6b3e" ] && return 0
  done
  return 1
}

if [ -z "${CORVANE_MOCK_DEVICE:-}" ] && ! has_device; then
  export CORVANE_MOCK_DEVICE=VEXA
  echo "No VEXA device on USB: running CorvaneDeviceManager with the mock VEXA (CORVANE_MOCK_DEVICE=VEXA)."
fi

export CORVANE_NETWORK_LOOPBACK=1 AVAHI_COMPAT_NOWARN=1

mkdir -p "$log_folder"
marker=$(mktemp)

# The service registers itself with zeroconf and the client finds it there: without a daemon that
# answers, the registration fails and no client finds the service. As root this run starts the
# test command's loopback-only daemon and stops it at the end.
source "$root/scripts/zeroconf-env.sh"
cleanup() {
  rm -f "$marker"
  zeroconf_stop
}
trap cleanup EXIT

if zeroconf_bus_answers && zeroconf_avahi_owned; then
  echo "Zeroconf: the running avahi-daemon answers."
elif [ "$(id -u)" -eq 0 ]; then
  zeroconf_start
  if [ "$CORVANE_TEST_ZEROCONF" = ready ]; then
    echo "Zeroconf: started an avahi-daemon on the loopback interface for this run."
  else
    echo "Zeroconf: no daemon answers ($CORVANE_TEST_ZEROCONF); the service cannot register and no client will find it."
  fi
else
  echo "Zeroconf: no avahi-daemon answers, so the service cannot register and no client will find it."
  echo "  Start avahi-daemon, or run this command as root: it then starts one on the loopback interface for the run."
fi

with_client=1
if [ -z "${DISPLAY:-}" ]; then
  with_client=0
  echo "No X display (DISPLAY is not set): running the service alone; VEXA Control needs a display."
fi

"$program" "$@" &
service=$!
tail_pid=

stop_service() {
  kill -TERM "$service" 2>/dev/null || true
}
trap stop_service INT TERM

# The service's own log file: the newest one written since it started.
log_file=
for _ in $(seq 1 100); do
  log_file=$(find "$log_folder" -maxdepth 1 -name 'XSV_Log_*.txt' ! -name 'XSV_Log_err.txt' -newer "$marker" \
    -printf '%T@ %p\n' 2>/dev/null | sort -n | tail -n 1 | cut -d' ' -f2- || true)
  [ -n "$log_file" ] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.1
done

if [ -n "$log_file" ]; then
  echo "Log: $log_file"
  # Ctrl+C goes to the service, not to the log display, so the last lines are still shown.
  (trap '' INT; exec tail -n +1 -F --pid="$service" "$log_file" 2>/dev/null) &
  tail_pid=$!
fi

status=0
if [ "$with_client" -eq 1 ] && kill -0 "$service" 2>/dev/null; then
  # The client's own launch of its bundled service starts nothing: that service already runs and
  # takes the second start as a hand-over. Closing the client stops the service started here.
  echo "Starting VEXA Control; closing its window stops the service."
  "$client" || true
  stop_service
fi

while :; do
  wait "$service" && status=0 || status=$?
  kill -0 "$service" 2>/dev/null || break
done

[ -n "$tail_pid" ] && wait "$tail_pid" 2>/dev/null || true
exit "$status"
