// The silent tone queue on a mocked clock: when each request is let go.
import { mock, test } from 'node:test';
import assert from 'node:assert/strict';

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

// As built (run.sh): the silent timing takes its tick from a module made at build time.
const audioFolder = process.env.VEKA_WEB_AUDIO_OUT;
if (!audioFolder) throw new Error('set VEKA_WEB_AUDIO_OUT (see run.sh)');
const { SilentTones, millisecondsOfUnits, scaleUnits } = await import(pathToFileURL(join(audioFolder, 'veka_silent_tones.js')).href);

// Plays `script` on a fresh queue whose clock is the mocked Date: each step is [ms to wait
// before it, 'tone' units | 'cut' | 'continue' start units]. Gives the time each tone was let go.
async function startTimes(script) {
  mock.timers.enable({ apis: ['setTimeout', 'Date'], now: 0 });
  try {
    const tones = new SilentTones(() => Date.now());
    const starts = [];
    for (const [waitMs, what, ...args] of script) {
      mock.timers.tick(waitMs);
      if (what === 'cut') {
        tones.cut();
      } else if (what === 'continue') {
        tones.continueAfter(...args);
      } else {
        let started = false;
        const going = tones.tone(args[0]).then(() => {
          started = true;
        });
        // Let the clock run a millisecond at a time until the request is let go.
        for (let i = 0; i < 100000 && !started; ++i) {
          await Promise.resolve();
          await Promise.resolve();
          if (!started) mock.timers.tick(1);
        }
        await going;
        starts.push(Date.now());
      }
    }
    return starts;
  } finally {
    mock.timers.reset();
  }
}

const TICK = 32; // units

test('the unit arithmetic is exact and rounds halves up', () => {
  assert.equal(scaleUnits(2912, 48000), 48000n * 5n); // 2912 units are 5 s
  assert.equal(scaleUnits(32, 48000), 2637n); // a tick is 2637.36 frames
  assert.equal(scaleUnits(1, 1_000_000_000), 1_717_033n); // 1717032.97 ns
  assert.equal(scaleUnits(910, 8), 13n); // 12.5, a half, goes up
  assert.equal(millisecondsOfUnits(32 * 182), 10_000); // 182 ticks are 10 s
  // Far past any run: 100 days of ticks, still exact.
  const units = 100 * 86400 * 182 * 32 / 10;
  assert.equal(scaleUnits(units, 1_000_000_000), 100n * 86400n * 1_000_000_000n);
});

test('silent requests are let go when the sound would have started them', async () => {
  const cases = [
    {
      name: 'back to back: each at the exact end of the one before, never late',
      script: [[0, 'tone', TICK], [0, 'tone', 3 * TICK], [0, 'tone', TICK]],
      expected: [0, Math.ceil(millisecondsOfUnits(TICK)), Math.ceil(millisecondsOfUnits(4 * TICK))],
    },
    {
      name: 'a request after the sound ended starts a new run at once',
      script: [[0, 'tone', TICK], [200, 'tone', TICK], [0, 'tone', TICK]],
      expected: [0, 200, 200 + Math.ceil(millisecondsOfUnits(TICK))],
    },
    {
      name: 'a cut ends the tone: the next request goes at once',
      script: [[0, 'tone', 10 * TICK], [5, 'cut'], [0, 'tone', TICK]],
      expected: [0, 5],
    },
    {
      name: 'taking over from the sound: the tone that sounded keeps its length',
      script: [[100, 'continue', 40, 10 * TICK], [0, 'tone', TICK]],
      expected: [Math.ceil(40 + millisecondsOfUnits(10 * TICK))],
    },
    {
      name: 'taking over after the tone ended: at once',
      script: [[1000, 'continue', 40, TICK], [0, 'tone', TICK]],
      expected: [1000],
    },
  ];
  for (const c of cases) assert.deepEqual(await startTimes(c.script), c.expected, c.name);
});

test('a long run does not drift: the 500th tone starts where the sum of the units puts it', async () => {
  const script = Array.from({ length: 500 }, () => [0, 'tone', TICK]);
  const starts = await startTimes(script);
  // It starts 499 ticks in, 27417.58 ms; rounded lengths of 55 ms added up would give 27445.
  assert.equal(starts.at(-1), Math.ceil(millisecondsOfUnits(499 * TICK)));
  assert.equal(starts.at(-1), 27418);
});
