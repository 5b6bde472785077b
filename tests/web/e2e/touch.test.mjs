// A phone with no keyboard: from Start through the main menu into a lesson with taps and the
// page's own keys, keyboard sending typed into the field that brings up the device's keyboard,
// and the straight-key button held for a second. Upright the screen stands above the keys,
// sideways beside them, at the sizes of a small and a large phone and a tablet; every key is in
// reach and no band of bare page is left. Screenshots of each go to the test artifacts.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { holdTouch, kArtifacts, sharePage, waitForScreenText, waitForText } from '../lib/harness.mjs';
import { edgesOf, kTickSeconds, startCapture, stopCapture } from '../lib/sound.mjs';

let page;
let problems;

sharePage({ width: 390, height: 844, scale: 3, touch: true }, async (opened) => {
  ({ page, problems } = opened);
  // Any key from a keyboard would make this no phone.
  await page.evaluate(() => {
    window.keyboardKeys = 0;
    window.addEventListener('keydown', (event) => { if (event.isTrusted) ++window.keyboardKeys; }, true);
  });
});

const softKey = (name) => `#soft-keys button[data-key="${name}"]`;

// Typed as a phone's own keyboard types into a field: input events, no key events.
async function type(text) {
  for (const character of text) {
    await page.evaluate((c) => {
      const field = document.getElementById('soft-type');
      field.value += c;
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: c, bubbles: true }));
    }, character);
  }
}


// Points of the window, every 10 css pixels, where neither the screen's surround, nor the keys,
// nor the bar lies: a band of bare page.
async function barePoints() {
  return page.evaluate(() => {
    const bare = [];
    for (let y = 5; y < innerHeight; y += 10) {
      for (let x = 5; x < innerWidth; x += 10) {
        if (!document.elementFromPoint(x, y)?.closest('#surround, #soft-keys, #bar')) bare.push([x, y]);
      }
    }
    return bare;
  });
}

// The page's keys that a finger cannot reach at their middle: out of the window, or covered.
async function keysOutOfReach() {
  return page.evaluate(() => Array.from(document.querySelectorAll('#soft-keys > *'), (key) => {
    const box = key.getBoundingClientRect();
    return document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2) === key ? null : key.getAttribute('aria-label');
  }).filter((name) => name !== null));
}

// The screen and the keys inside the window and apart, the screen above the keys and as wide as
// the window (upright) or beside them and as tall as the window or as wide as its share of it
// (sideways); every key in reach and the window filled. A screenshot of it.
async function checkLayout(screenshot, upright) {
  const { screen, surround, keys, width, height } = await page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
    return { screen: box('#screen'), surround: box('#surround'), keys: box('#soft-keys'), width: innerWidth, height: innerHeight };
  });
  const seen = JSON.stringify({ screen, keys, width, height });
  if (upright) assert.ok(screen.bottom <= keys.top && screen.width >= 0.9 * width, seen);
  else assert.ok(screen.right <= keys.left && (screen.height >= 0.85 * height || screen.width >= 0.9 * surround.width), seen);
  assert.ok(screen.right <= width && keys.right <= width && keys.bottom <= height, seen);
  assert.deepEqual(await keysOutOfReach(), [], `keys out of reach at ${width}x${height}`);
  const bare = await barePoints();
  assert.deepEqual(bare.slice(0, 5), [], `${bare.length} points of bare page at ${width}x${height}`);
  await page.screenshot({ path: join(kArtifacts, screenshot) });
}

test('upright, taps and the page keys take the program from Start into a lesson', async () => {
  await page.waitForFunction(() => window.vekaPage?.timings.moduleReady !== null, null, { timeout: 20000 });
  await page.tap('#curtain-button');
  await waitForText(page, 21, 28, 'PRESS ANY KEY TO CONTINUE', 20000);
  // A tap on the screen where any key will do.
  await page.tap('#screen');
  await waitForText(page, 3, 25, 'Telvanor Menu');

  await checkLayout('phone-upright.png', true);

  await type('3');
  await waitForScreenText(page, 'Lesson #3 (ETIMSOH)');
  await type('3');
  await waitForText(page, 21, 25, 'Enter Your Selection (1,2 Or 3)', 30000);
  await type('2');
  await page.waitForFunction(() => !document.querySelectorAll('#mirror > div')[20].textContent.includes('Enter Your'),
                             null, { timeout: 5000 });
  await page.tap(softKey('F1'));
  await waitForScreenText(page, 'Lesson #3 (ETIMSOH)', 20000);
  await type('0');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  assert.equal(await page.evaluate(() => window.keyboardKeys), 0);
});

test('keyboard sending from the field sounds one dit per E; the button held 1 s is 18 or 19 ticks', async () => {
  await type('4');
  await waitForScreenText(page, 'Advanced Training Menu');
  await type('1');
  await waitForText(page, 15, 22, 'Hit The F1 Key To Return To The Menu');
  await startCapture(page);
  for (const letter of 'EEE') {
    await type(letter);
    await page.waitForTimeout(400);
  }
  const sent = await stopCapture(page);
  assert.equal(edgesOf(sent).length, 3, 'one dit for each E');
  await page.tap(softKey('F1'));
  await waitForScreenText(page, 'Advanced Training Menu');

  await startCapture(page);
  await type('6');
  await waitForScreenText(page, 'Simulate Straight Key');
  // Long enough for the screen to be waiting for the key, as it is when a learner starts.
  await page.waitForTimeout(2000);
  // Held with a finger: a touch that starts, rests a second and ends.
  const button = await page.evaluate(() => document.querySelector('#soft-keys .straight-key').getBoundingClientRect().toJSON());
  await holdTouch(page, button.x + button.width / 2, button.y + button.height / 2, 1000);
  await page.waitForTimeout(500);
  const held = await stopCapture(page);
  await page.tap(softKey('F1'));
  await waitForScreenText(page, 'Advanced Training Menu');
  const edges = edgesOf(held);
  assert.equal(edges.length, 1, `${edges.length} tones`);
  const ticks = (edges[0].measuredEnd - edges[0].onset) / held.sampleRate / kTickSeconds;
  assert.ok(Math.abs(ticks - 18) < 0.01 || Math.abs(ticks - 19) < 0.01, `${ticks} ticks`);
});

test('sideways, the keys stand beside the screen and everything fits', async () => {
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForTimeout(300);
  await checkLayout('phone-sideways.png', false);
  // Still the program's: Escape and a digit from the page's keys give F1 (the main menu's help).
  await type('0');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  await page.tap(softKey('Esc'));
  await type('1');
  await waitForText(page, 10, 20, 'The Introduction Option Gives You A Brief Welcome', 5000);
  assert.deepEqual(problems, []);
});

test('a small phone and a tablet, upright and sideways, are filled and every key is in reach', async () => {
  for (const [width, height] of [[360, 640], [640, 360], [768, 1024]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(300);
    await checkLayout(`phone-${width}x${height}.png`, height > width);
  }
  assert.deepEqual(problems, []);
});
