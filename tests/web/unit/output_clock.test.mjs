// The output clock on a made-up context: which timestamps it trusts, and when it says a frame is
// heard where the stamps only trail the rendering.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { kSiteFolder } from '../lib/harness.mjs';

const { OutputClock } = await import(pathToFileURL(join(kSiteFolder, 'veka_output_clock.js')).href);

const kRate = 48000;

// A context whose output plays context time 0 at `heardZeroMs` of the page's clock, rendering
// `aheadMs` before that; `trailing` stamps are made the way Firefox makes them.
class FakeContext {
  constructor({ trailing, heardZeroMs = 1000, aheadMs = 40, outputLatency = 0.046 }) {
    Object.assign(this, { trailing, heardZeroMs, aheadMs, outputLatency });
    this.sampleRate = kRate;
    this.baseLatency = 0;
    this.nowMs = 0;
    this.currentTime = 0;
  }

  // The page's clock at `ms`; the context has rendered up to `renderedMs` of its time then.
  at(ms, renderedMs) {
    this.nowMs = ms;
    this.currentTime = renderedMs / 1000;
  }

  getOutputTimestamp() {
    if (this.trailing) {
      return { contextTime: this.currentTime - this.outputLatency, performanceTime: this.nowMs - this.outputLatency * 1000 };
    }
    return { contextTime: (this.nowMs - this.heardZeroMs) / 1000, performanceTime: this.nowMs };
  }
}

function clockOn(context) {
  return new OutputClock(context, 0, () => context.nowMs);
}

test("an output's own timestamps are trusted once two agree, and never taken for trailing ones", () => {
  const context = new FakeContext({ trailing: false });
  const clock = clockOn(context);
  context.at(1200, 240);
  assert.equal(clock.outputStamp(), null, 'one stamp alone');
  context.at(1210, 250);
  const stamp = clock.outputStamp();
  assert.equal(clock.trailing, false);
  // Context time 0.3 s is heard 300 ms after the output played time 0.
  assert.ok(Math.abs(clock.stampedHeardAt(stamp, 0.3 * kRate) - 1300) < 1e-6);
});

test('trailing timestamps: a frame is heard the stated latency after the earliest render moment seen', () => {
  const context = new FakeContext({ trailing: true });
  const clock = clockOn(context);
  // The first stamp only tells what kind they are.
  context.at(1201, 230);
  clock.outputStamp();
  // [page ms, context ms rendered by then, the page's time at which context time 0 is heard, by
  // the clock]. The renders truly happen at 960 ms plus their context time; each look comes later.
  const looks = [
    [1203, 240, 1009],
    [1205, 240, 1009], // a later look at the same count is older news
    [1212, 250, 1008],
    [1214, 253, 1007],
    [1230, 260, 1007],
  ];
  for (const [ms, renderedMs, heardZeroMs] of looks) {
    context.at(ms, renderedMs);
    const stamp = clock.outputStamp();
    assert.equal(clock.trailing, true);
    assert.ok(Math.abs(clock.stampedHeardAt(stamp, 0) - heardZeroMs) < 1e-6, `at ${ms}: ${clock.stampedHeardAt(stamp, 0)}`);
  }
  // Reports from the worklet count the same way.
  const heardZero = () => clock.stampedHeardAt(clock.outputStamp(), 0);
  clock.reported(1262.25, 0.3 * kRate);
  assert.ok(Math.abs(heardZero() - 1007) < 1e-6, `${heardZero()}`);
  clock.reported(1260.5, 0.3 * kRate);
  assert.ok(Math.abs(heardZero() - 1006.5) < 1e-6, `${heardZero()}`);
});

test('after a resume, trailing stamps count only once the context renders again', () => {
  const context = new FakeContext({ trailing: true });
  const clock = clockOn(context);
  context.at(1205, 240);
  clock.outputStamp();
  context.at(1210, 250);
  clock.outputStamp();
  // Suspended at 250 ms of its time for two seconds: the old looks speak of the old run, and a
  // look at the count it stood still at says nothing.
  context.at(3300, 250);
  clock.ranAgain();
  assert.equal(clock.outputStamp(), null);
  context.at(3312, 260);
  assert.ok(Math.abs(clock.stampedHeardAt(clock.outputStamp(), 0) - (3312 - 260 + 46)) < 1e-6);
});

// Renders in blocks of 10 ms, each context time t at 960 + t of the page's clock (as FakeContext
// is made above), up to `stopMs` of the page's clock.
const renderedBy = (ms, stopMs) => Math.floor((Math.min(ms, stopMs) - 960) / 10) * 10;

// A tone started at context time 345 ms, whose report reached the page at 1311 ms with 350 ms
// rendered, waits while the context goes on or stops and the page's timers come late: the page's
// time at which it was let go, or null when it still waited 10 s on.
async function letGoAt(t, { stopMs, lateFromMs, lateByMs, lateLooks }) {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const context = new FakeContext({ trailing: true });
  const clock = clockOn(context);
  for (let ms = 1201; ms <= 1310; ms += 3) {
    context.at(ms, renderedBy(ms, stopMs));
    clock.outputStamp();
  }
  clock.reported(1311, 0.35 * kRate);
  context.at(1311, renderedBy(1311, stopMs));
  let letGo = null;
  let late = 0;
  clock.untilHeard(0.345 * kRate, { frame: 0.35 * kRate, atMs: 1311 }).then(() => { letGo = context.nowMs; });
  while (letGo === null && context.nowMs < 11311) {
    const step = context.nowMs >= lateFromMs && late++ < lateLooks ? lateByMs : 1;
    context.at(context.nowMs + step, renderedBy(context.nowMs + step, stopMs));
    t.mock.timers.tick(step);
    await new Promise((resolve) => setImmediate(resolve));
  }
  return letGo;
}

test('a tone on trailing stamps is let go by its report and the stated latency at the latest', async (t) => {
  // Rendered up to 350 ms the earliest look saw context time 0 rendered at 960 ms: the tone is
  // heard at 960 + 345 + 46 = 1351 ms; by its report (1311 ms, 5 ms after its start, 46 ms of
  // latency) at 1352 ms at the latest.
  const cases = [
    // [what happens, the context stops rendering at, the page's looks come late from, by (ms), how
    // many, let go from, by]
    ['the context renders on', Infinity, Infinity, 0, 0, 1351, 1352],
    ['the context stops just after the start', 1312, Infinity, 0, 0, 1351, 1352],
    ['it renders on, and one look comes 2.5 s late', Infinity, 1320, 2500, 1, 3820, 3820],
    // The render moments seen before a gap of seconds are forgotten: the context standing still
    // since, the next look tells nothing of when the tone is heard.
    ['it stops, and one look comes 2.5 s late', 1312, 1320, 2500, 1, 3820, 3820],
    ['it stops, and every look comes 2.5 s late', 1312, 1311, 2500, Infinity, 3811, 3811],
  ];
  for (const [what, stopMs, lateFromMs, lateByMs, lateLooks, earliest, latest] of cases) {
    await t.test(what, async (tt) => {
      const letGo = await letGoAt(tt, { stopMs, lateFromMs, lateByMs, lateLooks });
      assert.ok(letGo !== null && letGo >= earliest && letGo <= latest, `let go at ${letGo}, not within ${earliest}-${latest}`);
    });
  }
});
