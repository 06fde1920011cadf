#!/usr/bin/env bash
# Builds everything with sanitizers in a build folder of its own and runs the tests there.
#   scripts/sanitize.sh address,undefined [ctest arguments...]
#   scripts/sanitize.sh thread -R Publisher
# Like the test command it needs root for the loopback avahi-daemon of the zeroconf tests.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitizers=${1:?usage: scripts/sanitize.sh address,undefined|thread [ctest arguments...]}
shift
build=${CORVANE_SANITIZE_BUILD_DIR:-$root/build-${sanitizers//,/-}}
jobs=${CORVANE_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE="$sanitizers" "${launcher[@]}"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan-suppressions.txt}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-suppressions.txt}
export CORVANE_NETWORK_LOOPBACK=1

source "$root/scripts/run-folder.sh"
trap run_folder_stop EXIT
run_folder_start

if [ -z "${CORVANE_TEST_ZEROCONF:-}" ]; then
  source "$root/scripts/zeroconf-env.sh"
  trap 'zeroconf_stop; run_folder_stop' EXIT
  zeroconf_start
fi

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --no-label-summary --parallel "$jobs" "$@"
