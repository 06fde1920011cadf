#!/usr/bin/env bash
# Builds the benchmarks in a Release build, runs every benchmark program (*_bench) and writes the
# results table to docs/performance.md (the JSON results stay in the build folder).
# Extra arguments go to each program, for example --benchmark_filter=Encode.
# The peer layer stays on loopback while they run; the end-to-end benchmarks (the test host and
# control clients in real processes) take a few minutes.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BENCH_BUILD_DIR:-$root/build-bench}
jobs=${CORVANE_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCHMARKS=ON "${launcher[@]}"
cmake --build "$build" --parallel "$jobs"

export CORVANE_NETWORK_LOOPBACK=1

# The end-to-end benchmarks find the test host through zeroconf: a loopback-only avahi-daemon as
# the tests have, unless one is ready already (CORVANE_TEST_ZEROCONF=ready).
if [ "${CORVANE_TEST_ZEROCONF:-}" != ready ]; then
  source "$root/scripts/zeroconf-env.sh"
  trap zeroconf_stop EXIT
  zeroconf_start
fi
echo "zeroconf for benchmarks: $CORVANE_TEST_ZEROCONF"
# The client's benchmarks show windows: without a display they run on a virtual one.
display=()
if [ -z "${DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
results=$build/bench-results
rm -rf "$results"
mkdir -p "$results"
status=0
while IFS= read -r program; do
  name=$(basename "$program")
  echo "== $name"
  # Those that stop and start a zeroconf daemon of their own run in namespaces of their own.
  own=()
  case "$name" in *_own_zeroconf_bench) own=("$root/testing/service/with-own-zeroconf.sh") ;; esac
  "${display[@]}" "${own[@]}" "$program" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" || status=1
done < <(find "$build" -type f -name '*_bench' -perm -u+x | sort)

"$root/scripts/performance-table.sh" "$results" "$root/docs/performance.md" || status=1
exit "$status"
