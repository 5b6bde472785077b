"""The straight key's tones in a recording: the screen sounds whole ticks of 1000 Hz, as it reads
the key once a tick."""

import math

from . import sound
from .checks import fail, say

KEY_HZ = 1000
KEY_HZ_TOLERANCE = 2
WHOLE_TICK_TOLERANCE = 0.01


def key_tones(path):
    """(rate, the tones heard, the length of each in ticks)."""
    rate, x = sound.read_wav(path)
    tones = sound.find_tones(x, rate)
    spt = rate / sound.TICKS_PER_SECOND
    return rate, tones, [(t.end - t.start) / spt for t in tones]


def is_whole(ticks):
    return abs(ticks - round(ticks)) <= WHOLE_TICK_TOLERANCE


def is_one_held_tone(tones, lengths, allowed_ticks, head_lost_ms=0):
    """One key tone of one of `allowed_ticks` whole ticks, or short of it by no more than the head
    a stream opened just before it may cost; never longer than whole."""
    if len(tones) != 1 or abs(tones[0].hz - KEY_HZ) > KEY_HZ_TOLERANCE:
        return False
    # The whole ticks it is, or would be with its head.
    ticks = math.ceil(lengths[0] - WHOLE_TICK_TOLERANCE)
    head_lost = head_lost_ms / 1000 * sound.TICKS_PER_SECOND
    return ticks in allowed_ticks and ticks - lengths[0] <= WHOLE_TICK_TOLERANCE + head_lost


def cmd_sound_held_key(args, _tmux):
    """The key held once: one tone of one of the given whole numbers of ticks."""
    _, tones, lengths = key_tones(args.wav)
    say("heard " + (", ".join(f"{t.hz:.0f} Hz for {n:.2f} ticks" for t, n in zip(tones, lengths))
                    or "no tone"))
    if not is_one_held_tone(tones, lengths, args.ticks, args.head_lost_ms):
        fail(f"expected one {KEY_HZ} Hz tone of " + " or ".join(map(str, args.ticks)) + " whole ticks"
             + (f", its head short by {args.head_lost_ms:g} ms at most" if args.head_lost_ms else ""))


def cmd_sound_keyed(args, _tmux):
    """The key pressed so many times: as many tones of whole ticks, the first `on_grid` of them
    each a whole number of ticks after the first, within a millisecond."""
    rate, tones, lengths = key_tones(args.wav)
    spt = rate / sound.TICKS_PER_SECOND
    offs = [((t.start - tones[0].start) - round((t.start - tones[0].start) / spt) * spt) for t in tones]
    say(f"{len(tones)} tones of " + ", ".join(f"{n:.2f}" for n in lengths) + " ticks, starting "
        + ", ".join(f"{o:+.1f}" for o in offs) + " samples off the first one's grid")
    if len(tones) != args.tones or any(not is_whole(n) or round(n) < 1 for n in lengths):
        fail(f"expected {args.tones} tones of whole ticks")
    if any(abs(o) > rate / 1000 for o in offs[:args.on_grid]):
        fail(f"expected the first {args.on_grid} tones within a millisecond of the first one's tick grid")
