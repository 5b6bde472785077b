// When the synth's frames are heard, on the page's clock, from the context's output timestamp:
// the frame a tone starts on becomes the moment tone() lets its caller go, and a moment of the
// program's timeline becomes the frame a cut lands on.

import { sleepFor, sleepUntil } from './veka_clock.js';
import { RenderMoments } from './veka_render_moments.js';

// Just after a start the output's timestamp was seen up to 20 ms off the mapping it keeps from
// its third render on: it counts once two of them, from two renders, agree to this much.
// Chromium's steady stamps agree to a few microseconds.
const STAMP_AGREES_MS = 0.5;
// The output renders every 10 ms or so; a tone waits at most so many renders for the timestamp.
export const STAMP_EVERY_MS = 11;
const STAMP_LOOKS = 8;

// Some outputs' timestamps only trail the rendering: their context time is the context's
// currentTime less the stated output latency, their page time the moment of the call less the
// same, so they say when frames were rendered and nothing of when they are heard (Firefox's, its
// rendered count moving in steps of 5 to 19 ms). Two such stamps in a row and none other tell
// them; a frame is then heard the stated latency after it was rendered. Against the private
// sound server's monitor that was 13 ms late (the tones played 33-34 ms after their rendering,
// the latency stated 45-47 ms, measured by the browser before the recording made the sink's own
// latency small), never early.
const TRAILING_SEEN = 2;
const TRAILS_WITHIN_S = 1e-9;
// A tone waiting on such an output looks again this often: the envelope of render moments may
// have come nearer meanwhile.
const TRAILING_LOOK_MS = 3;
// The stated latency is read again at most this often. A tone waiting on a trailing output looks
// every few milliseconds, and a browser may answer the latency's getter by asking its sound
// back end, on the page's own thread.
const LATENCY_READ_EVERY_MS = 1000;

export class OutputClock {
  // `contextOffset`: the context's frame count minus the synth's; `now`: the page's clock.
  constructor(context, contextOffset, now = () => performance.now()) {
    this.context = context;
    this.now = now;
    this.rate = context.sampleRate;
    this.contextOffset = contextOffset;
    this.trailing = null; // whether the timestamps only trail the rendering, once told
    this.trailingSeen = 0;
    this.rendered = new RenderMoments();
    this.latencyReadMs = -Infinity;
    this.latencyMs = 0;
    this.ranAgain();
  }

  // The context has started running (again): its timestamp must settle anew.
  ranAgain() {
    this.runningSinceMs = this.now();
    this.latencyReadMs = -Infinity; // a stream started again may state another latency
    this.settled = false;
    this.lastZero = null; // the page's time at which the output played context time 0, last seen
    this.rendered.reset();
    this.renderedBeforeRun = this.context.currentTime; // frames rendered before this run began
  }

  // The context had rendered up to its `contextFrame` when the page heard of it at `ms` (a
  // report from the worklet, sent as it rendered).
  reported(ms, contextFrame) {
    this.noteRendered(ms, contextFrame / this.rate);
  }

  noteRendered(ms, seconds) {
    // Only what was rendered in this run: a suspended context's time stood still meanwhile.
    if (seconds > this.renderedBeforeRun) this.rendered.note(ms, seconds);
  }

  // Tells trailing stamps from the output's own by what they do.
  classify(stamp) {
    if (this.trailing !== null || !(stamp.contextTime > 0)) return;
    const latency = this.context.outputLatency;
    const trails = latency > 0 && Math.abs(stamp.contextTime - (this.context.currentTime - latency)) <= TRAILS_WITHIN_S;
    if (!trails) this.trailing = false;
    else if (++this.trailingSeen >= TRAILING_SEEN) this.trailing = true;
  }

  // The latency the context states, from the rendering to the output.
  statedLatencyMs() {
    const now = this.now();
    if (now - this.latencyReadMs >= LATENCY_READ_EVERY_MS) {
      this.latencyReadMs = now;
      this.latencyMs = ((this.context.baseLatency || 0) + (this.context.outputLatency || 0)) * 1000;
    }
    return this.latencyMs;
  }

  // A timestamp made from the render moments seen in this run and the stated latency; null
  // before any was seen.
  renderedStamp() {
    const rendered = this.context.currentTime;
    this.noteRendered(this.now(), rendered);
    const zero = this.rendered.zeroMs();
    if (zero === null) return null;
    return { contextTime: rendered, performanceTime: zero + rendered * 1000 + this.statedLatencyMs() };
  }

  // The context's output timestamp, once it has settled in the present run: just after a start
  // or a resume it gives none (a zero time) or one that still moves, and while suspended one
  // from before.
  outputStamp() {
    const stamp = this.context.getOutputTimestamp();
    this.classify(stamp);
    if (this.trailing) return this.renderedStamp();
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

  // When the synth's `frame` is heard by the worklet's `report` ({frame rendered, atMs heard of})
  // and the latency the context states. The report reached the page after the frames it counts
  // were rendered, so this is never early, and it stands still whatever the context does next.
  reportedHeardAt(frame, report) {
    return report.atMs + ((frame - report.frame) / this.rate) * 1000 + this.statedLatencyMs();
  }

  // When the synth's `frame` is heard, on the page's clock; by the worklet's `report` while the
  // output cannot say.
  heardAt(frame, report) {
    const stamp = this.outputStamp();
    return stamp === null ? this.reportedHeardAt(frame, report) : this.stampedHeardAt(stamp, frame);
  }

  // Resolves once the synth's `frame` is heard. Just after a start or a resume the output's
  // timestamp has not settled, and an estimate from the stated latency was seen 12 ms early:
  // the tone then waits for a settled timestamp (a render or two) rather than go early.
  untilHeard(frame, report, looks = STAMP_LOOKS) {
    const settled = this.outputStamp();
    if (settled !== null && this.trailing) return this.untilRenderedHeard(frame, this.reportedHeardAt(frame, report));
    if (settled !== null) return sleepUntil(this.stampedHeardAt(settled, frame), this.now);
    if (looks === 0) return sleepUntil(this.heardAt(frame, report), this.now);
    return sleepFor(STAMP_EVERY_MS, this.now).then(() => this.untilHeard(frame, report, looks - 1));
  }

  // On trailing stamps: resolves once the render moments seen say the synth's `frame` is heard,
  // at `latestMs` at the latest. More looks may bring that moment nearer, so it looks again every
  // few ms. It may also recede: looks seconds apart (a page's timers held back) forget the moments
  // seen before, and where the context has stood still since (suspended, closed, its audio thread
  // stalled) the next look puts the frame ahead of the page's clock again and again.
  untilRenderedHeard(frame, latestMs) {
    const stamp = this.outputStamp();
    const heardMs = stamp === null ? latestMs : Math.min(latestMs, this.stampedHeardAt(stamp, frame));
    const left = heardMs - this.now();
    if (!(left > 0)) return Promise.resolve();
    return sleepFor(Math.min(left, TRAILING_LOOK_MS), this.now).then(() => this.untilRenderedHeard(frame, latestMs));
  }
}
