#!/usr/bin/env bash
# Prints the figures: what the pieces cost (Google Benchmark), a long fuzzing run of the whole
# program, and the real program measured through a private sound server: idle cost in the main
# menu, tone edges of a five-minute random code test against the tick grid, key-to-sound latency.
#   bench/run.sh               everything (about eight minutes)
#   BENCH_FUZZ_KEYS=N          keys for the fuzzing run (default 2000000)
#   BENCH_TEST_MINUTES=1..5    length of the timed code test (default 5)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build-bench -DVEKA_BUILD_BENCH=ON -DVEKA_BUILD_TESTS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target veka veka_bench fuzz_tests >/dev/null || exit 1
source tests/e2e/lib/harness.sh
e2e_init
BINARY=build-bench/veka
minutes=${BENCH_TEST_MINUTES:-5}

echo "== what the pieces cost"
build-bench/bench/veka_bench --benchmark_min_time=0.5 2>/dev/null | grep -E '^(BM_|-|Benchmark)'

echo "== fuzzing the whole program on the virtual machine"
VEKA_FUZZ_KEYS=${BENCH_FUZZ_KEYS:-2000000} build-bench/tests/fuzz_tests \
  --gtest_filter=WholeProgramFuzz.LongRun | grep -E '^fuzz:|Failure|seed'

echo "== the real program, through a private sound server"
e2e_pulse_start || exit 1
e2e_run_program bench "$BINARY" 80 25 || exit 1
wait_text() { e2e_check wait-text "$@" || exit 1; }
wait_text "PRESS ANY KEY TO CONTINUE" --timeout 15
e2e_keys Space
wait_text "Telvanor Menu" --row 3 --column 25
sleep 2
e2e_check bench-idle --pid "$E2E_PROGRAM_PID" --seconds 10

# The timed test runs TestMinutes, which entry 7 steps 5, 1, 2, ...
e2e_keys 4
wait_text "Advanced Training Menu" --row 5 --column 21
for _ in $(seq $((minutes % 5))); do e2e_keys 7; sleep 0.2; done
wait_text "( $minutes  MIN )" --timeout 3
e2e_record_start "$E2E_WORK/test.wav" || exit 1
e2e_keys 2
echo "a $minutes-minute random code test runs..."
wait_text "Approx." --row 20 --column 32 --timeout $((minutes * 60 + 30))
e2e_record_stop
echo "tone edges of the test against the tick grid:"
e2e_check sound-grid "$E2E_WORK/test.wav" --hz 1000
e2e_keys F1
wait_text "Advanced Training Menu" --row 5 --column 21 --timeout 10

# Each R on the pitch screen sounds a tone at once: the path from a key to its sound.
e2e_keys 0
wait_text "Telvanor Menu" --row 3 --column 25
e2e_keys 2
wait_text "Initial Setup Menu" --row 3 --column 25
e2e_keys 1
wait_text "Adjust Pitch" --row 7 --column 30
e2e_check bench-latency --key r --presses 40

# The same idle menu with no sound server at all: what the sound stream itself costs.
e2e_tmux_stop
e2e_pulse_stop
e2e_pulse_absent
e2e_run_program bench-silent "$BINARY" 80 25 || exit 1
wait_text "PRESS ANY KEY TO CONTINUE" --timeout 15
e2e_keys Space
wait_text "Telvanor Menu" --row 3 --column 25
sleep 2
echo "without a sound server:"
e2e_check bench-idle --pid "$E2E_PROGRAM_PID" --seconds 10
