#!/usr/bin/env bash
# Lays out a second computer beside a test program that runs in namespaces of its own
# (testing/service/with-own-zeroconf.sh), and keeps it until SIGTERM. The second computer is a
# network namespace joined to the program's by one veth cable and nothing else, whose end is called
# CABLE on both computers (10.254.0.1/24 on the program's, 10.254.0.2/24 on the second computer's;
# that subnet is used on the cable only), and a mount namespace with its own /run/dbus and
# /run/avahi-daemon, where its own D-Bus system bus runs. A sleeping process holds the namespaces;
# a program runs on the second computer through
#   nsenter --target <that process> --net --mount -- <program> [arguments...]
# which does not fork for these two namespaces, so the program keeps the pid it was started with.
# The test starts the second computer's avahi-daemon itself (testing/service/OwnZeroconfDaemon.h).
# FOLDER/computer.pid gets the holding process's id, then FOLDER/status says "ready", or in one
# line why the computer could not be laid out (the test then skips with it). SIGTERM stops the bus
# and the holding process; the namespaces and the cable end with the last process in them. Nothing
# here writes to standard output.
#   testing/service/second-computer.sh FOLDER CABLE
set -uo pipefail

folder=$1
cable=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/zeroconf-env.sh"

holder=""
bus=""
sleeper=""

finish() {
  local pid
  for pid in "$sleeper" "$bus" "$holder"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
  done
  return 0
}
trap 'finish; exit 0' TERM INT

# Replaces the status file whole, so that a reader never sees half a line.
say() {
  echo "$1" >"$folder/status.new" && mv "$folder/status.new" "$folder/status"
}

fail() {
  say "no second computer could be laid out: $1"
  finish
  exit 0
}

# Runs a command on the second computer.
on_second() {
  nsenter --target "$holder" --net --mount -- "$@"
}

# Waits (at most 30 s, for a busy machine) until the command succeeds; fails when it never does or
# when the holding process has gone.
await() {
  local _
  for _ in $(seq 300); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$holder" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

[ "$(id -u)" -eq 0 ] || fail "it needs root"
[ -d /run/dbus ] && [ -d /run/avahi-daemon ] || fail "this program has no /run/dbus and /run/avahi-daemon of its own"

# The holder lays its own tmpfs over the two folders, says so through a file and sleeps.
unshare --net --mount --propagation private sh -c \
  'mount -t tmpfs tmpfs /run/dbus && mount -t tmpfs tmpfs /run/avahi-daemon && : >"$0" && exec sleep infinity' \
  "$folder/mounted" </dev/null >/dev/null 2>"$folder/holder.log" &
holder=$!
await test -e "$folder/mounted" || fail "no network and mount namespaces with private folders ($(tail -n 1 "$folder/holder.log"))"

configure_end() {
  echo 1 >"/proc/sys/net/ipv6/conf/$cable/disable_ipv6" && ip link set lo up && ip addr add "$1" dev "$cable" &&
    ip link set "$cable" up
}
ip link add "$cable" type veth peer name "$cable" netns "$holder" 2>"$folder/cable.log" ||
  fail "no veth cable ($(tail -n 1 "$folder/cable.log"))"
configure_end 10.254.0.1/24 || fail "the cable's end here could not be brought up"
export -f configure_end
export cable
on_second bash -c 'configure_end 10.254.0.2/24' || fail "the cable's end on the second computer could not be brought up"

bus=$(on_second dbus-daemon --system --fork --nopidfile --print-pid | head -n 1)
[ -n "$bus" ] || fail "dbus-daemon did not start a D-Bus system bus there"
await on_second dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetId || fail "its D-Bus system bus does not answer"

echo "$holder" >"$folder/computer.pid"
say ready

# Stays until SIGTERM (or until the test's process namespace ends, taking everything with it).
while :; do
  sleep infinity &
  sleeper=$!
  wait "$sleeper"
done
