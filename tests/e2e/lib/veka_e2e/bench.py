"""Figures of the real program and of a peer: key-to-sound latency against the sound server's own
floor, idle cost and memory, and how the edges of a long run lie on the tick grid."""

import json
import os
import statistics
import subprocess
import threading
import time

import numpy as np

from . import sound
from .pulse_simple import PA_STREAM_PLAYBACK, PA_STREAM_RECORD, Stream

# The recorder takes the monitor in slices this small, so each slice's arrival time pins down when
# its samples were played to within a millisecond or so.
FRAGMENT_FRAMES = 48
# The reference player keeps this little queued: about the least the server lets a client run on.
FLOOR_BUFFER_FRAMES = 240


class TimedRecorder:
    """Records a monitor and notes, for every slice, the moment it arrived. The slices arrive late
    by a varying amount, never early, so the earliest arrival less the slice's position is when the
    recording's first sample was played (give or take the monitor's own smallest delay)."""

    def __init__(self, device, rate):
        self.rate = rate
        self.stream = Stream(PA_STREAM_RECORD, device, rate, fragment_frames=FRAGMENT_FRAMES)
        self.chunks, self.stamps = [], []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        frames = 0
        while self.running:
            data = self.stream.read(FRAGMENT_FRAMES)
            now = time.monotonic()
            frames += len(data) // 2
            self.chunks.append(data)
            self.stamps.append((now, frames))

    def stop(self):
        """The recording and, for each of its samples, when it was played (seconds on the
        monotonic clock). Each sample's time comes from the earliest arrivals within a second or
        two of it, as the server's block size, and so the monitor's delay, may change in a run."""
        self.running = False
        self.thread.join()
        self.stream.close()
        x = np.frombuffer(b"".join(self.chunks), dtype="<i2") / 32768.0
        arrivals = np.array([t for t, _ in self.stamps])
        frames = np.array([n for _, n in self.stamps])
        lost = (arrivals[-1] - arrivals[0]) * self.rate - (frames[-1] - frames[0])
        if lost > 0.01 * self.rate * (arrivals[-1] - arrivals[0]) + self.rate * 0.05:
            raise RuntimeError(f"the recorder lost {lost / self.rate:.2f} s of sound")
        offsets = arrivals - frames / self.rate
        window = int(2 * self.rate / FRAGMENT_FRAMES)

        def played_at(sample):
            k = int(np.searchsorted(frames, sample))
            return float(offsets[max(0, k - window):k + window].min()) + sample / self.rate

        return x, played_at


class FloorPlayer:
    """A client of the server with the smallest buffer it grants: it plays silence until asked for a
    tone, and notes when the tone's first sample was handed over."""

    HZ = 3000

    def __init__(self, rate, hz=HZ, ms=40):
        self.rate = rate
        self.stream = Stream(PA_STREAM_PLAYBACK, None, rate, buffer_frames=FLOOR_BUFFER_FRAMES,
                             name="veka-e2e-floor")
        n = np.arange(int(rate * ms / 1000))
        ramp = np.minimum(1, np.minimum(n, n[::-1]) / (0.005 * rate))
        self.tone = (0.3 * 32767 * ramp * np.sin(2 * np.pi * hz * n / rate)).astype("<i2").tobytes()
        self.silence = bytes(2 * FRAGMENT_FRAMES)
        self.pending = threading.Event()
        self.sent = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        while self.running:
            if self.pending.is_set():
                self.pending.clear()
                self.sent.append(time.monotonic())
                self.stream.write(self.tone)
            else:
                self.stream.write(self.silence)

    def play(self):
        self.pending.set()

    def stop(self):
        self.running = False
        self.thread.join()
        self.stream.close()


class KeySender:
    """Types keys into the pane through one tmux control client that stays attached: a key then
    reaches the program a fraction of a millisecond after it is sent, where a tmux command of its
    own would first have to start (a few milliseconds, more on a busy machine)."""

    def __init__(self, tmux):
        self.target = tmux.target
        self.client = subprocess.Popen(
            ["tmux", "-u", "-L", tmux.socket, "-C", "attach-session", "-t", tmux.target,
             "-f", "ignore-size,no-output"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, encoding="utf-8", bufsize=1)
        self._answer()  # to the attach itself

    def _answer(self):
        for line in self.client.stdout:
            if line.startswith("%error"):
                raise RuntimeError(f"tmux refused a command: {line.strip()}")
            if line.startswith("%end"):
                return
        raise RuntimeError("the tmux control client ended")

    def send(self, key):
        self.client.stdin.write(f"send-keys -t {self.target} {key}\n")
        self.client.stdin.flush()
        self._answer()

    def close(self):
        self.client.stdin.close()
        self.client.wait(timeout=5)


def onsets(x, rate):
    """When each tone in x starts: the rise's first tenth, a millisecond after its first sample."""
    result = []
    env = np.abs(sound.analytic(x))
    for tone in sound.find_tones(x, rate):
        if not tone.exact_start:
            continue
        i = int(tone.start)
        level = env[i] * 2
        while i > 0 and env[i - 1] > 0.1 * level:
            i -= 1
        result.append((i, tone.hz))
    return result


# The recorder places a sample to within about a millisecond, so a tone may seem to begin a little
# before its key: it still belongs to that key (keys come a few hundred milliseconds apart).
EARLIEST_MS = 2.0


def match(times, starts):
    """For each moment, the first tone start after it (seconds); None where none came."""
    delays = []
    for t in times:
        later = [s - t for s in starts if s >= t - EARLIEST_MS / 1000]
        delays.append(min(later) if later else None)
    return delays


def summary(values):
    values = sorted(values)
    return {"median": statistics.median(values), "min": values[0], "max": values[-1],
            "p10": values[len(values) // 10], "p90": values[(len(values) * 9) // 10]}


def measure_latency(tmux, key, presses, device, rate, gaps=(0.35, 0.55)):
    """Sends key presses to the pane, `gaps` seconds apart (at random within the range), and times
    each to the first sample of the tone that follows; then the same for the reference player.
    Milliseconds. The reference plays silence from the start, so the server works the same way for
    both."""
    rng = np.random.default_rng(1)
    keys = KeySender(tmux)
    recorder = TimedRecorder(device, rate)
    player = FloorPlayer(rate)
    time.sleep(1.0)
    sent, sending = [], []
    for _ in range(presses):
        # Presses at random moments, so they fall anywhere in the audio callback's period.
        time.sleep(gaps[0] + (gaps[1] - gaps[0]) * rng.random())
        sent.append(time.monotonic())
        keys.send(key)
        sending.append(1000 * (time.monotonic() - sent[-1]))
    keys.close()
    time.sleep(0.5)
    for _ in range(presses):
        time.sleep(0.15 + 0.1 * rng.random())
        player.play()
    time.sleep(0.5)
    player.stop()
    x, played_at = recorder.stop()
    heard = onsets(x, rate)
    program = match(sent, [played_at(i) for i, hz in heard if hz < FloorPlayer.HZ - 500])
    reference = match(player.sent, [played_at(i) for i, hz in heard if hz >= FloorPlayer.HZ - 500])
    missing = sum(d is None for d in program) + sum(d is None for d in reference)
    if missing:
        raise RuntimeError(f"{missing} of {len(program) + len(reference)} presses and reference tones "
                           "brought no tone")
    return [1000 * d for d in program], [1000 * d for d in reference], statistics.median(sending)


def _runtime_ns(pid):
    """Processor time of every thread of the process, in nanoseconds, by thread id."""
    times = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            times[task] = int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended meanwhile
    return times


def _ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime and stime, ended threads included


def idle_usage(pid, seconds):
    """Share of one core the process used over the given wall time, and its memory in kB: resident,
    peak resident, and proportional (shared pages split among their users). The time comes from
    the scheduler's own count in nanoseconds; when a thread came or went meanwhile, from the
    coarser clock-tick count, which keeps the time of ended threads."""
    before, ticks_before, t0 = _runtime_ns(pid), _ticks(pid), time.monotonic()
    time.sleep(seconds)
    after, ticks_after, t1 = _runtime_ns(pid), _ticks(pid), time.monotonic()
    if before.keys() == after.keys():
        cpu = 100.0 * (sum(after.values()) - sum(before.values())) / 1e9 / (t1 - t0)
    else:
        cpu = 100.0 * (ticks_after - ticks_before) / os.sysconf("SC_CLK_TCK") / (t1 - t0)
    status = dict(line.split(":", 1) for line in open(f"/proc/{pid}/status") if ":" in line)
    rollup = dict(line.split(":", 1) for line in open(f"/proc/{pid}/smaps_rollup").readlines()[1:])
    return {"cpu": cpu, "rss": int(status["VmRSS"].split()[0]), "peak": int(status["VmHWM"].split()[0]),
            "pss": int(rollup["Pss"].split()[0])}


def grid_only(heard, rate, hz=None, hz_tolerance=5.0):
    """How the edges of a run whose every length is a whole number of ticks lie on the tick grid:
    each edge's distance from the nearest whole tick after the first edge, in samples. Tones of
    another pitch than hz are left out."""
    spt = rate / sound.TICKS_PER_SECOND
    edges = []
    for t in heard:
        if hz is not None and abs(t.hz - hz) > hz_tolerance:
            continue
        if t.exact_start:
            edges.append(t.start)
        if t.exact_end:
            edges.append(t.end)
    edges = np.array(edges)
    phase = np.exp(2j * np.pi * (edges - edges[0]) / spt)
    origin = edges[0] + np.angle(phase.mean()) / (2 * np.pi) * spt
    ticks = np.round((edges - origin) / spt)
    errors = edges - origin - ticks * spt
    slope = np.polyfit(edges, errors, 1)[0] if len(edges) > 2 else 0.0
    span = edges[-1] - edges[0]
    return {"edges": len(edges), "max_error": float(np.max(np.abs(errors))),
            "drift": float(slope * span), "seconds": span / rate,
            "worst_at": float((edges[int(np.argmax(np.abs(errors)))] - edges[0]) / rate)}


def record(path, name, figures):
    """Keeps a run's figures under a name in a JSON file, for the table at the end."""
    data = json.load(open(path)) if os.path.exists(path) else {}
    data[name] = figures
    with open(path, "w") as f:
        json.dump(data, f)


def table(path):
    """The figures of the program and of the peer side by side, as lines of text."""
    data = json.load(open(path))

    def pair(what, key, form):
        values = [data.get(f"{side}-{what}", {}).get(key) for side in ("veka", "peer")]
        return " / ".join("-" if v is None else form(v) for v in values)

    def spread(what):
        values = [data.get(f"{side}-{what}") for side in ("veka", "peer")]
        return " / ".join("-" if v is None else f"{v['p10']:.1f}..{v['p90']:.1f}" for v in values)

    rows = [
        ("idle in a waiting menu, % of one core", pair("idle", "cpu", lambda v: f"{v:.3f}")),
        ("resident memory, MB", pair("idle", "rss", lambda v: f"{v / 1024:.1f}")),
        ("proportional memory, MB", pair("idle", "pss", lambda v: f"{v / 1024:.1f}")),
        ("key to first sample, median ms", pair("latency", "median", lambda v: f"{v:.1f}")),
        ("  from 10 % to 90 % of the keys, ms", spread("latency")),
        ("the sound server's floor, median ms", f"{data['floor']['median']:.1f}" if "floor" in data else "-"),
    ]
    width = max(len(label) for label, _ in rows)
    return [f"{'':{width}}  VEKA / peer"] + [f"{label:{width}}  {value}" for label, value in rows]

