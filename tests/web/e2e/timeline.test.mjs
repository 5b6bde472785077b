// The page's cut lands on the program's timeline: with PAUSE 0 every symbol ends with a cut of
// its last gap and one tick of silence, so in the character parade every gap, inside a symbol
// and between two, is one tick, however long the cut's message takes to reach the audio thread.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { keyedSpans, measureEdges, timeline } from '../audio/tone_grid.mjs';
import {
  launchBrowser, openPage, pressKeys, serveSite, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';
import { kTickSeconds, startCapture, stopCapture } from '../lib/sound.mjs';

const kRampSeconds = 0.005;
const figure = (name, value) => console.log(`figure: ${name}: ${value}`);

let site;
let browser;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

test('with PAUSE 0 the parade keeps every gap at one tick, to within 1/32 tick', async () => {
  const { page, problems } = await openPage(browser, site.url);
  await startToMainMenu(page);
  await page.keyboard.press('2');
  await page.keyboard.press('2');
  await waitForText(page, 3, 30, 'Set Length Of Each DIT, DAH, SPACE And PAUSE');
  // PAUSE from 3 to 0: its bar is gone.
  await pressKeys(page, '8', '8', '8');
  await page.waitForFunction(() => !document.querySelectorAll('#mirror > div')[20].textContent.includes('\u2591'));
  await startCapture(page);
  await page.keyboard.press('9');
  await waitForText(page, 22, 30, 'HIT THE F1 KEY TO END');
  await page.waitForTimeout(7000);
  await page.keyboard.press('F1');
  await waitForText(page, 3, 30, 'Set Length Of Each DIT, DAH, SPACE And PAUSE');
  const run = await stopCapture(page);

  const spans = keyedSpans(timeline(run.commands, run.sampleRate), run.sampleRate);
  const edges = measureEdges(run.samples, run.firstFrame, spans, Math.round(kRampSeconds * run.sampleRate));
  const tick = kTickSeconds * run.sampleRate;
  // The gaps between tones heard in the parade; the last tone may have been cut by F1.
  const gaps = edges.slice(1).map((edge, i) => (edge.onset - edges[i].measuredEnd) / tick);
  assert.ok(gaps.length >= 30, `${gaps.length} gaps`);
  const worst = Math.max(...gaps.map((g) => Math.abs(g - 1)));
  figure('PAUSE 0: gaps measured in the samples (ticks, least / most)',
         `${Math.min(...gaps).toFixed(4)} / ${Math.max(...gaps).toFixed(4)} of ${gaps.length}`);
  // A cut lands where the program's timeline is: its silence's start plus the program's own time
  // since (microseconds); the edges are measured to a sample.
  assert.ok(worst <= 1 / 32, `a gap ${worst.toFixed(4)} ticks off one tick: ${gaps.map((g) => g.toFixed(3)).join(' ')}`);
  assert.deepEqual(edges.filter((e) => e.strayFrame !== null).map((e) => e.strayFrame), [], 'sound between the tones');
  assert.deepEqual(problems, []);
});
