"""Checks of what the sound server played, and the figures of the bench."""

import os
import re

from . import expected, morse, sound
from .checks import SECONDS_PER_TICK, Starved, fail, say


def heard_tones(path):
    rate, x = sound.read_wav(path)
    return rate, sound.find_tones(x, rate)


def underruns_during(wav):
    """Underruns of the program's playback stream that the server logged while wav was recorded,
    and that stream's latency, or (0, None) when there is no log."""
    path = os.environ.get("E2E_SERVER_LOG")
    if not path or not os.path.exists(wav + ".log-from") or not os.path.exists(wav + ".log-to"):
        return 0, None
    start, end = (int(open(wav + suffix).read()) for suffix in (".log-from", ".log-to"))
    with open(path, "rb") as f:
        log = f.read(end)
    window = log[start:].decode(errors="replace")
    underruns = len(re.findall(r"[Uu]nderrun (?:of|on) 'ALSA Playback'", window))
    latency, playback = None, False
    for line in log.decode(errors="replace").splitlines():
        if re.search(r'Created input \d+ "ALSA Playback"', line):
            playback = True
        elif playback and (m := re.search(r"Final latency ([0-9.]+) ms", line)):
            latency, playback = m.group(1), False
    return underruns, latency


def report_grid(what, report, rate, max_error, wav):
    problem = None
    if report.problems:
        problem = f"{what}:\n  " + "\n  ".join(report.problems)
    else:
        say(f"{what}: {report.count} tones over {report.span_seconds:.1f} s; largest edge error "
            f"{report.max_error:.2f} samples, largest length error {report.max_length_error:.2f} "
            f"samples, drift {report.drift:+.2f} samples at {rate} Hz")
        if report.max_error > max_error or report.max_length_error > max_error:
            problem = (f"{what}: expected every edge within {max_error} samples of the tick grid; the "
                       f"largest error is {max(report.max_error, report.max_length_error):.2f} samples")
    if problem is None:
        return
    fail_or_starved(problem, wav)


def fail_or_starved(problem, wav):
    """Fails with the problem; as Starved when the server logged underruns of the program's stream
    while wav was recorded, so the caller can try once more."""
    underruns, latency = underruns_during(wav)
    if underruns:
        raise Starved(problem + f"\n  meanwhile the sound server logged {underruns} underruns of the "
                      f"program's stream (latency {latency} ms): the stream ran dry")
    fail(problem)


def cmd_sound_title(args, _tmux):
    rate, heard = heard_tones(args.wav)
    report = sound.compare_to_grid(heard, expected.title_tones(), rate)
    report_grid("the title's tones", report, rate, args.max_error, args.wav)


def parse_symbols(symbol_range):
    first, _, last = symbol_range.partition("-")
    return list(range(int(first), int(last or first) + 1))


def symbols_of_text(text):
    """The symbols a text sends, by display name; characters without one are skipped."""
    names = {name: (name, code) for name, code in expected.SYMBOLS}
    return [names[c] for c in text.upper() if c in names]


def cmd_sound_keyer(args, _tmux):
    rate, x = sound.read_wav(args.wav)
    heard = sound.find_tones(x, rate)
    if args.text is not None:
        symbols = symbols_of_text(args.text)
    else:
        symbols = [expected.SYMBOLS[i - 1] for i in parse_symbols(args.symbols)]
    want = expected.keyer_tones([code for _, code in symbols], pitch=args.pitch)
    sweep = []
    if args.then_sweep and want:
        # The last symbol's gap (space, pause and a tick), then the sweep's own pause of 5 + 1.
        sweep = expected.finish_sweep_tones(want[-1].end + 1 + 3 + 1 + 5 + 1)
        heard = heard[:len(want)]
    report = sound.compare_to_grid(heard, want, rate)
    report_grid("the keyer's elements", report, rate, args.max_error, args.wav)
    if sweep:
        check_sweep_start(x, want, sweep[0], rate)
    if args.decode:
        names = [name for name, _ in symbols]
        text = morse.decode(args.wav, dit_ms=1000 * SECONDS_PER_TICK, gap_ms=2000 * SECONDS_PER_TICK)
        want_text = morse.as_decoder_writes(names)
        if text.replace(" ", "") != want_text.replace(" ", ""):
            fail(f"an outside decoder heard |{text}|, expected |{want_text}|")
        say(f"an outside decoder heard: {text}")


# The sweep's first tone is 40 Hz: two cycles with harmonics, on which the edge finder's half-level
# point moves with the phase the voice has come to (seen 65 samples apart in two sendings of the
# same text). Its first sample off the null sink's exact silence does not, so the sweep and the
# elements before it are all placed by their onsets. A key poll that stretched a gap would show
# as milliseconds.
SWEEP_START_TOLERANCE_MS = 1.0


def check_sweep_start(x, want, first, rate):
    found = [at for at, _ in sound.onsets(x, rate)]
    if len(found) <= len(want):
        fail(f"expected the {len(want)} elements and then the finishing sweep, each after silence; "
             f"{len(found)} sounds were heard")
    spt = rate / expected.TICKS_PER_SECOND
    origin = sum(at - w.start * spt for at, w in zip(found, want)) / len(want)
    error_ms = (found[len(want)] - (first.start * spt + origin)) / rate * 1000
    if abs(error_ms) > SWEEP_START_TOLERANCE_MS:
        fail(f"expected the sweep to start {first.start - want[-1].end:g} ticks after the last tone; "
             f"it started {error_ms:+.2f} ms off that")
    say(f"the sweep starts {first.start - want[-1].end:g} ticks after the last tone, "
        f"{error_ms * rate / 1000:+.1f} samples off the grid")


def cmd_sound_gaps(args, _tmux):
    """The silences between the keyer's elements and symbols, each measured on its own: a gap that
    a request of no length ends falls where the program's own timeline put it, within a thirty-
    second of a tick (the program's time between its requests counts), so the run as a whole need
    not lie on one grid."""
    rate, heard = heard_tones(args.wav)
    symbols = [expected.SYMBOLS[i - 1] for i in parse_symbols(args.symbols)]
    want = expected.keyer_tones([code for _, code in symbols], pitch=args.pitch, pause=args.pause)
    if len(heard) != len(want):
        fail(f"expected {len(want)} tones, heard {len(heard)}")
    spt = rate / sound.TICKS_PER_SECOND
    gaps = [((h2.start - h1.end) / spt, w2.start - w1.end)
            for h1, h2, w1, w2 in zip(heard, heard[1:], want, want[1:])]
    lengths = [abs((h.end - h.start) - (w.end - w.start) * spt) for h, w in zip(heard, want)]
    worst_gap = max(abs(got - expect) for got, expect in gaps)
    say(f"{len(gaps)} gaps of {min(g for g, _ in gaps):.4f} to {max(g for g, _ in gaps):.4f} ticks "
        f"(expected {sorted(set(e for _, e in gaps))}), the farthest {worst_gap:.4f} ticks off; "
        f"tone lengths within {max(lengths):.2f} samples")
    if worst_gap > args.tolerance:
        fail(f"expected every gap within {args.tolerance:g} ticks of its length")
    if max(lengths) > args.max_error:
        fail(f"expected every tone's length within {args.max_error} samples")


def cmd_sound_tones(args, _tmux):
    """Tones given as HZxTICKS, with -xTICKS for silences between them."""
    rate, heard = heard_tones(args.wav)
    want, t = [], 0.0
    for item in args.tones.split():
        hz, _, ticks = item.partition("x")
        if hz != "-":
            want.append(expected.Tone(t, t + float(ticks), float(hz)))
        t += float(ticks)
    report = sound.compare_to_grid(heard, want, rate)
    report_grid(f"the tones {args.tones}", report, rate, args.max_error, args.wav)


# A tone queued behind silences is heard on its place, when its stream stopped in the silences too:
# never before it (but for the frame's rounding and the instrument's half sample), at most a
# millisecond after. While the stream is stopped the steady clock keeps the time, and the recording
# counts the null sink's samples, which run fast against it: the second tone came later in the
# recording the longer the stream was stopped before it, by 4.1 samples a second at 48 kHz (85 ppm;
# 1.3, 4.6 and 10 s stopped: +8, +22 and +43 samples without the join's allowance), so a pair is
# allowed 100 ppm of its length.
PLACE_EARLIEST_SAMPLES = -2.0
PLACE_LATEST_MS = 1.0
SINK_FAST_BY = 100e-6
# Each pair's first tone starts the stream, and its request returns once the stream's own account
# of when it is heard has settled: one device period on (11 ms on this server), so up to that after
# the tone is heard. The second returns when its tone is heard. A loaded machine wakes the
# program's thread a few milliseconds late.
FIRST_RETURN_LATEST_MS = 12.0
WAKE_SLACK_MS = 4.0


def cmd_sound_placement(args, _tmux):
    """Pairs of tones with one-tick silences between them, as the placement program played them: the
    second of each pair on its place after the first, and the program's time between their
    requests' returns as long as the recording has it between the tones, give or take the first's
    late return."""
    rate, heard = heard_tones(args.wav)
    lines = [line.split() for line in open(args.played)]
    if ["sound", "lost"] in lines:
        fail("the placement program lost its sound")
    firsts = [(int(n), float(t)) for kind, n, t in (x for x in lines if len(x) == 3) if kind == "first"]
    seconds = [float(t) for kind, _, t in (x for x in lines if len(x) == 3) if kind == "second"]
    if len(heard) != 2 * len(firsts) or len(seconds) != len(firsts):
        fail(f"expected {2 * len(firsts)} tones, heard {len(heard)}")
    spt = rate / sound.TICKS_PER_SECOND
    problems = []
    for (count, first_return), second_return, a, b in zip(firsts, seconds, heard[::2], heard[1::2]):
        off = (b.start - a.start) - (1 + count) * spt
        lag_ms = ((second_return - first_return) - (b.start - a.start) / rate) * 1000
        say(f"after {count} silences: the second tone {off:+.1f} samples off its place; the program "
            f"counted {lag_ms:+.2f} ms against the recording between the two returns")
        latest = PLACE_LATEST_MS * rate / 1000 + SINK_FAST_BY * (b.start - a.start)
        if b.hz > a.hz or not PLACE_EARLIEST_SAMPLES <= off <= latest:
            problems.append(f"after {count} silences: expected the second, lower tone within "
                            f"{PLACE_EARLIEST_SAMPLES:g} and +{latest:.1f} samples of its "
                            f"place; it is {off:+.1f} off at {b.hz:.0f} Hz")
        if not -(FIRST_RETURN_LATEST_MS + WAKE_SLACK_MS) <= lag_ms <= WAKE_SLACK_MS:
            problems.append(f"after {count} silences: expected the returns "
                            f"{-FIRST_RETURN_LATEST_MS - WAKE_SLACK_MS:g} to +{WAKE_SLACK_MS:g} ms off the "
                            f"tones' distance (the first never before it is heard); {lag_ms:+.2f} ms")
    if not problems:
        return
    fail_or_starved("\n  ".join(problems), args.wav)


# Whatever the receiver plays between two tuning chirps (quiet, a station, a silent one) is whole
# ticks, so every chirp lies on the tick grid of the one before, though each began a stream that
# had stopped in the quiet before it. The chirp begins at 80 Hz; its first sample off zero is
# found 2 to 4 samples late whatever the phase it begins at (a raised-cosine rise on an 80 Hz wave
# with the program's odd harmonics, tried at 400 phases), so the distance of two may be 2 samples
# short or long; and the device's clock, which keeps the time while the stream runs, drifts from
# the steady clock that keeps it while the stream is stopped by a few samples over such a turn
# (the sign is the devices'): 4 samples more.
# Each chirp is placed by the new stream's account of when its frames are heard, taken a device
# period after it starts, against the old stream's account when it stopped. Through PortAudio and
# the sound server's ALSA plugin those accounts are off by a little, a fresh error each run: their
# later buffers drift from them by -0.33 to +0.38 ms over a second. Measured over 110 turns of this
# check, each chirp against the one before: -10.2 to +27.7 samples at 48 kHz. So a stream that
# joins a timeline with something under way plays it 0.3 ms behind the clock, and the chirps come
# +14.4 samples later than that: 106 turns, -0.4 to +39.8. The check allows nothing early but the
# slack above, and a millisecond late. It catches a stream start that is not joined to the
# timeline (3 to 20 ms off); a join without the allowance only now and then (2 of the 110 turns
# were early by more than the slack), which the feed's own tests hold instead.
CHIRP_HZ_TOLERANCE = 15.0
CHIRP_SLACK_SAMPLES = 6.0
CHIRP_EARLIEST_MS = 0.0


def cmd_sound_turns(args, _tmux):
    """Tones of one pitch heard after quiet, each the first after a turn in which the stream
    stopped: each on its place after the one before, never early, at most a millisecond late."""
    rate, x = sound.read_wav(args.wav)
    found = sound.onsets(x, rate)
    starts = [at for at, hz in found if abs(hz - args.hz) <= CHIRP_HZ_TOLERANCE]
    if len(starts) < args.least + 1:
        fail(f"expected at least {args.least + 1} tones of {args.hz:g} Hz after quiet, heard "
             f"{len(starts)} among " + ", ".join(f"{hz:.0f} Hz at {at:.0f}" for at, hz in found))
    spt = rate / sound.TICKS_PER_SECOND
    earliest = CHIRP_EARLIEST_MS * rate / 1000 - CHIRP_SLACK_SAMPLES
    latest = PLACE_LATEST_MS * rate / 1000 + CHIRP_SLACK_SAMPLES
    problems, offs = [], []
    for n, (a, b) in enumerate(zip(starts, starts[1:]), start=2):
        ticks = round((b - a) / spt)
        off = (b - a) - ticks * spt
        offs.append(off)
        if not earliest <= off <= latest:
            problems.append(f"tone {n} of {args.hz:g} Hz, {ticks} ticks after the one before, is "
                            f"{off:+.1f} samples off its place")
    say(f"{len(offs)} {args.hz:g} Hz tones after quiet, each against the one before: "
        + ", ".join(f"{off:+.1f}" for off in offs) + " samples off the tick grid")
    if not problems:
        return
    fail_or_starved("\n  ".join(problems) + f"\n  expected each within {earliest:g} and "
                    f"+{latest:g} samples", args.wav)


def cmd_sound_echo(args, _tmux):
    """What a decoder hears must be what the screen echoed, and at most a few symbols more: those
    sent between reading the screen and the F1 that ended the test."""
    echo = open(args.echo).read().replace(" ", "")
    if not echo:
        fail("expected an echo of the sent symbols on the screen; it was empty")
    heard = morse.decode(args.wav, dit_ms=1000 * SECONDS_PER_TICK, gap_ms=2000 * SECONDS_PER_TICK)
    heard = heard.replace(" ", "")
    say(f"an outside decoder heard: {heard}")
    if not heard.startswith(echo) or len(heard) - len(echo) > args.more:
        fail(f"expected the decoder to hear |{echo}| and at most {args.more} symbols more; it heard "
             f"|{heard}|")


def cmd_selftest(_args, _tmux):
    from . import selftest
    problems = selftest.run()
    if problems:
        fail("the analysis of recordings is off:\n  " + "\n  ".join(problems))
    say("synthetic runs measure within a sample of their grid, and a slip of 10 samples is caught")


# Figures for the bench.


def cmd_bench_latency(args, tmux):
    from . import bench
    program, floor, sending = bench.measure_latency(tmux, args.key, args.presses, args.device,
                                                    args.rate, (args.gap_min, args.gap_max))
    p = bench.summary(program)
    say(f"key to sound, {args.presses} presses: median {p['median']:.1f} ms, 10-90 % "
        f"{p['p10']:.1f}..{p['p90']:.1f} ms, range {p['min']:.1f}..{p['max']:.1f} ms (the key is in "
        f"the terminal {sending:.1f} ms after it is sent, at the median)")
    if args.record:
        bench.record(args.record, args.name, p)
    f = bench.summary(floor)
    say(f"the server's floor (a client with a {bench.FLOOR_BUFFER_FRAMES}-frame buffer): median "
        f"{f['median']:.1f} ms, 10-90 % {f['p10']:.1f}..{f['p90']:.1f} ms; the program adds "
        f"{p['median'] - f['median']:.1f} ms at the median")
    if args.record:
        bench.record(args.record, args.floor_name, f)


def cmd_bench_idle(args, _tmux):
    from . import bench
    u = bench.idle_usage(args.pid, args.seconds)
    say(f"idle {args.what} for {args.seconds:g} s: {u['cpu']:.3f} % of one core; resident memory "
        f"{u['rss'] / 1024:.1f} MB (peak {u['peak'] / 1024:.1f} MB), proportional "
        f"{u['pss'] / 1024:.1f} MB")
    if args.record:
        bench.record(args.record, args.name, u)
    if args.max_cpu is not None and u["cpu"] > args.max_cpu:
        fail(f"expected at most {args.max_cpu} % of one core {args.what}")


def cmd_bench_table(args, _tmux):
    from . import bench
    for line in bench.table(args.record):
        say(line)


def cmd_sound_grid(args, _tmux):
    from . import bench
    rate, heard = heard_tones(args.wav)
    g = bench.grid_only(heard, rate, hz=args.hz)
    say(f"{g['edges']} edges over {g['seconds']:.1f} s: largest distance from the tick grid "
        f"{g['max_error']:.2f} samples (at {g['worst_at']:.1f} s), drift {g['drift']:+.2f} samples "
        f"at {rate} Hz")
    underruns, latency = underruns_during(args.wav)
    if underruns:
        say(f"the sound server logged {underruns} underruns of the program's stream meanwhile "
            f"(latency {latency} ms)")
    if g["max_error"] > args.max_error:
        fail(f"expected every edge within {args.max_error} samples of the tick grid")
