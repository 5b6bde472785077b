"""The measuring instrument checked on sound made here: a keyer run synthesised with known edges,
shaped like the program's tones, must come out within a sample of its grid, and the same run with
a few samples of silence slipped in must not."""

import numpy as np

from . import bench, expected, sound
from .straight_key_checks import is_one_held_tone

RATE = 48000
RAMP_SECONDS = 0.005


def synthesise(tones, slip_at=None, slip=0):
    """Tones (expected.Tone, ticks) on exact rounded sample boundaries, with raised-cosine rises and
    falls that start on the boundaries and a phase that runs on across changes of pitch."""
    spt = RATE / sound.TICKS_PER_SECOND
    lead = int(0.2 * RATE)
    total = lead + int(round((tones[-1].end + 5) * spt)) + slip
    keyed = np.zeros(total)
    hz = np.zeros(total)
    for n, t in enumerate(tones):
        shift = slip if slip_at is not None and n >= slip_at else 0
        a = lead + shift + int(round(t.start * spt))
        b = lead + shift + int(round(t.end * spt))
        keyed[a:b] = 1
        hz[a:b] = t.hz
    ramp = int(RAMP_SECONDS * RATE)
    # The level follows the keying with a linear slope, shaped into a raised cosine.
    level = np.zeros(total)
    current = 0.0
    for i in range(total):
        current = min(1.0, current + 1 / ramp) if keyed[i] else max(0.0, current - 1 / ramp)
        level[i] = current
    shaped = 0.5 - 0.5 * np.cos(np.pi * level)
    held = np.maximum.accumulate(np.where(hz > 0, np.arange(total), 0))
    phase = np.cumsum(2 * np.pi * hz[held] / RATE)
    return 0.4 * shaped * np.sin(phase)


def run():
    """Problems found, as text; empty when the instrument is sound."""
    problems = []
    for name, tones in (("the title", expected.title_tones()),
                        ("a keyer run", expected.keyer_tones(["-.-.", ".-", "--..", "...-"]))):
        heard = sound.find_tones(synthesise(tones), RATE)
        report = sound.compare_to_grid(heard, tones, RATE)
        if report.problems or report.max_error > 0.55 or report.max_length_error > 1.0:
            problems.append(f"{name}, made exact, measured: {report.problems} edge error "
                            f"{report.max_error} length error {report.max_length_error}")
        slipped = sound.find_tones(synthesise(tones, slip_at=len(tones) // 2, slip=10), RATE)
        report = sound.compare_to_grid(slipped, tones, RATE)
        if not report.problems and report.max_error < 4:
            problems.append(f"{name} with 10 samples of silence slipped in measured only "
                            f"{report.max_error} samples off")
        grid = bench.grid_only(slipped, RATE)
        if grid["max_error"] < 4:
            problems.append(f"the grid alone missed 10 samples slipped into {name}")
    problems += check_onsets()
    problems += check_held_key_verdicts()
    return problems


def check_onsets():
    """Low tones out of silence, 33 ticks apart, each at another phase: their first samples must
    lie whole ticks apart to a few samples, and 10 samples slipped in must show."""
    chirps = [expected.Tone(33 * n, 33 * n + 1, 80) for n in range(6)]
    spt = RATE / sound.TICKS_PER_SECOND
    problems = []
    for slip, what in ((0, "made exact"), (10, "with 10 samples slipped in")):
        x = synthesise(chirps, slip_at=3 if slip else None, slip=slip)
        starts = [at for at, hz in sound.onsets(x, RATE) if abs(hz - 80) < 15]
        if len(starts) != len(chirps):
            problems.append(f"onsets of 80 Hz tones {what}: found {len(starts)} of {len(chirps)}")
            continue
        offs = [(b - a) - round((b - a) / spt) * spt for a, b in zip(starts, starts[1:])]
        worst = max(abs(off) for off in offs)
        if (slip == 0 and worst > 5) or (slip and worst < 5):
            problems.append(f"onsets of 80 Hz tones {what} measured up to {worst:.1f} samples off")
    return problems


def check_held_key_verdicts():
    """The straight key's one tone: whole ticks, or short at its head by what is allowed, never
    longer; 1.6 ms is what a reopened stream once cost in CI."""
    ms = sound.TICKS_PER_SECOND / 1000

    class Tone:
        hz = 1000

    cases = ((19.0, 0, True), (18.995, 0, True), (19.0 - 1.6 * ms, 0, False),
             (19.0 - 1.6 * ms, 10, True), (19.0 - 12 * ms, 10, False), (19.0 + 1.6 * ms, 10, False),
             (18.5, 10, False), (20.0, 10, False), (17.0, 10, False))
    return [f"a tone of {length:.3f} ticks with {head} ms of head allowed: {not verdict}"
            for length, head, verdict in cases
            if is_one_held_tone([Tone()], [length], [18, 19], head) != verdict]
