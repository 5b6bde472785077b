"""Tones found in a recording of the sound server's output, with their edges in samples.

An edge is where the tone's envelope crosses half of its steady level, found with sub-sample
precision. The program shapes every tone with the same rise and fall, so these half-level points
lie the same distance after each ideal boundary: lengths and spacings measured between them are
exact, and the constant distance drops out with the recording's unknown start.
"""

import numpy as np

TICKS_PER_SECOND = 18.2
# Windows of the analytic signal: long enough that the cut-off ends never reach the kept middle.
BLOCK = 1 << 18
MARGIN = 1 << 14


def read_wav(path):
    """(rate, mono samples as floats in -1..1). A recorder stopped before it could write its final
    header leaves a data length of 0 or of "unknown"; then the data runs to the end of the file."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, rate, channels, bits = 12, None, None, None
    while pos + 8 <= len(blob):
        kind, size = blob[pos:pos + 4], int.from_bytes(blob[pos + 4:pos + 8], "little")
        body = pos + 8
        if kind == b"fmt ":
            channels = int.from_bytes(blob[body + 2:body + 4], "little")
            rate = int.from_bytes(blob[body + 4:body + 8], "little")
            bits = int.from_bytes(blob[body + 14:body + 16], "little")
        elif kind == b"data":
            if rate is None or bits != 16:
                raise ValueError(f"{path}: expected 16-bit samples")
            if size == 0 or body + size > len(blob):
                size = len(blob) - body
            frame = 2 * channels
            data = blob[body:body + size // frame * frame]
            x = np.frombuffer(data, dtype="<i2").reshape(-1, channels).mean(axis=1)
            return rate, x / 32768.0
        pos = body + size + (size & 1)
    raise ValueError(f"{path}: no sound data")


def analytic(x):
    """The analytic signal, computed in overlapping blocks so that long recordings fit."""
    out = np.empty(len(x), dtype=np.complex128)
    for start in range(0, len(x), BLOCK):
        lo, hi = max(0, start - MARGIN), min(len(x), start + BLOCK + MARGIN)
        n = hi - lo
        spectrum = np.fft.fft(x[lo:hi])
        h = np.zeros(n)
        h[0] = 1
        if n % 2 == 0:
            h[n // 2] = 1
            h[1:n // 2] = 2
        else:
            h[1:(n + 1) // 2] = 2
        block = np.fft.ifft(spectrum * h)
        keep_hi = min(len(x), start + BLOCK)
        out[start:keep_hi] = block[start - lo:keep_hi - lo]
    return out


class Tone:
    """A tone heard: start and end in samples (half-level points), frequency in Hz. An edge shared
    with a neighbour of another pitch (no silence between) is only as exact as a frequency change
    can be placed: exact_start / exact_end say which edges are true rises and falls."""

    def __init__(self, start, end, hz, exact_start=True, exact_end=True):
        self.start, self.end, self.hz = start, end, hz
        self.exact_start, self.exact_end = exact_start, exact_end

    def __repr__(self):
        return f"{self.hz:.1f} Hz over samples {self.start:.2f}..{self.end:.2f}"


def _crossing(env, level, i):
    """Sub-sample position between i-1 and i where env passes level."""
    a, b = env[i - 1], env[i]
    if b == a:
        return float(i)
    return (i - 1) + (level - a) / (b - a)


def _phase_line(phase, first):
    """Slope (radians per sample) and intercept of the unwrapped phase, samples counted from 0."""
    n = np.arange(first, first + len(phase))
    slope, intercept = np.polyfit(n, phase, 1)
    return slope, intercept


def _split_by_pitch(z, lo, hi, rate):
    """Parts of one sounding stretch [lo, hi) that differ in pitch, as (start, end, hz). Where the
    pitch changes with the phase running on, the phase is two straight lines; the change lies
    where they meet."""
    window = max(16, int(rate * 0.002))
    inner_lo = lo + int(rate * 0.006)
    inner_hi = hi - int(rate * 0.006)
    if inner_hi - inner_lo < 2 * window:
        slope, _ = _phase_line(np.unwrap(np.angle(z[lo:hi])), lo)
        return [(lo, hi, slope * rate / (2 * np.pi))]
    phase = np.unwrap(np.angle(z[inner_lo:inner_hi]))
    rates = []
    for w0 in range(0, len(phase) - window, window):
        rates.append((phase[w0 + window] - phase[w0]) / window * rate / (2 * np.pi))
    runs, begin = [], 0
    for k in range(1, len(rates) + 1):
        if k == len(rates) or abs(rates[k] - rates[begin]) > 0.03 * max(abs(rates[begin]), 1.0):
            runs.append((begin, k))
            begin = k
    # A window astride a change of pitch reads in between; it belongs to neither part.
    runs = [r for r in runs if r[1] - r[0] >= 2] or [(0, len(rates))]
    lines = [_phase_line(phase[a * window:b * window], inner_lo + a * window) for a, b in runs]
    cuts = []
    for k in range(len(runs) - 1):
        (s1, c1), (s2, c2) = lines[k], lines[k + 1]
        gap_lo = inner_lo + runs[k][1] * window
        gap_hi = inner_lo + runs[k + 1][0] * window
        meet = (c2 - c1) / (s1 - s2) if s1 != s2 else (gap_lo + gap_hi) / 2
        if not gap_lo - window <= meet <= gap_hi + window:
            meet = (gap_lo + gap_hi) / 2
        cuts.append(meet)
    bounds = [float(lo)] + cuts + [float(hi)]
    return [(bounds[k], bounds[k + 1], lines[k][0] * rate / (2 * np.pi)) for k in range(len(runs))]


def find_tones(x, rate, floor=0.1, shortest=0.001):
    """Every tone in the recording, in order."""
    z = analytic(x)
    env = np.abs(z)
    peak = env.max() if len(env) else 0.0
    if peak <= 0:
        return []
    on = env > floor * peak
    edges = np.flatnonzero(np.diff(on.astype(np.int8)))
    starts = list(edges[~on[edges]] + 1)
    ends = list(edges[on[edges]] + 1)
    if on[0]:
        starts.insert(0, 0)
    if on[-1]:
        ends.append(len(on))
    tones = []
    for lo, hi in zip(starts, ends):
        if hi - lo < shortest * rate:
            continue
        quarter = (hi - lo) // 4
        level = 0.5 * float(np.median(env[lo + quarter:hi - quarter])) if quarter else 0.5 * env[lo:hi].max()
        i = lo
        while i < hi and env[i] < level:
            i += 1
        start = _crossing(env, level, max(i, 1))
        j = hi - 1
        while j > lo and env[j] < level:
            j -= 1
        end = _crossing(env, level, j + 1) if j + 1 < len(env) else float(j + 1)
        parts = _split_by_pitch(z, lo, hi, rate)
        for n, (p_lo, p_hi, hz) in enumerate(parts):
            tones.append(Tone(start if n == 0 else p_lo, end if n == len(parts) - 1 else p_hi,
                              hz, exact_start=n == 0, exact_end=n == len(parts) - 1))
    return tones


def onsets(x, rate, quiet=0.02, sounding=0.04):
    """Where each sound after at least `quiet` seconds of digital silence begins, in samples (its
    first sample off zero), with its pitch in Hz from the zero crossings of its first `sounding`
    seconds. A low tone of a few cycles with its harmonics has no clean envelope to find a
    half-level point on; out of the exact zeros a sound server's null sink gives between tones,
    its first sample is found to a sample or two whatever its phase."""
    nonzero = np.flatnonzero(x != 0)
    if not len(nonzero):
        return []
    firsts = [nonzero[0]] + [b for a, b in zip(nonzero, nonzero[1:]) if b - a > quiet * rate]
    found = []
    for first in firsts:
        head = x[first:first + int(sounding * rate)]
        signs = np.sign(head[head != 0])
        crossings = np.count_nonzero(np.diff(signs))
        found.append((float(first), crossings / 2 / (len(head) / rate)))
    return found


class GridReport:
    """How a run of heard tones lies on the ideal tick grid of the expected ones."""

    def __init__(self, problems, max_error, max_length_error, drift, count, span_seconds):
        self.problems = problems
        self.max_error = max_error
        self.max_length_error = max_length_error
        self.drift = drift
        self.count = count
        self.span_seconds = span_seconds


def compare_to_grid(heard, expected, rate, hz_tolerance=0.002, loose_edge_ms=1.0):
    """Pairs heard tones with expected ones (ticks, from expected.Tone) and measures every exact
    edge against start + n ticks in samples. The grid's origin is fitted (the recording's start is
    unknown); everything else is compared as it is."""
    problems = []
    spt = rate / TICKS_PER_SECOND
    if len(heard) != len(expected):
        problems.append(f"expected {len(expected)} tones, heard {len(heard)}")
        for n in range(min(len(heard), len(expected))):
            if abs(heard[n].hz - expected[n].hz) > max(1.0, hz_tolerance * expected[n].hz):
                problems.append(f"first difference at tone {n + 1}: expected {expected[n]}, heard {heard[n]}")
                break
        return GridReport(problems, None, None, None, len(heard), 0)
    offsets = [h.start - e.start * spt for h, e in zip(heard, expected) if h.exact_start]
    origin = float(np.median(offsets))
    # A change of pitch without silence falls on the boundary itself, not on a half-level point
    # that lies half a rise later: those edges get a grid origin of their own.
    loose = [got - want * spt for h, e in zip(heard, expected)
             for got, want, exact in ((h.start, e.start, h.exact_start), (h.end, e.end, h.exact_end))
             if not exact]
    loose_origin = float(np.median(loose)) if loose else origin
    if loose and not -1.0 <= (origin - loose_origin) / rate * 1000 <= 6.0:
        problems.append(f"the changes of pitch lie {(origin - loose_origin) / rate * 1000:.1f} ms "
                        "before the half-level points of the rises; expected 0 to 5 ms (half a rise)")
    errors, times, length_errors = [], [], []
    for n, (h, e) in enumerate(zip(heard, expected), start=1):
        if abs(h.hz - e.hz) > max(1.0, hz_tolerance * e.hz):
            problems.append(f"tone {n}: expected {e.hz:g} Hz, heard {h.hz:.1f} Hz")
        for got, want, exact, what in ((h.start, e.start, h.exact_start, "start"),
                                       (h.end, e.end, h.exact_end, "end")):
            if exact:
                errors.append(got - (want * spt + origin))
                times.append(want * spt)
                continue
            error = got - (want * spt + loose_origin)
            if abs(error) > loose_edge_ms * rate / 1000:
                problems.append(f"tone {n} ({e.hz:g} Hz): the change of pitch at its {what} is "
                                f"{error / rate * 1000:.1f} ms off tick {want:g}")
        if h.exact_start and h.exact_end:
            length_errors.append((h.end - h.start) - (e.end - e.start) * spt)
    errors = np.array(errors)
    drift = 0.0
    if len(times) > 2 and max(times) > min(times):
        slope = np.polyfit(np.array(times), errors, 1)[0]
        drift = float(slope * (max(times) - min(times)))
    max_length = float(np.max(np.abs(length_errors))) if length_errors else 0.0
    span = (expected[-1].end - expected[0].start) / TICKS_PER_SECOND
    return GridReport(problems, float(np.max(np.abs(errors))), max_length, drift, len(heard), span)
