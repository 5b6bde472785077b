"""The checks of the end-to-end tests and the bench, one subcommand each. A check that fails says
what it expected and what it saw, and exits with status 1 (or STARVED, see checks.py)."""

import argparse
import subprocess
import sys

from .checks import CUT_RUN_LENGTH_ERROR, MAX_ERROR, STARVED, CheckFailed, Starved
from .linux_console import (cmd_console_free, cmd_console_keys, cmd_console_lacks_text,
                            cmd_console_wait_text)
from .screen import Tmux
from .screen_checks import (cmd_capture_echo, cmd_main_menu, cmd_restored, cmd_title,
                            cmd_too_small, cmd_wait_text)
from .sound_checks import (cmd_bench_idle, cmd_bench_latency, cmd_bench_table, cmd_selftest,
                           cmd_sound_echo, cmd_sound_gaps, cmd_sound_grid, cmd_sound_keyer,
                           cmd_sound_placement, cmd_sound_title, cmd_sound_tones,
                           cmd_sound_turns)
from .straight_key_checks import cmd_sound_held_key, cmd_sound_keyed


def add_wait_for_text(p):
    """A text to wait for, anywhere or where it must begin, and how long to wait."""
    p.add_argument("text")
    p.add_argument("--row", type=int)
    p.add_argument("--column", type=int)
    p.add_argument("--timeout", type=float, default=5)
    return p


def main(argv=None):
    parser = argparse.ArgumentParser(prog="veka_e2e")
    parser.add_argument("--tmux", required=True, help="the private tmux socket name")
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("title")
    p.add_argument("--timeout", type=float, default=10)
    p.add_argument("--tolerance", type=float, default=0.25)
    p.add_argument("--expect-notice")
    p.set_defaults(handler=cmd_title)

    p = sub.add_parser("main-menu")
    p.add_argument("--highlight", type=int, default=0)
    p.add_argument("--timeout", type=float, default=5)
    p.add_argument("--live-clock", action="store_true")
    p.add_argument("--border", type=int)
    p.set_defaults(handler=cmd_main_menu)

    p = add_wait_for_text(sub.add_parser("wait-text"))
    p.set_defaults(handler=cmd_wait_text)

    p = sub.add_parser("too-small")
    p.add_argument("--columns", type=int, required=True)
    p.add_argument("--rows", type=int, required=True)
    p.add_argument("--timeout", type=float, default=5)
    p.set_defaults(handler=cmd_too_small)

    p = sub.add_parser("restored")
    p.add_argument("run")
    p.add_argument("--status", type=int, default=0)
    p.add_argument("--expect-note")
    p.set_defaults(handler=cmd_restored)

    p = sub.add_parser("sound-title")
    p.add_argument("wav")
    p.add_argument("--max-error", type=float, default=MAX_ERROR)
    p.set_defaults(handler=cmd_sound_title)

    p = sub.add_parser("sound-keyer")
    p.add_argument("wav")
    p.add_argument("--symbols", default="1-46")
    p.add_argument("--text", help="the symbols of this text instead, what has none skipped")
    p.add_argument("--then-sweep", action="store_true", help="the finishing sweep follows")
    p.add_argument("--pitch", type=float, default=1000)
    p.add_argument("--decode", action="store_true")
    p.add_argument("--max-error", type=float, default=MAX_ERROR)
    p.set_defaults(handler=cmd_sound_keyer)

    p = sub.add_parser("sound-gaps")
    p.add_argument("wav")
    p.add_argument("--symbols", default="1-46")
    p.add_argument("--pitch", type=float, default=1000)
    p.add_argument("--pause", type=float, default=3)
    p.add_argument("--tolerance", type=float, default=1 / 32)
    p.add_argument("--max-error", type=float, default=CUT_RUN_LENGTH_ERROR)
    p.set_defaults(handler=cmd_sound_gaps)

    p = sub.add_parser("sound-tones")
    p.add_argument("wav")
    p.add_argument("tones")
    p.add_argument("--max-error", type=float, default=MAX_ERROR)
    p.set_defaults(handler=cmd_sound_tones)

    p = sub.add_parser("sound-placement")
    p.add_argument("wav")
    p.add_argument("played", help="what the placement program printed")
    p.set_defaults(handler=cmd_sound_placement)

    p = sub.add_parser("sound-turns")
    p.add_argument("wav")
    p.add_argument("--hz", type=float, required=True, help="the pitch of the tones after quiet")
    p.add_argument("--least", type=int, default=3, help="how many of them after the first at least")
    p.set_defaults(handler=cmd_sound_turns)

    p = sub.add_parser("sound-held-key")
    p.add_argument("wav")
    p.add_argument("--ticks", type=lambda t: [int(n) for n in t.split(",")], required=True,
                   help="the whole numbers of ticks the one tone may last, comma-separated")
    p.add_argument("--head-lost-ms", type=float, default=0,
                   help="how much of the tone's head a stream opened just before it may cost")
    p.set_defaults(handler=cmd_sound_held_key)

    p = sub.add_parser("sound-keyed")
    p.add_argument("wav")
    p.add_argument("--tones", type=int, required=True, help="how many presses were keyed")
    p.add_argument("--on-grid", type=int, required=True,
                   help="how many of the first tones must lie on the first one's tick grid")
    p.set_defaults(handler=cmd_sound_keyed)

    p = sub.add_parser("capture-echo")
    p.add_argument("out")
    p.set_defaults(handler=cmd_capture_echo)

    p = sub.add_parser("sound-echo")
    p.add_argument("wav")
    p.add_argument("echo")
    p.add_argument("--more", type=int, default=3)
    p.set_defaults(handler=cmd_sound_echo)

    p = sub.add_parser("selftest")
    p.set_defaults(handler=cmd_selftest)

    p = sub.add_parser("bench-latency")
    p.add_argument("--key", default="r")
    p.add_argument("--presses", type=int, default=30)
    p.add_argument("--device", default="veka_e2e.monitor")
    p.add_argument("--rate", type=int, default=48000)
    p.add_argument("--gap-min", type=float, default=0.35)
    p.add_argument("--gap-max", type=float, default=0.55)
    p.add_argument("--record")
    p.add_argument("--name", default="veka-latency")
    p.add_argument("--floor-name", default="floor")
    p.set_defaults(handler=cmd_bench_latency)

    p = sub.add_parser("bench-idle")
    p.add_argument("--pid", type=int, required=True)
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--what", default="in the main menu")
    p.add_argument("--max-cpu", type=float)
    p.add_argument("--record")
    p.add_argument("--name", default="veka-idle")
    p.set_defaults(handler=cmd_bench_idle)

    p = sub.add_parser("bench-table")
    p.add_argument("record")
    p.set_defaults(handler=cmd_bench_table)

    p = sub.add_parser("sound-grid")
    p.add_argument("wav")
    p.add_argument("--hz", type=float)
    p.add_argument("--max-error", type=float, default=MAX_ERROR)
    p.set_defaults(handler=cmd_sound_grid)

    # A Linux virtual console, by its number, in place of the tmux pane.
    p = sub.add_parser("console-free")
    p.set_defaults(handler=cmd_console_free)

    p = sub.add_parser("console-keys")
    p.add_argument("console", type=int)
    p.add_argument("keys")
    p.set_defaults(handler=cmd_console_keys)

    p = sub.add_parser("console-wait-text")
    p.add_argument("console", type=int)
    add_wait_for_text(p)
    p.set_defaults(handler=cmd_console_wait_text)

    p = sub.add_parser("console-lacks-text")
    p.add_argument("console", type=int)
    p.add_argument("text")
    p.set_defaults(handler=cmd_console_lacks_text)

    args = parser.parse_args(argv)
    try:
        args.handler(args, Tmux(args.tmux))
    except subprocess.CalledProcessError as e:
        print(f"FAILED: {' '.join(e.cmd)} failed: {(e.stderr or '').strip()}", flush=True)
        return 1
    except Starved as e:
        print(f"FAILED: {e}", flush=True)
        return STARVED
    except CheckFailed as e:
        print(f"FAILED: {e}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
