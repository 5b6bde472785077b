#!/bin/sh
# Runs in the tmux pane: notes the terminal's modes, runs the program in the foreground as a user's
# shell would, then notes the modes again and how the program ended, so the test can tell whether
# the terminal was given back as it was.
#   pane.sh RUN_FOLDER PROGRAM
dir=$1
shift
# Ctrl-C reaches every process in the foreground of the terminal, this shell too; like a user's
# interactive shell it lives on, to note what the program left behind. A trap, unlike ignoring
# the signal, is not handed down to the program.
trap ':' INT
stty -g >"$dir/stty.before"
echo "veka-e2e: the terminal before the program"
# The program takes over this small shell's pid, so the test can signal it directly.
sh -c 'echo $$ >"$1/pid.tmp" && mv "$1/pid.tmp" "$1/pid"; shift; exec "$@"' sh "$dir" "$@"
status=$?
stty -g >"$dir/stty.after"
echo "veka-e2e: the program ended with status $status"
echo "$status" >"$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
# The pane lives on as a user's shell would, so the terminal is read as the user would find it;
# tmux marks a finished pane in ways of its own. The test ends this by its pid.
exec sleep 86400
