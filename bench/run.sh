#!/usr/bin/env bash
# Prints the figures: what the pieces cost (Google Benchmark), a long fuzzing run of the whole
# program, and the real program measured through a private sound server beside a peer tutor
# (cwcp) in the same run: idle cost and memory, key to first sample of its tone, and the tone
# edges of a five-minute random code test against the tick grid while the unit tests run beside
# it. A table at the end puts the program's figures and the peer's side by side.
#   bench/run.sh               everything (about twelve minutes)
#   BENCH_FUZZ_KEYS=N          keys for the fuzzing run (default 2000000)
#   BENCH_TEST_MINUTES=1..5    length of the timed code test (default 5)
#   BENCH_PRESSES=N            key presses timed for each program (default 40)
#   BENCH_LOAD=0               the timed code test without the unit tests beside it
#   BENCH_VEKA=PATH            measures that build of the program instead (say, an older one)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build-bench -DVEKA_BUILD_BENCH=ON -DVEKA_BUILD_TESTS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null || exit 1
source tests/e2e/lib/harness.sh
e2e_init
BINARY=${BENCH_VEKA:-build-bench/veka}
PEER=/usr/bin/cwcp
minutes=${BENCH_TEST_MINUTES:-5}
presses=${BENCH_PRESSES:-40}
FIGURES=$E2E_WORK/figures.json
# Presses come 0.36 to 0.9 s apart: after the symbol before (E, 6 ticks) has ended, sooner or
# later, so each finds the sound at rest as a student's next key does.
latency() { e2e_check bench-latency --key e --presses "$presses" --gap-min 0.36 --gap-max 0.9 --record "$FIGURES" "$@"; }
idle() { e2e_check bench-idle --pid "$E2E_PROGRAM_PID" --seconds 10 --record "$FIGURES" "$@"; }
wait_text() { e2e_check wait-text "$@" || exit 1; }

# The unit tests, over and over, in a process group of their own that is ended as a whole. The
# group's leader writes its own pid: setsid forks when it is started as a group leader itself.
LOAD_PGID=
start_load() {
  [ "${BENCH_LOAD:-1}" = 0 ] && return
  local pid_file=$E2E_WORK/load.pid
  setsid bash -c 'echo $$ >"$0.tmp" && mv "$0.tmp" "$0"; while :; do ctest --test-dir build-bench -j2 >/dev/null 2>&1; done' \
    "$pid_file" &
  for _ in $(seq 100); do [ -s "$pid_file" ] && break; sleep 0.02; done
  LOAD_PGID=$(cat "$pid_file" 2>/dev/null)
  [ -n "$LOAD_PGID" ] && e2e_remember "$LOAD_PGID"
  echo "(the unit tests run over and over beside it)"
}
stop_load() {
  [ -n "$LOAD_PGID" ] && kill -TERM -- "-$LOAD_PGID" 2>/dev/null
  LOAD_PGID=
}
# However the run ends, the load ends with it, before the harness's own cleanup.
trap 'status=$?; stop_load; (exit "$status"); e2e_cleanup' EXIT

echo "== what the pieces cost"
build-bench/bench/veka_bench --benchmark_min_time=0.5 2>/dev/null | grep -E '^(BM_|-|Benchmark)'

echo "== fuzzing the whole program on the virtual machine"
VEKA_FUZZ_KEYS=${BENCH_FUZZ_KEYS:-2000000} build-bench/tests/fuzz_tests \
  --gtest_filter=WholeProgramFuzz.LongRun | grep -E '^fuzz:|Failure|seed'

echo "== the real program, through a private sound server"
e2e_pulse_start || exit 1
e2e_run_program bench "$BINARY" 80 25 || exit 1
wait_text "PRESS ANY KEY TO CONTINUE" --timeout 15
e2e_keys Space
wait_text "Telvanor Menu" --row 3 --column 25
sleep 2
idle --what "in the main menu" --name veka-idle

# Waiting screens that keep working while they wait: the note pad blinks its block, the straight
# key sends a tick of silence after every look at the key.
e2e_keys 5
wait_text "Amateur Radio (HAM) Menu"
e2e_keys 5
wait_text "Use Screen As Note Pad"
sleep 2
idle --what "on the note pad" --name veka-idle-notepad
e2e_keys F1
wait_text "Amateur Radio (HAM) Menu"
e2e_keys 0
wait_text "Telvanor Menu" --row 3 --column 25
e2e_keys 4
wait_text "Advanced Training Menu" --row 5 --column 21
e2e_keys 6
wait_text "Simulate Straight Key" --row 3 --column 30
sleep 2
idle --what "on the straight key screen, no key held" --name veka-idle-straightkey
e2e_keys F1
wait_text "Advanced Training Menu" --row 5 --column 21

# The timed test runs TestMinutes, which entry 7 steps 5, 1, 2, ...
for _ in $(seq $((minutes % 5))); do e2e_keys 7; sleep 0.2; done
wait_text "( $minutes  MIN )" --timeout 3
e2e_record_start "$E2E_WORK/test.wav" || exit 1
start_load
e2e_keys 2
echo "a $minutes-minute random code test runs..."
wait_text "Approx." --row 20 --column 32 --timeout $((minutes * 60 + 30))
echo "load average at the end of the test: $(cut -d' ' -f1-3 /proc/loadavg)"
stop_load
e2e_record_stop
echo "tone edges of the test against the tick grid:"
e2e_check sound-grid "$E2E_WORK/test.wav" --hz 1000
e2e_keys F1
wait_text "Advanced Training Menu" --row 5 --column 21

# Keyboard sending: each E typed is sent at once.
e2e_keys 1
wait_text "You May Begin To Enter The Characters" --row 10 --column 10
latency --name veka-latency
e2e_keys F1
wait_text "Advanced Training Menu" --row 5 --column 21
e2e_tmux_stop

echo "== the peer, through the same sound server"
# Its tone at 600 Hz keeps it apart from the reference player's, which plays beside it again, so
# the server works as it did for the program.
e2e_run_program peer "$PEER" 80 25 CWCP_OPTIONS="-s p -t 600" || exit 1
wait_text "Mode(F10v,F11^)" --timeout 10
sleep 2
idle --what "in the peer's mode menu" --name peer-idle
# Its last mode but one sends what is typed.
for _ in $(seq 17); do e2e_keys Down; done
e2e_keys Enter
wait_text "Sending(F9 or Esc to exit)" --timeout 5
sleep 1.5
if e2e_tmux capture-pane -p -t e2e | sed -n 2p | cut -c22-79 | grep -q '[^ ]'; then
  echo "bench: the peer is sending on its own, not what is typed; its screen:" >&2
  e2e_tmux capture-pane -p -t e2e >&2
  exit 1
fi
latency --name peer-latency --floor-name peer-floor
e2e_tmux_stop

echo "== side by side"
e2e_check bench-table "$FIGURES"

# The same idle menu with no sound server at all: what the sound stream itself costs.
e2e_pulse_stop
e2e_pulse_absent
e2e_run_program bench-silent "$BINARY" 80 25 || exit 1
wait_text "PRESS ANY KEY TO CONTINUE" --timeout 15
e2e_keys Space
wait_text "Telvanor Menu" --row 3 --column 25
sleep 2
echo "without a sound server:"
e2e_check bench-idle --pid "$E2E_PROGRAM_PID" --seconds 10
