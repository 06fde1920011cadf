#!/usr/bin/env bash
# Writes the performance table (markdown) from the JSON results of the benchmark programs.
# Usage: performance-table.sh <folder of *_bench.json files> <output file>
# scripts/bench.sh calls it after running every benchmark program.
set -euo pipefail

results=$1
output=$2
mkdir -p "$(dirname "$output")"
missing="not measured in this run"

# The first benchmark whose name starts with $2 in program $1's results: field $3, or nothing.
field() {
  local file="$results/$1.json"
  [ -f "$file" ] || return 0
  jq -r --arg name "$2" --arg field "$3" \
    'first(.benchmarks[] | select(.name | startswith($name)) | .[$field]) // empty' "$file"
}

fmt() { # number, decimals
  if [ -n "$1" ]; then printf "%.${2}f" "$1"; fi
}

# In-process figures (CPU time per operation).
encode_ns=$(field lib_shared_bench BM_ChangeRecordEncode cpu_time)
decode_ns=$(field lib_shared_bench BM_ChangeRecordDecode cpu_time)
apply_ns=$(field lib_shared_bench BM_ChangeRecordApply cpu_time)
record_bytes=$(field lib_shared_bench BM_ChangeRecordEncode record_bytes)
record_ns=$(field lib_shared_bench BM_PropertyRecordEncodedAndApplied cpu_time)
xml_ns=$(field lib_shared_bench BM_ParamNodeThroughXml cpu_time)
change_ns=$(field lib_shared_bench BM_ParamValueChangeAlone cpu_time)
tree_encode_ms=$(field lib_shared_bench BM_WholeTreeEncode cpu_time)
tree_decode_ms=$(field lib_shared_bench BM_WholeTreeDecode cpu_time)
tree_bytes=$(field lib_shared_bench BM_WholeTreeEncode frame_bytes)
tree_params=$(field lib_shared_bench BM_WholeTreeEncode params)
stall_ms=$(field lib_shared_bench BM_OneClientStopsReading longest_stall_ms)
gap_ms=$(field lib_shared_bench BM_OneClientStopsReading longest_meter_gap_ms)
poll0=$(field corvane_uaclib_bench PollerCpuPerSecondWithoutChanges/devices:0/ cpu_ms_per_s)
poll1=$(field corvane_uaclib_bench PollerCpuPerSecondWithoutChanges/devices:1/ cpu_ms_per_s)
poll2=$(field corvane_uaclib_bench PollerCpuPerSecondWithoutChanges/devices:2/ cpu_ms_per_s)

# End-to-end figures (the test host and control clients in real processes).
e2e=corvane_testing_service_bench
edit_p50=$(field $e2e BM_ClientEditToSetCur p50_ms)
edit_p95=$(field $e2e BM_ClientEditToSetCur p95_ms)
edit_p99=$(field $e2e BM_ClientEditToSetCur p99_ms)
edit_n=$(field $e2e BM_ClientEditToSetCur samples)
panel_p50=$(field $e2e BM_FrontPanelChangeToEveryClient p50_ms)
panel_p95=$(field $e2e BM_FrontPanelChangeToEveryClient p95_ms)
panel_p99=$(field $e2e BM_FrontPanelChangeToEveryClient p99_ms)
panel_n=$(field $e2e BM_FrontPanelChangeToEveryClient samples)
panel_clients=$(field $e2e BM_FrontPanelChangeToEveryClient clients)
tree_p50=$(field $e2e BM_WholeTreeToNewClient p50_ms)
tree_p95=$(field $e2e BM_WholeTreeToNewClient p95_ms)
tree_n=$(field $e2e BM_WholeTreeToNewClient samples)
tree_size=$(field $e2e BM_WholeTreeToNewClient tree_bytes)
meters_window=$(field $e2e BM_SixteenClientsMeterMessages window_s)
idle_all=BM_IdleHostCpu/seconds:60/devices:3
idle_flagship=BM_IdleHostCpu/seconds:60/devices:1
idle_percent=$(field $e2e $idle_all percent_of_core)

# "met", or by how much a figure misses its upper limit: verdict <figure> <limit> <unit> [strict].
verdict() {
  local op='<='
  [ "${4:-}" = strict ] && op='<'
  if jq -en --argjson v "$1" --argjson l "$2" "\$v $op \$l" >/dev/null; then
    echo "met"
  else
    echo "missed by $(fmt "$(jq -n --argjson v "$1" --argjson l "$2" '$v - $l')" 1) $3 ($(fmt "$(jq -n --argjson v "$1" --argjson l "$2" '$v / $l')" 1)× the limit)"
  fi
}

percentiles() { # p50 p95 p99 (p99 may be empty)
  local text="p50 $(fmt "$1" 1) ms, p95 $(fmt "$2" 1) ms"
  [ -z "${3:-}" ] || text+=", p99 $(fmt "$3" 1) ms"
  echo "$text"
}

edit_row=$missing
if [ -n "$edit_p95" ]; then
  edit_row="$(percentiles "$edit_p50" "$edit_p95" "$edit_p99") over $(fmt "$edit_n" 0) edits; $(verdict "$edit_p95" 55 ms)"
fi

panel_row=$missing
if [ -n "$panel_p95" ]; then
  panel_row="$(percentiles "$panel_p50" "$panel_p95" "$panel_p99") over $(fmt "$panel_n" 0) changes, the last of $(fmt "$panel_clients" 0) clients; $(verdict "$panel_p95" 60 ms)"
fi

tree_e2e_row=$missing
if [ -n "$tree_p95" ]; then
  tree_e2e_row="$(percentiles "$tree_p50" "$tree_p95") over $(fmt "$tree_n" 0) clients ($(fmt "$tree_size" 0) bytes), from the link up to the tree decoded; $(verdict "$tree_p95" 20 ms strict)"
fi

meters_row=$missing
if [ -n "$meters_window" ]; then
  meters_row="over $(fmt "$meters_window" 1) s:"
  lost=0
  for device in flagship dax compact; do
    expected=$(field $e2e BM_SixteenClientsMeterMessages "${device}_expected")
    fewest=$(field $e2e BM_SixteenClientsMeterMessages "${device}_fewest")
    most=$(field $e2e BM_SixteenClientsMeterMessages "${device}_most")
    [ -n "$expected" ] || continue
    meters_row+=" $device $(fmt "$fewest" 0) to $(fmt "$most" 0) per client / $(fmt "$expected" 0) expected ($(fmt "$(jq -n --argjson f "$fewest" --argjson e "$expected" '100 * $f / $e')" 1) %);"
    jq -en --argjson f "$fewest" --argjson m "$most" '$f == $m' >/dev/null || lost=1
  done
  if [ "$lost" = 0 ]; then
    meters_row+=" every client received every message sent"
  else
    meters_row+=" some clients received fewer messages than others: lost"
  fi
fi

# The idle host's figure for one run of BM_IdleHostCpu: CPU time over wall time, and where it
# goes (the message thread's share, the wake-ups, and what a thread that only wakes every 5 ms
# costs on this machine in the same window), all from the benchmark's own counters.
idle_row() { # benchmark name
  local percent cpu wall main wakeups main_wakeups floor loop_floor
  percent=$(field $e2e "$1" percent_of_core)
  [ -n "$percent" ] || return 0
  cpu=$(field $e2e "$1" cpu_ms)
  wall=$(field $e2e "$1" wall_ms)
  main=$(field $e2e "$1" message_thread_percent_of_core)
  wakeups=$(field $e2e "$1" wake_ups_per_s)
  main_wakeups=$(field $e2e "$1" message_thread_wake_ups_per_s)
  floor=$(field $e2e "$1" floor_percent_of_core)
  loop_floor=$(field $e2e "$1" message_loop_floor_percent_of_core)
  local text="$(fmt "$percent" 2) % ($(fmt "$cpu" 0) ms CPU over $(fmt "$(jq -n --argjson w "$wall" '$w / 1000')" 1) s, simulated devices included)"
  if [ -n "$main" ] && [ -n "$wakeups" ] && [ -n "$main_wakeups" ]; then
    text+=": the message thread $(fmt "$main" 2) %, woken $(fmt "$main_wakeups" 0) times a second; $(fmt "$wakeups" 0) wake-ups a second in all threads"
  fi
  [ -z "$floor" ] || text+="; a thread that only wakes every 5 ms costs $(fmt "$floor" 2) % here"
  [ -z "$loop_floor" ] || text+=", $(fmt "$loop_floor" 2) % with the three polls of JUCE's message loop around each wake-up"
  echo "$text"
}

idle_e2e_row=$missing
if [ -n "$idle_percent" ]; then
  idle_e2e_row="$(idle_row $idle_all); $(verdict "$idle_percent" 1 "% of a core")"
fi
idle_flagship_row=$(idle_row $idle_flagship)

ratio_row=$missing
if [ -n "$record_ns" ] && [ -n "$xml_ns" ]; then
  ratio=$(jq -n --argjson r "$record_ns" --argjson x "$xml_ns" '$x / $r')
  verdict="met"
  jq -en --argjson q "$ratio" '$q >= 10' >/dev/null ||
    verdict="missed: $(fmt "$(jq -n --argjson q "$ratio" '10 / $q')" 1) times short of the target"
  ratio_row="$(fmt "$ratio" 1)× ($(fmt "$record_ns" 0) ns against $(fmt "$xml_ns" 0) ns); $verdict"
  jq -en --argjson q "$ratio" '$q >= 10' >/dev/null ||
    ratio_row+=": most of what is left is JUCE's own, a tree handle taken and dropped (two atomic reference counts) for each level of the record's path on both sides, the tree's listener call and the record's stream and pending entry"
  if [ -n "$change_ns" ]; then
    shared=$(jq -n --argjson r "$record_ns" --argjson x "$xml_ns" --argjson c "$change_ns" '($x - $c) / ($r - $c)')
    ratio_row+="; without the tree change both share ($(fmt "$change_ns" 0) ns): $(fmt "$shared" 1)×"
  fi
fi

row() { # measure, target, result
  printf '| %s | %s | %s |\n' "$1" "$2" "${3:-$missing}"
}

tree_row=""
if [ -n "$tree_encode_ms" ] && [ -n "$tree_decode_ms" ]; then
  tree_row="$(fmt "$tree_encode_ms" 2) ms written and framed, $(fmt "$tree_decode_ms" 2) ms read ($(fmt "$tree_params" 0) \`param\` nodes, $(fmt "$tree_bytes" 0) bytes)"
fi

records_row=""
if [ -n "$encode_ns" ] && [ -n "$decode_ns" ] && [ -n "$apply_ns" ]; then
  records_row="encode $(fmt "$encode_ns" 0) ns, decode $(fmt "$decode_ns" 0) ns, apply $(fmt "$apply_ns" 0) ns ($(fmt "$record_bytes" 0) bytes)"
fi

stall_row=""
if [ -n "$stall_ms" ] && [ -n "$gap_ms" ]; then
  stall_row="message thread stalled $(fmt "$stall_ms" 1) ms at most; longest meter gap at a reading client $(fmt "$gap_ms" 1) ms (meters every 20 ms)"
fi

poller_row=""
if [ -n "$poll1" ] && [ -n "$poll2" ]; then
  poller_row="1 device: $(fmt "$poll1" 1) ms/s, 2 devices: $(fmt "$poll2" 1) ms/s (message loop alone: $(fmt "$poll0" 1) ms/s)"
fi

# One second of meter traffic in the client: CPU ms per second of traffic and the repaints caused.
meter_window_ms=$(field client_bench BM_MeteringWindowGroupOneSecond cpu_time)
meter_window_repaints=$(field client_bench BM_MeteringWindowGroupOneSecond repaints_per_s)
meter_bridge_ms=$(field client_bench BM_MainWindowBridgeOneSecond cpu_time)
meter_bridge_repaints=$(field client_bench BM_MainWindowBridgeOneSecond repaints_per_s)
mixer_traffic_ms=$(field client_bench BM_MixerWindowOneSecond cpu_time)
mixer_traffic_repaints=$(field client_bench BM_MixerWindowOneSecond repaints_per_s)
structure_us=$(field client_bench BM_StructuralChangeUnderBoundWindows cpu_time)
structure_watches=$(field client_bench BM_StructuralChangeUnderBoundWindows watches)
structure_gone=$(field client_bench BM_StructuralChangeUnderBoundWindows gone)
mixer_traffic_row=""
if [ -n "$mixer_traffic_ms" ] && [ -n "$meter_bridge_ms" ]; then
  mixer_traffic_row="$(fmt "$mixer_traffic_ms" 2) ms ($(fmt "$mixer_traffic_repaints" 0) repaints), $(awk -v d="$mixer_traffic_ms" -v b="$meter_bridge_ms" 'BEGIN { printf "%.1f", d / b }')× the main window bridge alone"
fi
structure_row=""
if [ -n "$structure_us" ]; then
  structure_row="$(fmt "$structure_us" 2) µs per change (an add or a remove) with $(fmt "$structure_watches" 0) bound controls watching, $(fmt "$structure_gone" 0) of them for a param that has gone"
fi
# One client message of value edits, refused and applied, at the service publishing two
# flagships: CPU time of its message thread per message.
service=corvane_service_bench
edits_refused_ms=$(field $service BM_ClientEditsMessageRefused cpu_time)
edits_applied_ms=$(field $service BM_ClientEditsMessageApplied cpu_time)
edits_params=$(field $service BM_ClientEditsMessageRefused params)
edits_answered=$(field $service BM_ClientEditsMessageRefused params_answered)
edits_records=$(field $service BM_ClientEditsMessageRefused records)
edits_bytes=$(field $service BM_ClientEditsMessageRefused message_bytes)
edits_row=""
if [ -n "$edits_refused_ms" ] && [ -n "$edits_applied_ms" ]; then
  edits_row="refused $(fmt "$edits_refused_ms" 0) ms ($(fmt "$edits_answered" 0) params sent their value back), applied $(fmt "$edits_applied_ms" 0) ms: $(fmt "$(jq -n --argjson r "$edits_refused_ms" --argjson a "$edits_applied_ms" '$r / $a')" 2)×; $(fmt "$edits_records" 0) records of $(fmt "$edits_params" 0) params in $(fmt "$edits_bytes" 0) bytes; $(verdict "$edits_refused_ms" "$(jq -n --argjson a "$edits_applied_ms" '2 * $a')" ms)"
fi
meter_traffic_row=""
if [ -n "$meter_window_ms" ] && [ -n "$meter_bridge_ms" ]; then
  meter_traffic_row="metering window, 16 meters at 1000 × 300: $(fmt "$meter_window_ms" 2) ms ($(fmt "$meter_window_repaints" 0) meter repaints); main window bridge: $(fmt "$meter_bridge_ms" 2) ms ($(fmt "$meter_bridge_repaints" 0) meter repaints)"
fi

# The client in real processes against the host's flagship: CPU time per wall second with its
# meters silent, moving, and moving with the metering window open, each with the machine's load
# average at the row's end (the machine may be shared: the figure is the process's CPU time).
client_cpu=BM_ClientMeterCpu/seconds:60/row:
client_idle=$(field $e2e ${client_cpu}0 percent_of_core)
client_moving=$(field $e2e ${client_cpu}1 percent_of_core)
client_metering=$(field $e2e ${client_cpu}2 percent_of_core)
client_ratio=$(field $e2e ${client_cpu}2 ratio_to_idle)
client_mixer=$(field $e2e ${client_cpu}3 percent_of_core)
client_mixer_ratio=$(field $e2e ${client_cpu}3 ratio_to_idle)

client_load() { # row number
  local load
  load=$(field $e2e "${client_cpu}$1" load_average)
  [ -z "$load" ] || echo " (load average $(fmt "$load" 1))"
}

client_cpu_row=""
if [ -n "$client_idle" ] && [ -n "$client_moving" ]; then
  client_cpu_row="(a) idle $(fmt "$client_idle" 2) %$(client_load 0), (b) moving $(fmt "$client_moving" 2) %$(client_load 1) of one core; (b): $(verdict "$client_moving" 5 "% of a core")"
fi
client_metering_row=""
if [ -n "$client_metering" ] && [ -n "$client_ratio" ]; then
  client_metering_row="(c) $(fmt "$client_metering" 2) % of one core$(client_load 2): $(verdict "$client_metering" 5 "% of a core"); (c) / (a) = $(fmt "$client_ratio" 2): $(verdict "$client_ratio" 2 "")"
fi
client_mixer_row=""
if [ -n "$client_mixer" ] && [ -n "$client_mixer_ratio" ]; then
  client_mixer_row="(d) $(fmt "$client_mixer" 2) % of one core$(client_load 3); (d) / (a) = $(fmt "$client_mixer_ratio" 2): $(verdict "$client_mixer_ratio" 3 "")"
fi

# An ordinary restart of the zeroconf daemon (stopped and started at once) at the service with the
# mock VEXA, with a daemon of the benchmark's own: the longest meter gap at a linked client while
# the service registers again, beside the longest over as long without a restart.
own=corvane_own_zeroconf_bench
restart_gap=$(field $own BM_OrdinaryDaemonRestartMeterGap longest_gap_ms)
restart_median=$(field $own BM_OrdinaryDaemonRestartMeterGap median_longest_gap_ms)
restart_calm=$(field $own BM_OrdinaryDaemonRestartMeterGap calm_longest_gap_ms)
restart_period=$(field $own BM_OrdinaryDaemonRestartMeterGap meter_period_ms)
restart_count=$(field $own BM_OrdinaryDaemonRestartMeterGap restarts)
restart_row=$missing
if [ -n "$restart_gap" ] && [ -n "$restart_period" ]; then
  restart_row="longest gap $(fmt "$restart_gap" 0) ms over $(fmt "$restart_count" 0) restarts (median of each restart's longest $(fmt "$restart_median" 0) ms); $(fmt "$restart_calm" 0) ms over as long without a restart; meters every $(fmt "$restart_period" 0) ms; $(verdict "$restart_gap" "$(jq -n --argjson p "$restart_period" '2 * $p')" ms)"
fi

context=$(jq -r '.context | "\(.date), \(.num_cpus) CPUs at \(.mhz_per_cpu) MHz, load average \(.load_avg[0] * 10 | floor / 10)"' \
  "$(find "$results" -name '*.json' | sort | head -n 1)" 2>/dev/null || true)

{
  echo "# Performance"
  echo
  echo "Written by \`scripts/bench.sh\`, which builds the benchmark programs in a Release build and runs"
  echo "them; do not edit by hand. Times are CPU times per operation unless the row says otherwise."
  [ -z "$context" ] || echo "Last run: $context."
  echo
  echo "| measure | target | result |"
  echo "|---|---|---|"
  row "client edit → SET CUR at the simulated device (p50, p95, p99)" "≤ 55 ms at p95 (50 ms coalescing + < 5 ms of ours)" "$edit_row"
  row "front-panel change → every client (p50, p95, p99)" "≤ 60 ms at p95" "$panel_row"
  row "full flagship tree (104) to a new client (p50, p95)" "< 20 ms" "$tree_e2e_row"
  row "16 clients on the host with the 3 simulated devices, 60 s (meter messages received / expected)" "no meter message lost at the specified rate" "$meters_row"
  row "idle host, 3 simulated devices (flagship, compact, \`Dax\`), no client: CPU time / wall time" "≤ 1 % of one core" "$idle_e2e_row"
  row "idle host, 1 flagship only" "—" "$idle_flagship_row"
  row "\`VEXA Control\` launching the host's flagship, main window shown, 60 s per row in one run: client CPU time / wall time, (a) every level silent, (b) every level moving at the service's rate (a meter message every 90 ms)" "(b) ≤ 5 % of one core" "$client_cpu_row"
  row "(c) (b) with the metering window open" "(c) ≤ 5 % of one core and ≤ 2 × (a)" "$client_metering_row"
  row "(d) the same client with the mixer window open beside the main window (1600 × 800), the mixer's input and output levels moving" "(d) ≤ 3 × the idle client (a)" "$client_mixer_row"
  row "ordinary restart of the zeroconf daemon (stopped and started at once) at the service with the mock VEXA: longest gap between meter frames at a linked client until both registrations are made again, and a second more" "no gap a user would see: ≤ 2 meter periods" "$restart_row"
  row "one property record encoded and applied vs the changed \`param\` node through \`toXmlString\` and \`ValueTree::fromXml\`" "≥ 10× faster" "$ratio_row"
  echo
  echo "Figures behind the table and from the layers below:"
  echo
  echo "| measure | target | result |"
  echo "|---|---|---|"
  row "whole tree (104) of a flagship-sized device tree, in process" "part of the < 20 ms above" "$tree_row"
  row "change records of one \`param\` edit on that tree" "—" "$records_row"
  row "one of five clients stops reading, 8 s (peer send queues)" "the others keep receiving; message thread not held up" "$stall_row"
  row "CPU time per second of the 5 ms poller, no changes, simulated UAC devices" "—" "$poller_row"
  row "one second of meter traffic in the client (11 level messages, 25 frames, the repaints painted into an image), CPU time" "—" "$meter_traffic_row"
  row "one structural change of a device tree (a child added or removed) under the main component, the mixer and the EQ window bound to a flagship, CPU time" "within a few times 0.46 µs" "$structure_row"
  row "one client message of value edits (105, 4 MB, every param in turn) at the service publishing two flagships, refused (values \`ClientValueCheck\` refuses) vs the same records applied, message-thread CPU time" "refused ≤ 2 × applied (the linear search for an answered param: 4×)" "$edits_row"
  row "(d) one second of the mixer window's meter traffic, groups 2 and 3 moving (12 slots, 3 mixes, 1900 × 1000; repaints painted into an image), CPU time" "(d) ≤ 3 × the idle client (a)" "$mixer_traffic_row"
} >"$output"
echo "bench: wrote $output"
