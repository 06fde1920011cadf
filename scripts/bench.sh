#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs every benchmark program (*_bench).
# Extra arguments go to each program, for example --benchmark_filter=Encode.
# The peer layer stays on loopback while they run.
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
status=0
while IFS= read -r program; do
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done < <(find "$build" -type f -name '*_bench' -perm -u+x | sort)
exit "$status"
