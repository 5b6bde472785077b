// The tone queue's timing without sound, for the page's main thread: what VEKA keeps to when the
// browser will not play, or stops playing, its tones, or while a suspended sound starts again.
// Boundaries are computed with the same exact unit arithmetic as the synthesis' sample positions,
// from the tick the program's rules give (veka_rules.js), so the silent program keeps the same
// time; its waits are a worker's timers, which a hidden tab does not slow down.

import { sleepUntil } from './veka_clock.js';
import { kUnitTimeDenominator, kUnitTimeNumerator } from './veka_rules.js';

const kNumerator = BigInt(kUnitTimeNumerator);
const kDenominator = BigInt(kUnitTimeDenominator);

// units * perSecond times the unit's length in seconds, to the nearest whole number (halves up),
// exactly: the synthesis' ScaleUnits, so the silent timing has the same boundaries as the sound.
export function scaleUnits(units, perSecond) {
  const u = BigInt(units);
  const p = BigInt(perSecond);
  const whole = u / kDenominator;
  const rest = u % kDenominator;
  const restScaled = (2n * rest * p * kNumerator + kDenominator) / (2n * kDenominator);
  return whole * p * kNumerator + restScaled;
}

// A boundary `units` after a run's start, in milliseconds (exact to the nanosecond).
export function millisecondsOfUnits(units) {
  return Number(scaleUnits(units, 1_000_000_000n)) / 1e6;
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

  // Where the last tone requested ends, in the clock's milliseconds; null when none runs now.
  runEnd() {
    const end = this.runStart + millisecondsOfUnits(this.runUnits);
    return this.playing && end > this.clock() ? end : null;
  }

  // Resolves at the moment the tone starts.
  tone(units) {
    const previousEnd = this.runEnd();
    if (previousEnd === null) {
      this.runStart = this.clock();
      this.runUnits = 0;
    }
    this.runUnits += units;
    this.playing = true;
    return previousEnd !== null ? sleepUntil(previousEnd, this.clock) : Promise.resolve();
  }

  cut() {
    this.playing = false;
  }
}
