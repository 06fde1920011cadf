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

# The daemon says so once it owns the settings selection of the screen.
for _ in $(seq 1 200); do
  grep -q "Created window" "$folder/xsettingsd.log" 2>/dev/null && break
  kill -0 "$daemon" 2>/dev/null || { cat "$folder/xsettingsd.log" >&2; exit 1; }
  sleep 0.05
done

CORVANE_TEST_XSETTINGS_CONFIG="$config" CORVANE_TEST_XSETTINGS_PID="$daemon" "$@"
