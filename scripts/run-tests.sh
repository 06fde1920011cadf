#!/usr/bin/env bash
# Runs every test of a build through CTest, under a virtual X display and with a loopback-only
# avahi-daemon for the zeroconf tests; scripts/test.sh calls it once everything is built.
# Arguments go to CTest. CORVANE_BUILD_DIR and CORVANE_JOBS as for the test command;
# CORVANE_TEST_SCREEN is the virtual display's size and depth (default 1920x1080x24): every test
# passes on any display from 1280x1024x24 up.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}
jobs=${CORVANE_JOBS:-$(nproc)}
screen=${CORVANE_TEST_SCREEN:-1920x1080x24}

source "$root/scripts/zeroconf-env.sh"
source "$root/scripts/run-folder.sh"
trap 'zeroconf_stop; run_folder_stop' EXIT
zeroconf_start
run_folder_start
echo "zeroconf for tests: $CORVANE_TEST_ZEROCONF"

# Every peer-layer run in the tests stays on the loopback interface.
export CORVANE_NETWORK_LOOPBACK=1

# Pictures that GUI tests render (screens, gallery pages) are kept here for a look afterwards.
export CORVANE_TEST_ARTEFACTS="$build/test-artefacts"
mkdir -p "$CORVANE_TEST_ARTEFACTS"

cd "$build"
log="$build/ctest-output.txt"
set +e
xvfb-run -a -s "-screen 0 $screen" ctest --output-on-failure --no-label-summary --parallel "$jobs" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

# CTest lists skipped tests after its summary; repeat the summary so the run ends with it.
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
echo "Test artefacts (rendered pictures): $CORVANE_TEST_ARTEFACTS"
[ -n "$summary" ] && { echo; echo "$summary"; }
exit "$status"
