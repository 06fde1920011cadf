#!/usr/bin/env bash
# Runs a command, by default the whole test command, in a network namespace of its own in which
# only the loopback interface is up, with private /run/dbus and /run/avahi-daemon folders so the
# tests' own D-Bus system bus and loopback avahi-daemon start there, apart from the machine's.
# Nothing inside can reach another interface: a test that would need one fails here. Beside the
# loopback interface there is one more, corvane0, that is down and has no address: it only gives
# the programs a MAC address to derive their node ids from, as on a real machine. It has its
# own process list too: the service quits while a process named CorvaneDFU runs, and the updater
# stand-in of a test run elsewhere on the machine must not end this run's services.
#   scripts/confined.sh                   # scripts/test.sh inside the namespace
#   scripts/confined.sh scripts/sanitize.sh address,undefined -R ServiceHost
# Needs root (network, mount and process namespaces).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ "$#" -gt 0 ] || set -- "$root/scripts/test.sh"

exec unshare --net --mount --pid --fork --mount-proc --propagation private bash -c '
  set -euo pipefail
  source "$1/scripts/zeroconf-env.sh"
  shift
  zeroconf_private_namespace confined
  # The test command then runs its tests here without taking namespaces again.
  export CORVANE_CONFINED=1
  echo "Network interfaces in this namespace:"
  ip -brief address
  # Not exec: this shell is the first process of the namespace and reaps the detached programs
  # that tests start and leave.
  "$@" || exit $?
' confined "$root" "$@"
