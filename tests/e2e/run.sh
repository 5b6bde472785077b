#!/usr/bin/env bash
# The built program as a user meets it: in a real terminal (a tmux pane of 80x25) and through a real
# sound server (a private PulseAudio whose null sink is recorded). Needs no person and no input.
#   tests/e2e/run.sh build/veka
# E2E_KEEP=1 keeps the recordings and notes of the run for a look afterwards.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH_TO_VEKA" >&2
  exit 2
fi
BINARY=$1
source "$(dirname "$0")/lib/harness.sh"
source "$(dirname "$0")/keyer_run.sh"
source "$(dirname "$0")/x11_straight_key.sh"
source "$(dirname "$0")/linux_console.sh"
e2e_init

PASSED=0
FAILED=0
NOT_RUN=0

# Runs one check and reports it; a check that fails prints what it expected and what it saw. The
# check runs in this shell, not a subshell, so every process it starts is known to the cleanup.
check() {
  local name=$1 status=0
  shift
  "$@" >"$E2E_WORK/check.out" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    PASSED=$((PASSED + 1))
    echo "  ok    $name"
  else
    FAILED=$((FAILED + 1))
    echo "  FAIL  $name"
  fi
  sed 's/^/          /' "$E2E_WORK/check.out"
  return "$status"
}

# Marks the rest of a run as not run after one of its checks failed.
skip_rest() {
  NOT_RUN=$((NOT_RUN + $1))
  echo "  ...   $1 later checks of this run not run"
}

keys_then() {
  e2e_keys "$1"
  shift
  "$@"
}

resize_then() {
  local columns=$1 rows=$2
  shift 2
  e2e_tmux resize-window -t e2e -x "$columns" -y "$rows" && "$@"
}

wait_text() { e2e_check wait-text "$@"; }

end_normally() {
  e2e_wait_program_end 5 || {
    echo "expected the program to end within 5 s; it still runs"
    return 1
  }
}

ended_and_restored() { end_normally && e2e_check restored "$E2E_RUN" "$@"; }

to_main_menu() {
  wait_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 &&
    keys_then Space wait_text "Telvanor Menu" --row 3 --column 25
}

to_element_lengths() {
  to_main_menu && keys_then 2 wait_text "Initial Setup Menu" --row 3 --column 25 &&
    keys_then 2 wait_text "Set Length Of Each DIT, DAH, SPACE And PAUSE" --row 3 --column 30
}

pitch_tone() {
  keys_then 0 wait_text "Initial Setup Menu" --row 3 --column 25 && pitch_tone_from_setup_menu
}

pitch_tone_from_setup_menu() {
  keys_then 1 wait_text "Adjust Pitch" --row 7 --column 30 &&
    e2e_record_start "$E2E_WORK/pitch.wav" &&
    keys_then r wait_text " 1010" --row 15 --column 65 &&
    sleep 0.5 && e2e_record_stop &&
    e2e_check sound-tones "$E2E_WORK/pitch.wav" "1010x2"
}

help_by_function_keys() {
  keys_then F1 wait_text "H E L P" --row 3 --column 37 &&
    keys_then F1 e2e_check main-menu --highlight 0
}

help_by_escape_digits() {
  keys_then Escape keys_then 2 wait_text "The Initial Setup Menu Selection Is Used" &&
    keys_then Escape keys_then 1 e2e_check main-menu --highlight 0
}

# As for the parade: one more try when the server says the machine's load starved the stream, with
# a program of its own, as the title plays only once.
title_on_the_grid() {
  local status=0
  e2e_check sound-title "$E2E_WORK/title.wav" || status=$?
  [ "$status" -eq 3 ] || return "$status"
  echo "-- once more, the machine's load starved the sound stream:"
  local first_run=$E2E_RUN first_pid=$E2E_PROGRAM_PID first_tmux=$E2E_TMUX_PID
  local socket=$E2E_TMUX_SOCKET
  E2E_TMUX_SOCKET=$socket-again E2E_TMUX_PID= E2E_PROGRAM_PID=
  status=0
  e2e_record_start "$E2E_WORK/title.wav" && e2e_run_program title-again "$BINARY" 80 25 &&
    wait_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 && e2e_record_stop &&
    e2e_check sound-title "$E2E_WORK/title.wav" || status=$?
  e2e_tmux_stop
  E2E_TMUX_SOCKET=$socket E2E_RUN=$first_run E2E_PROGRAM_PID=$first_pid E2E_TMUX_PID=$first_tmux
  return "$status"
}

# --- With sound ---------------------------------------------------------------------------------

run_title_and_menu() {
  echo "== title screen and main menu, with sound"
  e2e_record_start "$E2E_WORK/title.wav" &&
    e2e_run_program title "$BINARY" 80 25 || { skip_rest 11; return; }
  check "the title appears, animates for 161 ticks, and ends as drawn" e2e_check title ||
    { skip_rest 10; return; }
  e2e_record_stop
  check "the title's 51 tones have their pitches and lie on the tick grid" title_on_the_grid
  check "any key shows the main menu with entry 0 highlighted and a running clock" \
    keys_then Space e2e_check main-menu --highlight 0 --live-clock || { skip_rest 8; return; }
  check "down moves the highlight to entry 1" keys_then Down e2e_check main-menu --highlight 1
  check "F1 opens the first help screen and F1 leaves it" help_by_function_keys
  check "Escape then 2 acts as F2, Escape then 1 as F1, for terminals that keep them" \
    help_by_escape_digits
  check "up wraps the highlight to entry 5" keys_then Up e2e_check main-menu --highlight 5
  # The terminal tells the program of a resize, which shows at once; one only looked for now and
  # then would be seen up to two seconds late (the menu's clock wakes it once a second).
  local shown_at_once=0.6
  check "a 60x20 terminal shows the needed and the actual size at once" \
    resize_then 60 20 e2e_check too-small --columns 60 --rows 20 --timeout "$shown_at_once"
  check "a 100x30 terminal shows the menu centred in a blue surround at once" \
    resize_then 100 30 e2e_check main-menu --highlight 5 --border 1 --timeout "$shown_at_once"
  check "back at 80x25 the menu fills the terminal at once" \
    resize_then 80 25 e2e_check main-menu --highlight 5 --timeout "$shown_at_once"
  check "Enter on entry 0 ends the program and gives the terminal back as it was" \
    keys_then Down keys_then Enter ended_and_restored --status 0
  e2e_tmux_stop
}

# A random letters test from the Advanced menu, ended with F1 after a few seconds.
random_test_echo() {
  to_main_menu && keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    e2e_record_start "$E2E_WORK/random.wav" &&
    keys_then 2 wait_text "Prepare To Copy Computer Generated Test" --row 10 --column 20 &&
    wait_text "Hit The F1 Key To Return To Menu" --row 22 --column 24 && sleep 12 &&
    e2e_check capture-echo "$E2E_WORK/random.echo" &&
    keys_then F1 wait_text "Advanced Training Menu" --row 5 --column 21 && e2e_record_stop
}

run_random_test() {
  echo "== a random code test, heard by an outside decoder"
  e2e_run_program random "$BINARY" 80 25 || { skip_rest 2; return; }
  check "a random letters test runs and F1 ends it" random_test_echo || { skip_rest 1; return; }
  check "what the screen echoed is what a decoder hears" \
    e2e_check sound-echo "$E2E_WORK/random.wav" "$E2E_WORK/random.echo"
  e2e_tmux_stop
}

# The README tells users to pick an output with PULSE_SINK, the names coming from pactl.
pitch_tone_on_named_sink() {
  pactl load-module module-null-sink sink_name=veka_other rate="$E2E_RATE" norewinds=1 >/dev/null &&
    pactl list short sinks | grep -q veka_other || return 1
  e2e_run_program named-sink "$BINARY" 80 25 PULSE_SINK=veka_other &&
    wait_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 &&
    keys_then Space wait_text "Telvanor Menu" --row 3 --column 25 &&
    keys_then 2 wait_text "Initial Setup Menu" --row 3 --column 25 || return 1
  local status=0
  E2E_SINK=veka_other pitch_tone_from_setup_menu || status=$?
  e2e_tmux_stop
  return "$status"
}

run_named_sink() {
  echo "== an output named with PULSE_SINK"
  check "with PULSE_SINK naming another sink, R on the pitch screen sounds there" \
    pitch_tone_on_named_sink
}

# A stream start made slow by a preloaded stand-in for the sound library's start: it must cost
# sound only, never the program's time, and never be taken for a lost device.
SLOW_START=1.7
slow_start_pitch_tone() {
  keys_then Space wait_text "Telvanor Menu" --row 3 --column 25 &&
    keys_then 2 wait_text "Initial Setup Menu" --row 3 --column 25 && pitch_tone_from_setup_menu
}

run_slow_start() {
  echo "== the first stream start takes $SLOW_START s"
  local shim=$E2E_WORK/slow_start.so
  gcc -shared -fPIC -o "$shim" "$(dirname "$0")/lib/slow_start.c" -ldl || { skip_rest 2; return; }
  e2e_run_program slow-start "$BINARY" 80 25 LD_PRELOAD="$shim" SLOW_START_CALL=1 \
    SLOW_START_MS="$(awk -v s="$SLOW_START" 'BEGIN { print s * 1000 }')" || { skip_rest 2; return; }
  check "the title keeps its timing while the sound's first start takes $SLOW_START s" \
    e2e_check title || { skip_rest 1; return; }
  check "the sound goes on after it: R on the pitch screen sounds 1010 Hz for 2 ticks" \
    slow_start_pitch_tone
  e2e_tmux_stop
}

# A test program built beside the binary, or a failure that says it is missing.
program_built() {
  [ -x "$2" ] && return 0
  FAILED=$((FAILED + 1))
  echo "  FAIL  the $1 program $2 is not built"
  return 1
}

# The machine contract the unit tests check on the virtual machine, on the terminal machine: a
# test program beside the binary opens it on a pseudo-terminal of its own, with this sound server.
CONTRACT=$(dirname "$BINARY")/tests/terminal_contract
run_terminal_contract() {
  echo "== the machine contract on the terminal machine"
  program_built contract "$CONTRACT" || return
  check "the terminal machine keeps the machine contract" timeout 60 "$CONTRACT"
}

# Tones behind 1, 2, 16, 40 and 100 one-tick silences, each pair begun from a stopped stream; from
# 40 on the stream stops in the silences too, and in the longest it is started once more only to
# keep the sink awake. Played by a program beside the binary, through this sound server.
PLACEMENT=$(dirname "$BINARY")/tests/tone_placement
play_placement() {
  e2e_record_start "$E2E_WORK/placement.wav" &&
    timeout 60 "$PLACEMENT" 1 2 16 40 100 >"$E2E_WORK/placement.txt" && e2e_record_stop
}

# As for the parade: one more try when the server says the machine's load starved the stream.
tones_on_their_places() {
  local status=0
  play_placement && e2e_check sound-placement "$E2E_WORK/placement.wav" "$E2E_WORK/placement.txt" ||
    status=$?
  [ "$status" -eq 3 ] || return "$status"
  echo "-- once more, the machine's load starved the sound stream:"
  play_placement && e2e_check sound-placement "$E2E_WORK/placement.wav" "$E2E_WORK/placement.txt"
}

run_tone_placement() {
  echo "== tones after silences in which the stream stops"
  program_built placement "$PLACEMENT" || return
  check "a tone after 1, 2, 16, 40 or 100 silences is heard on its place, never early, at most 1 ms late" \
    tones_on_their_places
}

# A server that suspends a sink five seconds after its last running stream (PulseAudio's module
# for it, as desktops load it): while the straight key screen waits with the key up, the sink never
# sleeps, kept awake by the program's touches, streams put on the sink every 4 s that go again at
# once; the stream that plays the tones stays stopped, where its starts would leave a sink input
# of their own each time, there until the next, and once the wait has gone on for some seconds it
# is closed, gone from the sink. (The receiver's turns, in the keyer run, show that no touch comes
# where a tone must land on its tick.)
sink_state() { pactl list sinks short | awk -v sink="$E2E_SINK" '$2 == sink { print $NF }'; }
# Each line of `pactl subscribe` with the time it came, in seconds.
timed_server_events() {
  pactl subscribe | while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done
}
# From those events: how many sink inputs went within a second of coming (touches: a touch is gone
# as soon as the server has it, its two events come together), how many lasted a second or more
# (a start's), and the life of each that went or is still open.
sink_input_lives() {
  awk -v end="$EPOCHREALTIME" '
    $3 == "\047new\047" && $5 ~ /^sink-input/ { born[$6] = $1 }
    $3 == "\047remove\047" && $5 ~ /^sink-input/ && ($6 in born) {
      life = $1 - born[$6]; delete born[$6]
      if (life < 1) touches++; else long++
      lives = lives sprintf(" %.3f", life)
    }
    END {
      for (id in born) if (end - born[id] > 1) { long++; lives = lives " open" }
      printf "%d %d%s\n", touches, long, lives
    }' "$1"
}
sink_awake_while_the_key_is_up() {
  to_main_menu && keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 6 wait_text "Simulate Straight Key" --row 3 --column 30 || return 1
  # The screen waits for the key after twenty looks of a tick each, and the stream is closed 4 to
  # 8 s into the wait (seen 6.2 s after the screen opened, and in one run of the suite 13 s); the
  # last 8 looks come 18 s or more after the screen opened.
  sleep 6
  local events="$E2E_WORK/server_events.txt" state suspended=0 occupied=0 look watcher
  timed_server_events >"$events" 2>/dev/null &
  watcher=$!
  for look in $(seq 48); do
    state=$(sink_state)
    [ "$state" = SUSPENDED ] && suspended=$((suspended + 1))
    [ "$look" -gt 40 ] && [ -n "$(pactl list sink-inputs short)" ] && occupied=$((occupied + 1))
    sleep 0.25
  done
  pkill -P "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  [ "$suspended" -eq 0 ] || { echo "the sink was suspended at $suspended of $look looks over 12 s"; return 1; }
  # A look may fall on a touch, which lives a millisecond or two.
  [ "$occupied" -le 1 ] || { echo "a stream was still on the sink at $occupied of the last 8 looks"; return 1; }
  local touches long lives
  read -r touches long lives <<<"$(sink_input_lives "$events")"
  [ "$touches" -ge 2 ] && [ "$long" -eq 0 ] ||
    { echo "over 12 s: $touches sink inputs that went at once, $long that stayed: $lives"; return 1; }
  echo "the sink awake at $look of $look looks over 12 s, touched $touches times, no stream on it at the last $((8 - occupied)) of 8"
}

run_sink_held_awake() {
  echo "== a sound server that suspends idle sinks"
  local module
  module=$(pactl load-module module-suspend-on-idle timeout=5) || { skip_rest 1; return; }
  e2e_run_program held "$BINARY" 80 25 || { pactl unload-module "$module"; skip_rest 1; return; }
  check "while the straight key screen waits with the key up, the sink is kept awake by touches, never suspended, and the tones' stream is closed once the wait goes on" \
    sink_awake_while_the_key_is_up
  e2e_tmux_stop
  pactl unload-module "$module"
}

# Ten megabytes pasted into keyboard sending: the program says that it kept only part of it, goes
# on drawing, and F1 typed behind the paste still ends the screen at once.
paste_flood_then_f1() {
  head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'e' >"$E2E_WORK/flood.txt"
  to_main_menu && keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 1 wait_text "You May Begin" --row 10 --column 10 &&
    e2e_tmux load-buffer "$E2E_WORK/flood.txt" && e2e_tmux paste-buffer -p -d -t e2e &&
    wait_text "more than the keyboard buffer keeps" --timeout 3 &&
    keys_then F1 wait_text "Advanced Training Menu" --row 5 --column 21 --timeout 2
}

run_flood() {
  echo "== a flood of pasted text"
  e2e_run_program flood "$BINARY" 80 25 || { skip_rest 1; return; }
  check "10 MB pasted in keyboard sending: the drop is said, and F1 acts within 2 s" paste_flood_then_f1
  e2e_tmux_stop
}

# The text-file test's files, in the folder the program runs in: one whose lines are full of
# characters without a symbol, and one whose name has a letter beyond ASCII.
SEPARATED_FILE=a_rather_long_file_name_here.txt
SEPARATED_SYMBOLS=EETTI
make_text_files() {
  E2E_DIR=$E2E_WORK/files
  mkdir -p "$E2E_DIR"
  {
    printf 'E%sE\r\n\r\n\r\n\r\n' "$(printf -- '-%.0s' $(seq 40))"
    printf 'T        T\r\n'
    printf '%s\r\n' "$(printf '=%.0s' $(seq 255))"
    printf 'I\r\n'
  } >"$E2E_DIR/$SEPARATED_FILE"
  printf 'CQ\r\n' >"$E2E_DIR/café.txt"
}

to_file_name_screen() {
  to_main_menu && keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 4 wait_text "Enter The Name Of The Ascii File To Send" --row 10 --column 10
}

# Pasted whole at the prompt, the name opens the file, which then plays with every gap on the grid.
# Recorded in 1 ms blocks, as the receiver's turns are (keyer_run.sh says why): the sending starts
# a stream shortly before its first placed tone, and with the recorder's default blocks the null
# sink may play that stream's first sound up to 49 ms later than its first buffers say (seen once
# in a loaded run: an edge 1178 samples, 24.5 ms, off the grid).
SEPARATED_BLOCK_MS=1
# From the file name prompt: pastes the name and records the file's sending from Enter to its end.
record_separated_sending() {
  e2e_paste "$SEPARATED_FILE" && wait_text "? $SEPARATED_FILE" --row 14 --column 10 &&
    e2e_record_start "$E2E_WORK/separated.wav" "$SEPARATED_BLOCK_MS" &&
    keys_then Enter wait_text "Prepare To Copy The Previously Entered Text" --row 10 --column 20 &&
    wait_text "Finished Sending This Page Of The Text" --row 22 --column 1 --timeout 20 &&
    sleep 3 && e2e_record_stop
}

pasted_name_opens() {
  to_file_name_screen && record_separated_sending &&
    wait_text "T        T" --row 5 --column 1 && wait_text "I" --row 7 --column 1
}

# As for the parade: one more try when the machine's load starved the sound stream.
separated_on_the_grid() {
  local status=0
  e2e_check sound-keyer "$E2E_WORK/separated.wav" --text "$SEPARATED_SYMBOLS" --then-sweep ||
    status=$?
  [ "$status" -eq 3 ] || return "$status"
  echo "-- once more, the machine's load starved the sound stream:"
  keys_then F2 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 4 wait_text "Enter The Name Of The Ascii File To Send" --row 10 --column 10 &&
    record_separated_sending &&
    e2e_check sound-keyer "$E2E_WORK/separated.wav" --text "$SEPARATED_SYMBOLS" --then-sweep
}

accented_name_opens() {
  keys_then F1 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 4 wait_text "Enter The Name Of The Ascii File To Send" --row 10 --column 10 &&
    keys_then "café.txt" wait_text "? café.txt" --row 14 --column 10 &&
    keys_then Enter wait_text "Prepare To Copy The Previously Entered Text" --row 10 --column 20 &&
    wait_text "CQ" --row 1 --column 1 --timeout 8
}

run_text_files() {
  echo "== the text-file test: a pasted name, skipped characters on the grid, an accented name"
  make_text_files
  e2e_run_program text-files "$BINARY" 80 25 || { skip_rest 3; return; }
  check "a file name pasted at the prompt arrives whole and opens its file" pasted_name_opens ||
    { skip_rest 2; return; }
  check "characters without a symbol cost no time: every gap and the sweep lie on the tick grid" \
    separated_on_the_grid
  check "a name typed with é opens café.txt" accented_name_opens
  e2e_tmux_stop
  unset E2E_DIR
}

# The first letters of a random test begun with the same keys at the same moments.
random_letters_at_fixed_pace() {
  e2e_run_program "$1" "$BINARY" 80 25 &&
    wait_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 &&
    keys_then Space wait_text "Telvanor Menu" --row 3 --column 25 && sleep 1 &&
    keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 && sleep 1 &&
    keys_then 2 wait_text "Hit The F1 Key To Return To Menu" --row 22 --column 24 --timeout 8 &&
    sleep 4 && e2e_check capture-echo "$E2E_WORK/$1.echo"
}

random_tests_differ() {
  random_letters_at_fixed_pace random-a && e2e_tmux_stop &&
    random_letters_at_fixed_pace random-b && e2e_tmux_stop || return 1
  local a b
  a=$(cat "$E2E_WORK/random-a.echo")
  b=$(cat "$E2E_WORK/random-b.echo")
  if [ -z "$a" ] || [ "${a:0:5}" = "${b:0:5}" ]; then
    echo "expected two runs to begin with different letters; both began |${a:0:5}|"
    return 1
  fi
}

run_random_seeds() {
  echo "== two runs at the same pace"
  check "two runs with the same keys at the same moments draw different random tests" \
    random_tests_differ
}

# --- Without sound ------------------------------------------------------------------------------

run_without_sound() {
  echo "== no sound server at all"
  e2e_pulse_stop
  e2e_pulse_absent
  e2e_run_program silent "$BINARY" 80 25 || { skip_rest 3; return; }
  check "the title keeps its timing without sound, and the screen says there is none" \
    e2e_check title --expect-notice "no sound" || { skip_rest 2; return; }
  check "the main menu works without sound" keys_then Space e2e_check main-menu ||
    { skip_rest 1; return; }
  check "0 ends the program, the terminal is as before, and a note says there was no sound" \
    keys_then 0 ended_and_restored --status 0 --expect-note "sound"
  e2e_tmux_stop
}

run_plain_terminal() {
  echo "== an 8-colour terminal whose locale is not UTF-8"
  E2E_TERM=screen e2e_run_program plain "$BINARY" 80 25 LANG= || { skip_rest 2; return; }
  check "the title shows its box characters, and bright white on blue in 8 colours" \
    e2e_check title --tolerance 0.5 || { skip_rest 1; return; }
  check "Ctrl-C ends the program and gives the terminal back as it was" \
    keys_then C-c ended_and_restored --status 130
  e2e_tmux_stop
}

# A crash must give the terminal back as Ctrl-C does, and still die of its signal (128 + 11).
crash_after_the_title() {
  wait_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 &&
    kill -SEGV "$E2E_PROGRAM_PID" && ended_and_restored --status 139
}

run_crash() {
  echo "== a crash"
  e2e_run_program crash "$BINARY" 80 25 || { skip_rest 1; return; }
  check "SIGSEGV gives the terminal back as it was and ends with the signal's status" \
    crash_after_the_title
  e2e_tmux_stop
}

started=$(date +%s)
echo "== the measuring instrument"
check "the analysis of recordings measures synthetic runs to a sample" e2e_check selftest
if e2e_pulse_start; then
  run_title_and_menu
  run_keyer
  run_random_test
  run_text_files
  run_random_seeds
  run_named_sink
  run_slow_start
  run_terminal_contract
  run_tone_placement
  run_sink_held_awake
  run_flood
  run_x11_straight_key
  run_linux_console
else
  FAILED=$((FAILED + 1))
  echo "  FAIL  the private sound server starts"
fi
run_without_sound
run_plain_terminal
run_crash
echo "e2e: $(($(date +%s) - started)) s"
[ "$NOT_RUN" -gt 0 ] && echo "e2e: $NOT_RUN checks not run after earlier failures"
echo "$PASSED passed, $((FAILED + NOT_RUN)) failed"
[ "$FAILED" -eq 0 ] && [ "$NOT_RUN" -eq 0 ]
