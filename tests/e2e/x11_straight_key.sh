# The straight key screen on an X display of its own (a private Xvfb): the shift state comes from
# the X server, and holding Alt there sounds one tone for as long as it is held. Sourced by run.sh.

# Starts Xvfb on a display number it picks itself, so no other display on the machine is touched.
x11_start() {
  local numbers=$E2E_WORK/xvfb.display
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$numbers" >"$E2E_WORK/xvfb.log" 2>&1 &
  X11_PID=$!
  e2e_remember "$X11_PID"
  for _ in $(seq 100); do
    if [ -s "$numbers" ]; then
      X11_DISPLAY=:$(head -n 1 "$numbers")
      return 0
    fi
    kill -0 "$X11_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "e2e: the private X server did not start; its log says:" >&2
  tail -n 20 "$E2E_WORK/xvfb.log" >&2
  return 1
}

x11_key() { DISPLAY=$X11_DISPLAY xdotool "$@"; }

to_straight_key() {
  to_main_menu && keys_then 4 wait_text "Advanced Training Menu" --row 5 --column 21 &&
    keys_then 6 wait_text "Simulate Straight Key" --row 3 --column 30
}

# Left Alt held for a second on the X keyboard, with the screen's one-tick readings: one tone of
# 18 or 19 ticks (a second is 18.2 ticks; where the press and release fall in their ticks decides).
# Recorded in 1 ms blocks, as the receiver's turns are (keyer_run.sh says why): with the default
# blocks a stream may be heard some 49 ms later than its first buffers said, and the program, which
# learns it only from a later buffer, then takes it out of the tone's head to keep the tone's end
# on its tick (seen once: 18.48 ticks).
alt_held_for_a_second() {
  local wav=$E2E_WORK/x11-$1.wav
  e2e_record_start "$wav" 1 && x11_key keydown Alt_L && sleep 1 && x11_key keyup Alt_L &&
    sleep 0.5 && e2e_record_stop || return 1
  e2e_check sound-held-key "$wav" --ticks 18,19 "${@:2}"
}

# The first key after the screen opened also brings news of a new keyboard from the server, on
# which the program looks at every key again; a letter takes that, so the tone comes of Alt's own
# press and release.
straight_key_alt_tone() {
  to_straight_key && x11_key key x && sleep 0.3 && alt_held_for_a_second first
}

# Left Alt and the left Windows logo key swapped in the map (64 and 133 are their key codes under
# the evdev rules, which Xvfb uses): the program must learn Alt's new key code.
alt_moved_in_the_map() {
  DISPLAY=$X11_DISPLAY xmodmap -e "keycode 64 = Super_L" -e "keycode 133 = Alt_L" && sleep 0.3 &&
    alt_held_for_a_second moved &&
    keys_then F1 wait_text "Advanced Training Menu" --row 5 --column 21
}

# The display closes with the screen; a sanitized build checks at the end that nothing leaked.
leave_and_end() {
  keys_then 0 wait_text "Telvanor Menu" --row 3 --column 25 &&
    keys_then 0 ended_and_restored --status 0
}

# Keyed as a learner keys: six quick presses, then one after a long pause (when the screen waits
# for the key rather than look every tick). Every tone is whole ticks, and the quick ones start a
# whole number of ticks after the first, within a millisecond: one grid while the key is worked.
# (The one after the pause comes after the sound has stopped and started again, whose join the
# receiver's check measures.)
keyed_on_one_grid() {
  local wav=$E2E_WORK/x11-keyed.wav
  e2e_record_start "$wav" 1 || return 1
  for _ in 1 2 3 4 5 6; do
    x11_key keydown Alt_L && sleep 0.15 && x11_key keyup Alt_L && sleep 0.12 || return 1
  done
  sleep 2 && x11_key keydown Alt_L && sleep 0.2 && x11_key keyup Alt_L && sleep 0.5 && e2e_record_stop ||
    return 1
  e2e_check sound-keyed "$wav" --tones 7 --on-grid 6
}

# Ten seconds with the key up, and the stream that plays the tones has been closed meanwhile: the
# key's tone is still one tone of whole ticks, the stream opened again within the tick before it.
# A stream heard later than its first buffers say costs the tone's head rather than move it, and
# with the whole suite beside it one reopened stream in CI was that late by 1.6 ms (18.97 ticks;
# 0.5 ms under AddressSanitizer; whole in 20 runs before, 3 of them under load): up to 10 ms of
# the head may go.
alt_after_a_long_wait() {
  sleep 10 && alt_held_for_a_second after-wait --head-lost-ms 10
}

# Without XInput2 the program asks the X server for the keys when the keyboard extension tells of
# a change, and at each look while a key is held. A libXi without its functions, first on the
# library path, makes it so; the program's map of loaded files then holds no libXi (it lets go of
# one that lacks the functions, and the event source keeps the real one).
NO_XINPUT=
make_libxi_without_xinput() {
  NO_XINPUT=$E2E_WORK/no-xinput
  mkdir -p "$NO_XINPUT" && printf 'void veka_test_no_xinput(void) {}\n' |
    g++ -shared -fPIC -x c - -o "$NO_XINPUT/libXi.so.6"
}

asked_alt_tone() {
  to_straight_key && sleep 0.3 && ! grep -q "/libXi\.so" "/proc/$E2E_PROGRAM_PID/maps" &&
    alt_held_for_a_second asked
}

# Once the key has been up for over a second the screen waits for it. Asking the server once a
# tick, its thread would wake some 37 times a second (the tick and the reply).
main_thread_switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$E2E_PROGRAM_PID/status"; }
asked_only_on_news() {
  local before after
  sleep 1.5 && before=$(main_thread_switches) && sleep 2 && after=$(main_thread_switches) || return 1
  echo "the program's thread woke $((after - before)) times in 2 s with no key held"
  [ $((after - before)) -le 10 ]
}

leave_the_straight_key_and_end() {
  keys_then F1 wait_text "Advanced Training Menu" --row 5 --column 21 && leave_and_end
}

run_x11_straight_key() {
  echo "== the straight key on an X display"
  x11_start || { skip_rest 8; return; }
  e2e_run_program x11 "$BINARY" 80 25 DISPLAY="$X11_DISPLAY" || { skip_rest 8; return; }
  check "Alt held for 1 s on the X keyboard sounds one tone of 18 or 19 ticks" \
    straight_key_alt_tone || { skip_rest 7; return; }
  check "keyed quickly, every tone lies on one tick grid, and after a pause whole ticks again" \
    keyed_on_one_grid || { skip_rest 6; return; }
  check "after ten seconds with the key up, the same" alt_after_a_long_wait || { skip_rest 5; return; }
  check "with left Alt moved to another key in the keyboard map, the same" alt_moved_in_the_map ||
    { skip_rest 4; return; }
  check "F1, then 0 twice, ends the program and gives the terminal back as it was" leave_and_end
  DISPLAY=$X11_DISPLAY xmodmap -e "keycode 64 = Alt_L" -e "keycode 133 = Super_L"
  make_libxi_without_xinput &&
    e2e_run_program x11-asked "$BINARY" 80 25 DISPLAY="$X11_DISPLAY" LD_LIBRARY_PATH="$NO_XINPUT" ||
    { skip_rest 3; return; }
  check "without XInput2, asked on the keyboard extension's news, the same" asked_alt_tone ||
    { skip_rest 2; return; }
  check "and with no key held it sleeps until the keyboard extension tells of a change" asked_only_on_news
  check "F1, then 0 twice, ends that one too" leave_the_straight_key_and_end
  e2e_tmux_stop
  e2e_end_pid "$X11_PID"
}
