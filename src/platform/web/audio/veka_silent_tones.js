// The tone queue's timing without sound, for the page's main thread: what VEKA keeps to when the
// browser will not play, or stops playing, its tones. Boundaries are computed with the same exact
// unit arithmetic as the synthesis' sample positions, so the silent program keeps the same time.

// A tone is measured in units of 1/32 tick, and a tick is 10/182 s: one unit is 5/2912 s.
const TICK_SECONDS_NUMERATOR = 10n;
const TICK_SECONDS_DENOMINATOR = 182n;
const UNITS_PER_TICK = 32n;

function gcd(a, b) {
  return b === 0n ? a : gcd(b, a % b);
}

const UNIT_GCD = gcd(TICK_SECONDS_NUMERATOR, TICK_SECONDS_DENOMINATOR * UNITS_PER_TICK);
const UNIT_NUMERATOR = TICK_SECONDS_NUMERATOR / UNIT_GCD;
const UNIT_DENOMINATOR = (TICK_SECONDS_DENOMINATOR * UNITS_PER_TICK) / UNIT_GCD;

// units * perSecond * 5 / 2912 to the nearest whole number (halves up), exactly: the terminal
// edition's ScaleUnits, so the silent timing has the same boundaries as the sound's.
export function scaleUnits(units, perSecond) {
  const u = BigInt(units);
  const p = BigInt(perSecond);
  const whole = u / UNIT_DENOMINATOR;
  const rest = u % UNIT_DENOMINATOR;
  const restScaled = (2n * rest * p * UNIT_NUMERATOR + UNIT_DENOMINATOR) / (2n * UNIT_DENOMINATOR);
  return whole * p * UNIT_NUMERATOR + restScaled;
}

// A boundary `units` after a run's start, in milliseconds (exact to the nanosecond).
export function millisecondsOfUnits(units) {
  return Number(scaleUnits(units, 1_000_000_000n)) / 1e6;
}

// Waits until `clock()` has reached `when`. Timers may fire a little early or late: it looks
// again rather than trusting one timeout.
function sleepUntil(when, clock) {
  return new Promise((resolve) => {
    const look = () => {
      const left = when - clock();
      if (left <= 0) {
        resolve();
      } else {
        setTimeout(look, Math.ceil(left));
      }
    };
    look();
  });
}

// The tone queue without sound: every request waits as long as the tone before it would have
// sounded. Starts come from the run's start and the exact sum of its units, never from adding
// rounded lengths, so the silent program does not drift.
export class SilentTones {
  constructor(clock = () => performance.now()) {
    this.clock = clock;
    this.playing = false;
    this.runStart = 0;
    this.runUnits = 0; // from the run's start to the end of the last tone requested
  }

  // Takes over a tone that started at `startMs` and lasts `units` (the sound's hand-over).
  continueAfter(startMs, units) {
    this.runStart = startMs;
    this.runUnits = units;
    this.playing = units > 0;
  }

  // Resolves at the moment the tone starts.
  tone(units) {
    const now = this.clock();
    const previousEnd = this.runStart + millisecondsOfUnits(this.runUnits);
    const follows = this.playing && previousEnd > now;
    if (!follows) {
      this.runStart = now;
      this.runUnits = 0;
    }
    this.runUnits += units;
    this.playing = true;
    return follows ? sleepUntil(previousEnd, this.clock) : Promise.resolve();
  }

  cut() {
    this.playing = false;
  }
}
