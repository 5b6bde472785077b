# The program on a Linux virtual console, where the straight key reads the shift state from the
# console itself: its screen offers the key without a notice, and leaving gives the console back as
# it was. Keys are pushed into the console's input as if typed, and the screen is read from the
# kernel's copy of it. Sourced by run.sh; skipped, saying why, where no console can be used (not
# root, no virtual consoles, or a kernel that refuses typing into a terminal).

CONSOLE=
CONSOLE_RUN=
console_start() {
  local tty=/dev/tty$CONSOLE
  stty -F "$tty" -g >"$E2E_WORK/console.stty" || return 1
  # A session of its own, so that the console becomes the program's controlling terminal.
  setsid -w bash -c 'exec <"$1" >"$1" 2>"$2"; TERM=linux exec "$3"' _ "$tty" "$E2E_WORK/console.err" \
    "$BINARY" &
  CONSOLE_RUN=$!
  e2e_remember "$CONSOLE_RUN"
  local pid
  for _ in $(seq 50); do
    pid=$(pgrep -t "tty$CONSOLE" -x veka) && break
    sleep 0.1
  done
  [ -n "$pid" ] && e2e_remember "$pid"
}

console_text() { e2e_check console-wait-text "$CONSOLE" "$@"; }
console_keys_then() {
  e2e_check console-keys "$CONSOLE" "$1"
  shift
  "$@"
}

console_to_straight_key() {
  console_text "PRESS ANY KEY TO CONTINUE" --row 21 --column 28 --timeout 15 &&
    console_keys_then " " console_text "Telvanor Menu" --row 3 --column 25 &&
    console_keys_then 4 console_text "Advanced Training Menu" --row 5 --column 21 &&
    console_keys_then 6 console_text "Simulate Straight Key" --row 3 --column 30 &&
    sleep 0.3 && e2e_check console-lacks-text "$CONSOLE" "does not report the Alt key"
}

# F1 is ESC [ [ A on the Linux console.
console_leave_and_end() {
  console_keys_then $'\e[[A' console_text "Advanced Training Menu" --row 5 --column 21 &&
    console_keys_then 0 console_text "Telvanor Menu" --row 3 --column 25 &&
    e2e_check console-keys "$CONSOLE" 0 || return 1
  local status=0
  wait "$CONSOLE_RUN" || status=$?
  CONSOLE_RUN=
  [ "$status" -eq 0 ] || { echo "expected the program to end with status 0; it ended with $status"; return 1; }
  local before after
  before=$(cat "$E2E_WORK/console.stty") && after=$(stty -F "/dev/tty$CONSOLE" -g) || return 1
  [ "$before" = "$after" ] || { echo "the console's modes were $before before, $after after"; return 1; }
  echo "ended with status 0; the console's modes are as before"
}

run_linux_console() {
  echo "== the straight key on a Linux virtual console"
  local free
  if ! free=$(e2e_check console-free); then
    echo "  skip  no Linux virtual console to run on here: ${free#FAILED: }"
    return
  fi
  CONSOLE=$free
  console_start || { skip_rest 2; return; }
  check "on a Linux console, 4 then 6 opens the straight key screen, with the console's shift keys" \
    console_to_straight_key || { skip_rest 1; return; }
  check "F1, then 0 twice, ends the program and gives the console back as it was" console_leave_and_end
}
