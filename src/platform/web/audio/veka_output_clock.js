// When the synth's frames are heard, on the page's clock, from the context's output timestamp:
// the frame a tone starts on becomes the moment tone() lets its caller go, and a moment of the
// program's timeline becomes the frame a cut lands on.

import { sleepFor, sleepUntil } from './veka_clock.js';

// Just after a start the output's timestamp was seen up to 20 ms off the mapping it keeps from
// its third render on: it counts once two of them, from two renders, agree to this much.
// Chromium's steady stamps agree to a few microseconds. Firefox moves the stamp's context time
// in blocks of 18.67 ms and gives the moment of the call as its page time (seen: the mapping
// saw-toothing over 18 ms), so two of its stamps agree only by chance: there a stamp counts once
// two agree to a few milliseconds, and a tone may be let go that much off its heard start, well
// inside a tick, rather than after the looks below have run out.
const BLOCKY_STAMPS = globalThis.navigator?.userAgent?.includes('Firefox') ?? false;
const STAMP_AGREES_MS = BLOCKY_STAMPS ? 3 : 0.5;
// The output renders every 10 ms or so; a tone waits at most so many renders for the timestamp.
// Where stamps settle only by chance, two looks: a tone let go later than a tick after it is heard
// would leave a gap before the next (the straight key's pieces of a tick each).
const STAMP_EVERY_MS = 11;
const STAMP_LOOKS = BLOCKY_STAMPS ? 2 : 8;

export class OutputClock {
  // `contextOffset`: the context's frame count minus the synth's.
  constructor(context, contextOffset) {
    this.context = context;
    this.rate = context.sampleRate;
    this.contextOffset = contextOffset;
    this.ranAgain();
  }

  // The context has started running (again): its timestamp must settle anew.
  ranAgain() {
    this.runningSinceMs = performance.now();
    this.settled = false;
    this.lastZero = null; // the page's time at which the output played context time 0, last seen
  }

  // The context's output timestamp, once it has settled in the present run: just after a start
  // or a resume it gives none (a zero time) or one that still moves, and while suspended one
  // from before.
  outputStamp() {
    const stamp = this.context.getOutputTimestamp();
    if (!(stamp.performanceTime > this.runningSinceMs)) return null;
    if (this.settled) return stamp;
    const zero = { at: stamp.performanceTime, ms: stamp.performanceTime - stamp.contextTime * 1000 };
    const before = this.lastZero;
    if (before === null || before.at !== zero.at) this.lastZero = zero;
    this.settled = before !== null && before.at !== zero.at && Math.abs(before.ms - zero.ms) <= STAMP_AGREES_MS;
    return this.settled ? stamp : null;
  }

  // The synth's frame the output plays at `ms` of the page's clock; null while the output
  // cannot say.
  frameHeardAt(ms) {
    const stamp = this.outputStamp();
    if (stamp === null) return null;
    const frame = Math.round((stamp.contextTime + (ms - stamp.performanceTime) / 1000) * this.rate) - this.contextOffset;
    return frame >= 0 ? frame : null;
  }

  // When the synth's `frame` is heard by `stamp`.
  stampedHeardAt(stamp, frame) {
    return stamp.performanceTime + ((frame + this.contextOffset) / this.rate - stamp.contextTime) * 1000;
  }

  // When the synth's `frame` is heard, on the page's clock. While the output cannot say, from
  // the worklet's `report` ({frame rendered, atMs heard of}) and the latency the context states.
  heardAt(frame, report) {
    const stamp = this.outputStamp();
    if (stamp !== null) return this.stampedHeardAt(stamp, frame);
    const latency = (this.context.baseLatency || 0) + (this.context.outputLatency || 0);
    return report.atMs + ((frame - report.frame) / this.rate + latency) * 1000;
  }

  // Resolves once the synth's `frame` is heard. Just after a start or a resume the output's
  // timestamp has not settled, and an estimate from the stated latency was seen 12 ms early:
  // the tone then waits for a settled timestamp (a render or two) rather than go early.
  untilHeard(frame, report, looks = STAMP_LOOKS) {
    const settled = this.outputStamp();
    if (settled !== null) return sleepUntil(this.stampedHeardAt(settled, frame));
    if (looks === 0) return sleepUntil(this.heardAt(frame, report));
    return sleepFor(STAMP_EVERY_MS).then(() => this.untilHeard(frame, report, looks - 1));
  }
}
