# Sourced by scripts/test.sh. Starts, for the tests only, a D-Bus system bus (when none answers)
# and an avahi-daemon confined to the loopback interface, and stops exactly the processes it
# started. The outcome is exported as CORVANE_TEST_ZEROCONF: "ready", or the reason the zeroconf
# tests cannot run (they then fail with that one line).

zeroconf_dbus_pid=""
zeroconf_avahi_pid=""
zeroconf_dir=""

zeroconf_bus_answers() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId >/dev/null 2>&1
}

zeroconf_avahi_owned() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi 2>/dev/null | grep -q 'boolean true'
}

# The tests' avahi-daemon configuration: the loopback interface only, IPv4 only, no wide area.
# A test that stops and starts a daemon of its own uses it too (testing/service/with-own-zeroconf.sh).
zeroconf_config() {
  cat <<CONF
[server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
publish-addresses=yes
publish-domain=no
[reflector]
enable-reflector=no
CONF
}

# Inside fresh network and mount namespaces (scripts/confined.sh, testing/service/with-own-zeroconf.sh):
# brings the loopback interface up, adds a link with a MAC address and no address, left down, so
# each program's node id is its own (nothing is ever routed onto it, and without IPv6 on it not even
# a link-local address appears should it come up), and lays tmpfs over /run/dbus and
# /run/avahi-daemon, so a D-Bus bus and an avahi-daemon start there apart from the machine's. The
# argument names the caller in its one line when no such link can be made. Returns 1 at the first
# step that fails, with zeroconf_namespace_failure saying which (also where the caller tests the
# outcome, in which case the shell's errexit does not stop the steps).
zeroconf_namespace_failure=""
zeroconf_private_namespace() {
  zeroconf_namespace_failure=""
  if ! ip link set lo up; then
    zeroconf_namespace_failure="the loopback interface could not be brought up (ip link set lo up failed)"
    return 1
  fi
  if ip link add corvane0 type dummy 2>/dev/null || ip link add corvane0 type bridge 2>/dev/null; then
    echo 1 >/proc/sys/net/ipv6/conf/corvane0/disable_ipv6 2>/dev/null || true
  else
    echo "$1: no link with a MAC address could be made; node ids here are 0" >&2
  fi
  local folder
  for folder in /run/dbus /run/avahi-daemon; do
    if ! mkdir -p "$folder" || ! mount -t tmpfs tmpfs "$folder"; then
      zeroconf_namespace_failure="no private $folder could be mounted"
      return 1
    fi
  done
}

zeroconf_start() {
  export AVAHI_COMPAT_NOWARN=1
  if [ "$(id -u)" -ne 0 ]; then
    export CORVANE_TEST_ZEROCONF="the test script must run as root to start its loopback avahi-daemon"
    return 0
  fi

  if ! zeroconf_bus_answers; then
    mkdir -p /run/dbus
    # An image can carry a stale pid file or socket from the machine it was made on.
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    zeroconf_dbus_pid=$(dbus-daemon --system --fork --nopidfile --print-pid | head -n 1)
    for _ in $(seq 50); do zeroconf_bus_answers && break; sleep 0.1; done
  fi
  if ! zeroconf_bus_answers; then
    export CORVANE_TEST_ZEROCONF="no D-Bus system bus could be started"
    return 0
  fi

  if zeroconf_avahi_owned; then
    export CORVANE_TEST_ZEROCONF="another avahi-daemon already owns org.freedesktop.Avahi; stop it, the tests only use their own loopback-only daemon"
    return 0
  fi

  zeroconf_dir=$(mktemp -d)
  zeroconf_config > "$zeroconf_dir/avahi-daemon.conf"
  mkdir -p /run/avahi-daemon
  local stale
  stale=$(cat /run/avahi-daemon/pid 2>/dev/null || true)
  if [ -n "$stale" ] && ! grep -qs avahi-daemon "/proc/$stale/comm"; then
    rm -f /run/avahi-daemon/pid
  fi
  avahi-daemon -f "$zeroconf_dir/avahi-daemon.conf" --no-chroot --no-drop-root --no-rlimits \
    >"$zeroconf_dir/avahi.log" 2>&1 &
  zeroconf_avahi_pid=$!

  for _ in $(seq 100); do
    grep -qs 'Server startup complete' "$zeroconf_dir/avahi.log" && break
    kill -0 "$zeroconf_avahi_pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -qs 'Server startup complete' "$zeroconf_dir/avahi.log"; then
    export CORVANE_TEST_ZEROCONF=ready
  else
    export CORVANE_TEST_ZEROCONF="the loopback avahi-daemon did not start: $(tail -n 1 "$zeroconf_dir/avahi.log" 2>/dev/null)"
  fi
}

zeroconf_stop() {
  if [ -n "$zeroconf_avahi_pid" ]; then
    kill "$zeroconf_avahi_pid" 2>/dev/null || true
    wait "$zeroconf_avahi_pid" 2>/dev/null || true
    zeroconf_avahi_pid=""
  fi
  if [ -n "$zeroconf_dbus_pid" ]; then
    kill "$zeroconf_dbus_pid" 2>/dev/null || true
    zeroconf_dbus_pid=""
  fi
  [ -n "$zeroconf_dir" ] && rm -rf "$zeroconf_dir"
  zeroconf_dir=""
}
