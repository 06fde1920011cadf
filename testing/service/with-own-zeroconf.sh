#!/usr/bin/env bash
# Runs a test program in namespaces of its own, so that it can stop and start a zeroconf daemon
# without disturbing the loopback avahi-daemon that the other tests share: its own network (only
# the loopback interface up, so mDNS there reaches no other daemon; beside it a link with a MAC
# address that stays down, as scripts/confined.sh makes, so each program's node id is its own),
# its own mount namespace (tmpfs over /run/dbus and /run/avahi-daemon), its own process list and
# its own D-Bus system bus. The program starts and stops the daemon itself
# (testing/service/OwnZeroconfDaemon.h) with the configuration of scripts/zeroconf-env.sh, whose
# path it finds in CORVANE_OWN_ZEROCONF_CONFIG. CORVANE_OWN_ZEROCONF says "ready", or why the
# namespaces could not be made: the program's tests then skip, saying so in one line.
# CTest runs the zeroconf-daemon tests through it (their target's CROSSCOMPILING_EMULATOR), and
# lists them through it too: nothing here writes to standard output.
#   testing/service/with-own-zeroconf.sh <program> [arguments...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
  CORVANE_OWN_ZEROCONF="tests with a zeroconf daemon of their own need root (run the test command as root)" exec "$@"
fi
if ! unshare --net --mount --pid --fork --mount-proc true 2>/dev/null; then
  CORVANE_OWN_ZEROCONF="tests with a zeroconf daemon of their own need network, mount and process namespaces, which this system refuses" exec "$@"
fi

# --kill-child: a run that CTest ends for its time ends the namespace's first process, and with it
# everything still running in the namespace.
exec unshare --net --mount --pid --fork --kill-child --mount-proc --propagation private bash -c '
  set -euo pipefail
  root=$1
  shift
  source "$root/scripts/zeroconf-env.sh"
  # A step that fails leaves its reason in the status, and the program still runs: its tests skip
  # with it. The bus and what the program leaves running end with this namespace.
  status=ready
  if ! zeroconf_private_namespace with-own-zeroconf; then
    status="the namespaces of their own could not be laid out: $zeroconf_namespace_failure"
  elif ! dbus-daemon --system --fork --nopidfile; then
    status="dbus-daemon could not start a D-Bus system bus in the namespaces of their own"
  else
    for _ in $(seq 50); do zeroconf_bus_answers && break; sleep 0.1; done
    zeroconf_bus_answers || status="no D-Bus system bus could be started in the namespaces of their own"
  fi
  folder=$(mktemp -d)
  trap "rm -rf \"$folder\"" EXIT
  zeroconf_config >"$folder/avahi-daemon.conf"
  export CORVANE_OWN_ZEROCONF=$status
  export CORVANE_OWN_ZEROCONF_CONFIG="$folder/avahi-daemon.conf" AVAHI_COMPAT_NOWARN=1
  # Not exec: this shell is the first process of the namespace and reaps what the program leaves.
  "$@" || exit $?
' with-own-zeroconf "$root" "$@"
