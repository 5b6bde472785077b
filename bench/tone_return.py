"""When the program's Tone returns against when the server played the tone: records the monitor
with arrival times (the bench's recorder) while bench's sound probe plays, and prints each tone's
return less its first sample's playing time, in milliseconds.
    python3 bench/tone_return.py PATH_TO_PROBE [ROUNDS]
    python3 bench/tone_return.py PATH_TO_PROBE quiet SECONDS...
The second form also prints, for a tone after each stretch of quiet, how long from its request to
its first sample played (a sink that was suspended meanwhile shows there)."""

import subprocess
import sys
import os

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e", "lib"))
from veka_e2e import bench, sound  # noqa: E402

RATE = 48000


def main():
    probe, args = sys.argv[1], sys.argv[2:] or ["20"]
    recorder = bench.TimedRecorder(os.environ.get("E2E_SINK", "vsink") + ".monitor", RATE)
    out = subprocess.run([probe, *args], capture_output=True, text=True, check=True).stdout
    x, played_at = recorder.stop()
    returns = [float(line.split()[1]) for line in out.splitlines() if line.startswith("heard")]
    starts = [played_at(i) for i, _ in bench.onsets(x, RATE)]
    diffs = []
    for r in returns:
        near = min(starts, key=lambda s: abs(s - r))
        diffs.append((r - near) * 1000)
    print("return less heard, ms:", " ".join(f"{d:+.2f}" for d in diffs))
    print(f"median {sorted(diffs)[len(diffs) // 2]:+.2f}, range {min(diffs):+.2f} .. {max(diffs):+.2f}")
    for line in out.splitlines():
        if line.startswith("sound"):
            print(line)
    asked = [float(line.split()[1]) for line in out.splitlines() if line.startswith("asked")]
    if asked:
        costs = [(min((s for s in starts if s > a - 0.002), default=a) - a) * 1000 for a in asked]
        print("request to first sample, ms:", " ".join(f"{c:.1f}" for c in costs))


main()
