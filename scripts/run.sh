#!/usr/bin/env bash
# Installs the project's packages, builds the device service and runs it with the peer layer
# confined to the loopback interface, showing its log as it is written. With no VEXA device on
# USB it runs the mock VEXA. Ctrl+C stops the service (it logs "Shutdown") and this script.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}
program="$build/service/CorvaneDeviceManager.app/CorvaneDeviceManager"
log_folder="${HOME}/.config/com.corvane.vexa"

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target CorvaneDeviceManager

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
trap 'rm -f "$marker"' EXIT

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
while :; do
  wait "$service" && status=0 || status=$?
  kill -0 "$service" 2>/dev/null || break
done

[ -n "$tail_pid" ] && wait "$tail_pid" 2>/dev/null || true
exit "$status"
