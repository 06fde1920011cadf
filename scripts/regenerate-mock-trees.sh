#!/usr/bin/env bash
# Writes the mock devices' embedded trees (resources/mock/MockVexa.json, MockVexaMini.json) anew
# from the test host's simulated flagship and compact device, as the service publishes them. Run
# it after changing what those devices publish: the host's tests fail while resources/mock/
# differs from what the host writes.
#   scripts/regenerate-mock-trees.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$root/build}
jobs=${CORVANE_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}"
cmake --build "$build" --parallel "$jobs" --target corvane_service_host_tests

# The host needs neither a display nor zeroconf for this; it talks to loopback only.
CORVANE_NETWORK_LOOPBACK=1 CORVANE_MOCK_TREES_OUTPUT="$root/resources/mock" \
  "$build/testing/service/host/corvane_service_host_tests" \
  --gtest_filter='HostProgram.TheMockDevicesEmbeddedTreesAreTheSimulatedDevicesPublishedTrees'
git -C "$root" diff --stat -- resources/mock
