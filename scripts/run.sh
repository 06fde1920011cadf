#!/usr/bin/env bash
# Installs the project's packages, builds the device service and runs it in the foreground with
# the peer layer confined to the loopback interface.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCORVANE_BUILD_TESTS=OFF
if ! cmake --build "$build" --parallel "$(nproc)" --target CorvaneDeviceManager 2>/dev/null; then
  echo "The device service CorvaneDeviceManager is not part of this build yet." >&2
  exit 1
fi

export CORVANE_NETWORK_LOOPBACK=1 AVAHI_COMPAT_NOWARN=1
exec "$build/service/CorvaneDeviceManager" "$@"
