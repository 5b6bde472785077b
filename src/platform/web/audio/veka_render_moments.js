// When the context renders its frames, on the page's clock, for an output whose timestamps tell
// only that: each look at a rendered frame count (the context's currentTime, or the frame a
// worklet report carries when it arrives) is seen after the frame was rendered, never before, so
// the earliest of them over a while is the nearest. Seen in Firefox: looks by timer come within
// 2 ms of it in a 50 ms window, the worklet's reports of every quantum within 1 ms.

// The envelope keeps the least of the last second or two: an audio clock that runs a little
// slow against the page's (a sound card's crystal, 100 parts per million) moves away from an
// older earliest by 0.2 ms at most, and never makes it early by more.
const WINDOW_MS = 1000;

export class RenderMoments {
  constructor() {
    this.reset();
  }

  // A new run: what was seen speaks of one that is over.
  reset() {
    this.windowStartMs = null;
    this.least = Infinity; // in the present window
    this.leastBefore = Infinity; // in the window before it
  }

  // At `ms` of the page's clock the context was seen to have rendered `seconds` of its time.
  note(ms, seconds) {
    if (this.windowStartMs === null || ms - this.windowStartMs >= 2 * WINDOW_MS) {
      this.leastBefore = Infinity;
      this.least = Infinity;
      this.windowStartMs = ms;
    } else if (ms - this.windowStartMs >= WINDOW_MS) {
      this.leastBefore = this.least;
      this.least = Infinity;
      this.windowStartMs = ms;
    }
    this.least = Math.min(this.least, ms - seconds * 1000);
  }

  // The page's time at which context time 0 was rendered, at the latest; null before any look.
  zeroMs() {
    const zero = Math.min(this.least, this.leastBefore);
    return Number.isFinite(zero) ? zero : null;
  }
}
