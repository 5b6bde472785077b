# The keyer run of the end-to-end suite: the element length screen's parade of all 46 symbols,
# the pitch tone, and the receiver at a silent pitch, in one program. Sourced by run.sh, whose
# helpers it uses.

# The parade from the element length screen, recorded: 9 starts it and the screen comes back
# when it has played all 46 symbols.
record_parade() {
  e2e_record_start "$E2E_WORK/parade.wav" &&
    keys_then 9 wait_text "ABCDE" --row 2 --column 2 --timeout 5 &&
    wait_text "Set Length Of Each DIT, DAH, SPACE And PAUSE" --row 3 --column 30 --timeout 90 &&
    e2e_record_stop
}

# A sound server that was starved by the machine's load (it says so in its log) gets one more
# try; a program whose timing is wrong fails either way.
parade_on_the_grid() {
  local status=0
  e2e_check sound-keyer "$E2E_WORK/parade.wav" --symbols 1-46 --decode || status=$?
  [ "$status" -eq 3 ] || return "$status"
  echo "-- once more, the machine's load starved the sound stream:"
  record_parade && e2e_check sound-keyer "$E2E_WORK/parade.wav" --symbols 1-46 --decode
}

# With no pause, a request of no length ends each symbol's last space; the cut must fall where
# the program's timeline puts it, not on the sound's next buffer. 8 three times takes the pause
# from 3 to 0.
parade_without_pause() {
  e2e_keys 8 && e2e_keys 8 && e2e_keys 8 && record_parade &&
    e2e_check sound-gaps "$E2E_WORK/parade.wav" --symbols 1-46 --pause 0
}

# From the pitch screen at 1010 Hz: the step to 100, then down past the lowest pitch to the silent
# one, and on to the receiver with its noise limiter on. Its panel is then quiet between stations,
# and a standard conversation's calling station, which sends at the user's pitch, sends in silence.
silent_pitch_receiver() {
  e2e_keys $(printf 'D %.0s' $(seq 10)) && wait_text "  100" --row 16 --column 65 &&
    e2e_keys $(printf 'L %.0s' $(seq 10)) && wait_text "32767" --row 15 --column 65 &&
    keys_then F1 wait_text "Initial Setup Menu" --row 3 --column 25 &&
    keys_then 0 wait_text "Telvanor Menu" --row 3 --column 25 &&
    keys_then 5 wait_text "Amateur Radio (HAM) Menu" --row 3 --column 28 &&
    keys_then 6 wait_text "QQ0Z MERIDOTUNE" --row 6 --column 12 &&
    keys_then F2 wait_text "ANL" --row 10 --column 64
}

# F5 now and then, each a tuning step with its chirp, or the step that finds a station, whose
# reception the next F5 cuts short; between them the stream stops (a second of silence does it).
# Whatever played between two chirps is whole ticks, so every chirp lies on the grid of the one
# before. Recorded in 1 ms blocks: with the recorder's default blocks the null sink takes a new
# stream's first sound up to 49 ms after that stream's first buffers say, which the program learns
# only from a later buffer, when about 20 ms of the silence before a chirp is left to make it up
# (seen: one chirp in ten or so heard whole and 27 ms late, the next on its place again). Seven
# steps give at least four chirps, as a station is found on every second step at the soonest.
RECEIVER_STEPS=7
RECEIVER_STEP_SECONDS=1.5
record_receiver_turns() {
  e2e_record_start "$E2E_WORK/receiver.wav" 1 && sleep 1.2 || return 1
  for _ in $(seq "$RECEIVER_STEPS"); do
    e2e_keys F5 && sleep "$RECEIVER_STEP_SECONDS" || return 1
  done
  e2e_record_stop
}

# As for the parade: one more try when the server says the machine's load starved the stream.
receiver_turns_on_the_grid() {
  silent_pitch_receiver && record_receiver_turns || return 1
  local status=0
  e2e_check sound-turns "$E2E_WORK/receiver.wav" --hz 80 || status=$?
  [ "$status" -eq 3 ] || return "$status"
  echo "-- once more, the machine's load starved the sound stream:"
  record_receiver_turns && e2e_check sound-turns "$E2E_WORK/receiver.wav" --hz 80
}

terminate_program() { kill -TERM "$E2E_PROGRAM_PID" && ended_and_restored --status 143; }

run_keyer() {
  echo "== the keyer through the element length screen's parade, with sound"
  e2e_run_program keyer "$BINARY" 80 25 || { skip_rest 7; return; }
  check "main menu 2, then 2, opens the element length screen" to_element_lengths ||
    { skip_rest 6; return; }
  check "9 plays the parade of all 46 symbols, echoed from row 2, column 2, and comes back" \
    record_parade || { skip_rest 5; return; }
  check "every element of the parade lies on the tick grid, and a decoder reads the symbols" \
    parade_on_the_grid
  check "with the pause at 0, every symbol is followed by one tick of silence, to a 32nd" \
    parade_without_pause
  check "R on the pitch screen sounds 1010 Hz for 2 ticks" pitch_tone
  check "the receiver at a silent pitch: every chirp after a quiet turn lies on the tick grid, never early, at most a millisecond late" \
    receiver_turns_on_the_grid
  check "SIGTERM ends the program and gives the terminal back as it was" terminate_program
  e2e_tmux_stop
}
