#!/usr/bin/env bash
# Installs the project's packages, builds everything in parallel and runs every test through
# CTest (scripts/run-tests.sh), under a virtual X display and with a loopback-only avahi-daemon for
# the zeroconf tests.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-$root/build}
export CORVANE_JOBS=${CORVANE_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$CORVANE_BUILD_DIR" -G Ninja "${launcher[@]}"
cmake --build "$CORVANE_BUILD_DIR" --parallel "$CORVANE_JOBS"

# Where it can (as root, with namespaces allowed), the run takes namespaces of its own
# (scripts/confined.sh): its own loopback interface, ports, D-Bus bus, avahi-daemon and process
# list. Another run of the tests on the machine, or a developer's own programs, then never finds
# this run's services over zeroconf, takes its ports, or is seen in its process list.
if [ -z "${CORVANE_CONFINED:-}" ] && [ "$(id -u)" -eq 0 ] &&
  unshare --net --mount --pid --fork true 2>/dev/null; then
  exec "$root/scripts/confined.sh" "$root/scripts/run-tests.sh" "$@"
fi
exec "$root/scripts/run-tests.sh" "$@"
