# The machinery of the end-to-end tests, sourced by run.sh and by bench/run.sh: a private sound
# server, recordings of what it played, and the program in a private tmux server. Every process
# started here is remembered by its pid and ended by that pid, whatever happens to the run.

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's own interpreter: it is the one that sees Debian's numpy, whatever else is on the PATH.
E2E_PYTHON=/usr/bin/python3
E2E_SINK=veka_e2e
# The rate the program asks for; recording at the sink's own rate means nothing is resampled
# between the program's samples and the ones analysed.
E2E_RATE=48000
E2E_PIDS=()
E2E_TMUX_PID=

e2e_init() {
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/veka-e2e.XXXXXX")
  E2E_TMUX_SOCKET="veka-e2e-$$"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

e2e_remember() { E2E_PIDS+=("$1"); }

# Ends a process and waits for it, if it still runs.
e2e_end_pid() {
  local pid=$1 signal=${2:-TERM}
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

e2e_cleanup() {
  local status=$?
  e2e_tmux_stop
  local pid
  for pid in "${E2E_PIDS[@]}"; do e2e_end_pid "$pid"; done
  wait 2>/dev/null
  if [ -n "${E2E_WORK:-}" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_WORK"; fi
  [ -n "${E2E_KEEP:-}" ] && echo "e2e: work files kept in $E2E_WORK"
  exit "$status"
}

# --- The sound server -------------------------------------------------------------------------

# Starts a PulseAudio server of our own with one null sink. Its runtime folder is private, so no
# other program on the machine reaches it and it reaches nothing else. The program needs no setting
# to find it: with libasound2-plugins installed, ALSA's default device goes to the PulseAudio
# server whenever one answers at the address in PULSE_SERVER, and that is the device the program
# opens.
# The sink is loaded with norewinds=1: a null sink that rewinds hands its monitor the audio in
# late blocks, and the first part of a recording is lost.
e2e_pulse_start() {
  local dir=$E2E_WORK/pulse
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  printf 'autospawn = no\n' >"$dir/client.conf"
  export XDG_RUNTIME_DIR=$dir/runtime
  export PULSE_RUNTIME_PATH=$dir/runtime/pulse
  export PULSE_SERVER=unix:$dir/runtime/pulse/native
  export PULSE_CLIENTCONFIG=$dir/client.conf
  HOME=$dir/home pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --use-pid-file=no --log-target="file:$dir/server.log" --log-level=debug \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=$E2E_SINK rate=$E2E_RATE norewinds=1" \
    >"$dir/server.out" 2>&1 &
  E2E_PULSE_PID=$!
  e2e_remember "$E2E_PULSE_PID"
  # The server's log tells a late program from a starved stream: the checks quote its underruns.
  export E2E_SERVER_LOG=$dir/server.log
  for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink "$E2E_SINK" >/dev/null
      return 0
    fi
    kill -0 "$E2E_PULSE_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "e2e: the private sound server did not start; its log says:" >&2
  tail -n 20 "$dir/server.log" "$dir/server.out" >&2
  return 1
}

e2e_pulse_stop() {
  e2e_end_pid "${E2E_PULSE_PID:-}"
  E2E_PULSE_PID=
}

# Points the programs started after this at a sound server that does not exist.
e2e_pulse_absent() {
  unset E2E_SERVER_LOG
  local dir=$E2E_WORK/nopulse
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  printf 'autospawn = no\n' >"$dir/client.conf"
  export XDG_RUNTIME_DIR=$dir/runtime
  export PULSE_RUNTIME_PATH=$dir/runtime/pulse
  export PULSE_SERVER=unix:$dir/runtime/pulse/native
  export PULSE_CLIENTCONFIG=$dir/client.conf
}

# Records the sink's monitor into a WAV file until e2e_record_stop; with a second argument, in
# blocks of so many milliseconds (the sink then runs in blocks as short).
e2e_record_start() {
  e2e_record_stop
  E2E_RECORDING=$1
  local blocks=()
  [ -n "${2:-}" ] && blocks=(--latency-msec="$2")
  # Where the server's log stood when the recording began, so a check can name the underruns
  # that happened while it ran.
  [ -n "${E2E_SERVER_LOG:-}" ] && wc -c <"$E2E_SERVER_LOG" >"$E2E_RECORDING.log-from"
  parecord --device="$E2E_SINK.monitor" --rate="$E2E_RATE" --channels=1 --format=s16le \
    --file-format=wav "${blocks[@]}" "$E2E_RECORDING" 2>"$E2E_RECORDING.log" &
  E2E_RECORD_PID=$!
  e2e_remember "$E2E_RECORD_PID"
  # The stream is up once the server lists it; what plays before that would be missed.
  for _ in $(seq 100); do
    pactl list short source-outputs 2>/dev/null | grep -q . && return 0
    sleep 0.02
  done
  echo "e2e: the recorder did not connect to the sound server" >&2
  return 1
}

# parecord writes the WAV header's lengths only when it ends in good order, which SIGINT gives it.
e2e_record_stop() {
  [ -n "${E2E_RECORD_PID:-}" ] || return 0
  kill -INT "$E2E_RECORD_PID" 2>/dev/null || true
  wait "$E2E_RECORD_PID" 2>/dev/null || true
  E2E_RECORD_PID=
  [ -n "${E2E_SERVER_LOG:-}" ] && wc -c <"$E2E_SERVER_LOG" >"$E2E_RECORDING.log-to"
  return 0
}

# --- The terminal -------------------------------------------------------------------------------

e2e_tmux() { tmux -u -L "$E2E_TMUX_SOCKET" -f "$E2E_WORK/tmux.conf" "$@"; }

# Starts the program in a new tmux server, in a pane of columns x rows, through pane.sh, which
# notes the terminal's modes before and after and how the program ended. Extra arguments are
# environment assignments for the program.
#   e2e_run_program NAME BINARY COLUMNS ROWS [VAR=value ...]
# E2E_TERM names the terminal type the pane gives the program (tmux-256color unless set), E2E_DIR
# the folder it runs in (the work folder unless set).
e2e_run_program() {
  local name=$1 binary=$2 columns=$3 rows=$4
  shift 4
  e2e_tmux_stop
  E2E_RUN=$E2E_WORK/$name
  mkdir -p "$E2E_RUN" "$E2E_WORK/home"
  cat >"$E2E_WORK/tmux.conf" <<EOF
set -g default-terminal ${E2E_TERM:-tmux-256color}
set -g status off
set -g remain-on-exit on
set -g escape-time 0
set -g history-limit 100
EOF
  # A clean environment: the program sees what a user's fresh terminal gives it and nothing of
  # this machine's session, but for the sanitizers' options when a sanitizer build is checked.
  local sanitizers=()
  [ -n "${ASAN_OPTIONS:-}" ] && sanitizers+=("ASAN_OPTIONS=$ASAN_OPTIONS")
  [ -n "${UBSAN_OPTIONS:-}" ] && sanitizers+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
  env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$E2E_WORK/home" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" PULSE_RUNTIME_PATH="${PULSE_RUNTIME_PATH:-}" \
    PULSE_SERVER="${PULSE_SERVER:-}" PULSE_CLIENTCONFIG="${PULSE_CLIENTCONFIG:-}" \
    "${sanitizers[@]}" "$@" \
    tmux -u -L "$E2E_TMUX_SOCKET" -f "$E2E_WORK/tmux.conf" new-session -d -s e2e \
    -x "$columns" -y "$rows" -c "${E2E_DIR:-$E2E_WORK}" "$E2E_LIB/pane.sh" "$E2E_RUN" \
    "$(realpath "$binary")"
  E2E_TMUX_PID=$(e2e_tmux display-message -p '#{pid}')
  for _ in $(seq 200); do
    [ -s "$E2E_RUN/pid" ] && break
    sleep 0.02
  done
  E2E_PROGRAM_PID=$(cat "$E2E_RUN/pid" 2>/dev/null || true)
  if [ -z "$E2E_PROGRAM_PID" ]; then
    echo "e2e: the program did not start in the pane" >&2
    return 1
  fi
}

e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# Pastes the text into the pane as a terminal does, between bracketed paste marks when the program
# asked for them.
e2e_paste() { e2e_tmux set-buffer -- "$1" && e2e_tmux paste-buffer -p -d -t e2e; }

# True once the program has ended (pane.sh then writes its exit status).
e2e_program_ended() { [ -s "$E2E_RUN/status" ]; }

e2e_wait_program_end() {
  local timeout_tenths=$(($1 * 10))
  for _ in $(seq "$timeout_tenths"); do
    e2e_program_ended && return 0
    sleep 0.1
  done
  return 1
}

# Ends the program (if it still runs), then the tmux server, each by its pid.
e2e_tmux_stop() {
  if [ -n "${E2E_PROGRAM_PID:-}" ]; then
    e2e_end_pid "$E2E_PROGRAM_PID"
    E2E_PROGRAM_PID=
  fi
  if [ -n "${E2E_TMUX_PID:-}" ]; then
    local pane_pid
    for pane_pid in $(e2e_tmux list-panes -a -F '#{pane_pid}' 2>/dev/null); do
      e2e_end_pid "$pane_pid"
    done
    e2e_end_pid "$E2E_TMUX_PID"
    E2E_TMUX_PID=
  fi
}

# The Python checks; they drive tmux themselves when they wait for a screen.
e2e_check() { PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$E2E_LIB "$E2E_PYTHON" -m veka_e2e.cli --tmux "$E2E_TMUX_SOCKET" "$@"; }
