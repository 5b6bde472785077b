// A paste far larger than the keyboard buffer keeps: the page stays responsive and its memory
// bounded, the drop is said, the program keeps sending, and F1 ends keyboard sending within one
// symbol.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  isChromium, openPage, shareBrowser, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';
import { kTickSeconds } from '../lib/sound.mjs';

const figure = (name, value) => console.log(`figure: ${name}: ${value}`);
const kPasteBytes = Number(process.env.VEKA_PASTE_MB ?? 10) * (1 << 20);
const kMiB = 1 << 20;

const shared = shareBrowser();

// Bytes the page holds: the program's memory, and its script heap after a collection where the
// browser's protocol tells it (Chromium's only; 0 elsewhere).
async function memoryOf(page, cdp) {
  const wasm = await page.evaluate(() => window.vekaPage.module.HEAPU8.length);
  if (cdp === null) return { script: 0, wasm };
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return { script: usedSize, wasm };
}

test('a 10 MB paste in keyboard sending keeps the page responsive, its memory bounded, and F1 at hand', async () => {
  const { page, problems } = await openPage(shared.browser, shared.site.url);
  const cdp = isChromium ? await page.context().newCDPSession(page) : null;
  await startToMainMenu(page);
  await page.keyboard.press('4');
  await waitForScreenText(page, 'Advanced Training Menu');
  await page.keyboard.press('1');
  await waitForText(page, 15, 22, 'Hit The F1 Key To Return To The Menu');
  const before = await memoryOf(page, cdp);

  // The text is made in the page: the driver would take long to send it.
  const { pasteMs, lateMs, notice } = await page.evaluate(async (bytes) => {
    // The longest gap between timer callbacks asked for every 10 ms, while the program takes
    // the paste and sends it.
    let last = performance.now();
    let lateMs = 0;
    const watch = setInterval(() => {
      const now = performance.now();
      lateMs = Math.max(lateMs, now - last - 10);
      last = now;
    }, 10);
    const data = new DataTransfer();
    data.setData('text/plain', 'PARIS '.repeat(Math.floor(bytes / 6)));
    const began = performance.now();
    // Set by hand: Firefox empties the clipboard of a paste event that a script makes.
    const event = new ClipboardEvent('paste', { bubbles: true });
    Object.defineProperty(event, 'clipboardData', { value: data });
    window.dispatchEvent(event);
    const pasteMs = performance.now() - began;
    await new Promise((resolve) => setTimeout(resolve, 3000));
    clearInterval(watch);
    return { pasteMs, lateMs, notice: document.getElementById('notice').textContent };
  }, kPasteBytes);
  figure(`a ${kPasteBytes / kMiB} MB paste: the paste event handled in (ms)`, pasteMs.toFixed(1));
  figure('the longest a 10 ms timer was late meanwhile (ms)', lateMs.toFixed(1));
  assert.ok(pasteMs < 250, `the paste held the page ${pasteMs} ms`);
  assert.ok(lateMs < 250, `the page did not answer for ${lateMs} ms`);
  assert.equal(notice, 'The paste was too long to keep whole: VEKA took its first 65536 keys and dropped the rest.');

  // The paste is being sent: the echo shows its letters.
  const echo = await page.evaluate(() => Array.from(document.querySelectorAll('#mirror > div'), (d) => d.textContent).join(''));
  assert.match(echo, /PARIS/);

  const after = await memoryOf(page, cdp);
  const grew = { script: (after.script - before.script) / kMiB, wasm: (after.wasm - before.wasm) / kMiB };
  figure('memory grown with the paste kept: script heap, program (MB)', `${grew.script.toFixed(1)} ${grew.wasm.toFixed(1)}`);
  // The kept keys cost a few MB in the program; the page keeps a fixed block and nothing of the
  // pasted text once it has been read.
  assert.ok(grew.script < 4 && grew.wasm < 8, JSON.stringify(grew));

  // Keyboard sending reads a key between two symbols: a PARIS letter with its gaps is at most
  // 16 ticks; the screen's redraw takes a moment more.
  const pressed = Date.now();
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu', 5000);
  const f1Seconds = (Date.now() - pressed) / 1000;
  figure('F1 after the paste: the menu back in (s)', f1Seconds.toFixed(2));
  assert.ok(f1Seconds < 16 * kTickSeconds + 0.3, `F1 took ${f1Seconds} s`);
  assert.deepEqual(problems, []);
});
