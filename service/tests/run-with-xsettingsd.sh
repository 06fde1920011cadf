#!/bin/sh
# Runs a test program with an XSETTINGS owner on the display: xsettingsd serving the theme
# "Adwaita-dark". The tests may switch it by rewriting the file named by
# CORVANE_TEST_XSETTINGS_CONFIG and sending SIGHUP to CORVANE_TEST_XSETTINGS_PID.
set -eu

folder=$(mktemp -d)
config="$folder/xsettingsd.conf"
echo 'Net/ThemeName "Adwaita-dark"' > "$config"
xsettingsd -c "$config" 2> "$folder/xsettingsd.log" &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; rm -rf "$folder"' EXIT

# The daemon says so once it owns the settings selection of the screen (its window is made
# before that). A busy machine may hold it back for long: the wait is generous, and the tests do
# not start without the daemon.
owned=""
for _ in $(seq 1 2400); do
  grep -q "Took ownership of selection" "$folder/xsettingsd.log" 2>/dev/null && { owned=1; break; }
  kill -0 "$daemon" 2>/dev/null || { cat "$folder/xsettingsd.log" >&2; exit 1; }
  sleep 0.05
done
if [ -z "$owned" ]; then
  echo "xsettingsd did not take the settings selection within 120 s:" >&2
  cat "$folder/xsettingsd.log" >&2
  exit 1
fi

CORVANE_TEST_XSETTINGS_CONFIG="$config" CORVANE_TEST_XSETTINGS_PID="$daemon" "$@"
