// The page's own sound, captured sample-exact: a random code test decodes (by multimon-ng) to
// what its echo showed, with every edge on the tick grid; the straight key held with Alt for a
// second is one tone of 18 or 19 ticks, and so after the key was up long enough for the screen to
// wait for it; a key in keyboard sending is heard after the output's latency, and Tone returns
// when it is; with PAUSE 0 the gaps stay one tick.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  isChromium, kSiteFolder, launchBrowser, openPage, pressKeys, serveSite, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';
import {
  decodeMorse, edgesOf, kTickSeconds, recordScreens, recordedScreens, startCapture, stopCapture,
} from '../lib/sound.mjs';

const figure = (name, value) => console.log(`figure: ${name}: ${value}`);

let site;
let browser;
let page;
let problems;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  ({ page, problems } = await openPage(browser, site.url));
  await startToMainMenu(page);
  assert.equal(await page.evaluate(() => window.vekaPage.audio().hasSound), true, 'the page has sound');
  // At the output's own rate the browser does not resample the sound, and the output's timestamp
  // stays steady.
  const rates = await page.evaluate(async () => {
    const own = new AudioContext();
    const rate = own.sampleRate;
    await own.close();
    return { page: window.vekaPage.audio().context.sampleRate, output: rate };
  });
  assert.equal(rates.page, rates.output, 'the sound runs at the output\'s own rate');
  await page.keyboard.press('4');
  await waitForScreenText(page, 'Advanced Training Menu');
});

after(async () => {
  await browser?.close();
  await site?.close();
});


test('a random code test sounds what its echo shows, every edge on the tick grid', async () => {
  await recordScreens(page);
  await startCapture(page);
  await page.keyboard.press('2');
  await waitForText(page, 10, 20, 'Prepare To Copy Computer Generated Test');
  // About twenty letters.
  await page.waitForTimeout(18000);
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');
  await page.waitForTimeout(400);
  const run = await stopCapture(page);

  const screens = await recordedScreens(page);
  const lastEcho = screens.findLast((rows) => !rows.some((r) => r.includes('Advanced Training Menu')));
  // The echo fills the rows from the top; the prompt stands on row 22.
  const echoed = lastEcho.slice(0, 21).join('').replace(/\s+/g, '');
  assert.match(echoed, /^[A-Z]{15,}$/);
  const heard = decodeMorse(run.samples, run.sampleRate).replace(/\s+/g, '');
  assert.equal(heard, echoed);

  const edges = edgesOf(run);
  assert.ok(edges.length >= echoed.length, `${edges.length} tones for ${echoed.length} letters`);
  const stray = edges.filter((e) => e.strayFrame !== null);
  assert.deepEqual(stray.map((e) => e.strayFrame), [], 'sound between the tones');
  const worst = Math.max(...edges.flatMap((e) => [Math.abs(e.onsetErrorToTicks), Math.abs(e.endErrorToTicks)]));
  figure(`random code test: largest tone edge error against the tick grid (samples at ${run.sampleRate / 1000} kHz)`,
         worst.toFixed(3));
  assert.ok(worst <= 1, `an edge ${worst} samples off the tick grid`);
});

// Opens the straight key screen, holds Alt for a second after `upMs` with the key up, and checks
// that one tone of 18 or 19 ticks sounded, its edges on the grid; gives the capture and the tone.
// Each tick's request must reach the audio thread before the tick before it has been rendered,
// and the page makes it only once that tick is heard: the output's latency leaves it the rest of
// the tick (Firefox's 46 ms, 9 ms). A request that came later, the page's thread held up (a
// machine loaded by the other suites: seen once in Firefox, 19 ms), starts its tick as it arrives,
// so the tone breaks there for as long; such a break is shown and the whole ticks on either side
// still count. A break anywhere else, or more than two, fails.
async function altHeldForASecond(upMs, name) {
  // From before the screen starts its run of one-tick pieces, so the whole run is on the grid.
  await startCapture(page);
  await page.keyboard.press('6');
  await waitForScreenText(page, 'Simulate Straight Key');
  await page.waitForTimeout(upMs);
  await page.keyboard.down('Alt');
  await page.waitForTimeout(1000);
  await page.keyboard.up('Alt');
  await page.waitForTimeout(500);
  const run = await stopCapture(page);
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');

  const edges = edgesOf(run);
  const breaks = edges.slice(1);
  assert.ok(edges.length >= 1 && breaks.length <= 2 && breaks.every((e) => e.span.tones[0].startedOnArrival),
            `${edges.length} tones: ${run.commands.map((c) => `${c.frame} ${c.type} ${c.frequency}`).join(', ')}`);
  const pieces = edges.map((edge) => (edge.measuredEnd - edge.onset) / run.sampleRate / kTickSeconds);
  const ticks = pieces.reduce((sum, piece) => sum + piece, 0);
  figure(`straight key: ${name} sounded (ticks)`, pieces.map((piece) => piece.toFixed(3)).join(' + '));
  if (breaks.length > 0) {
    figure(`straight key: ${name}: breaks after a request that came late (ms)`,
           breaks.map((e, i) => ((e.onset - edges[i].measuredEnd) / run.sampleRate * 1000).toFixed(1)).join(' '));
  }
  assert.ok(pieces.every((piece) => Math.abs(piece - Math.round(piece)) < 0.01), `pieces of ${pieces.join(', ')} ticks`);
  assert.ok(Math.abs(ticks - 18) < 0.01 || Math.abs(ticks - 19) < 0.01, `${ticks} ticks`);
  for (const edge of edges) {
    assert.equal(edge.strayFrame, null);
    assert.ok(Math.abs(edge.onsetErrorToTicks) <= 1 && Math.abs(edge.endErrorToTicks) <= 1,
              JSON.stringify({ ...edge, span: undefined }));
  }
  return { run, edge: edges[0] };
}

test('the straight key held with Alt for one second sounds one tone of 18 or 19 ticks', async () => {
  await altHeldForASecond(500, 'Alt held 1 s');
});

test('held again after the key was up for two seconds, while the screen waits for it, the same', async () => {
  const { run, edge } = await altHeldForASecond(2500, 'Alt held 1 s after 2.5 s up');
  // Looking every tick, the 2.5 s up would be some 45 requests of a tick of silence; waiting,
  // the second of looks before the wait and the silence after it.
  const beforeTheTone = run.commands.filter((c) => c.type === 'tone' && c.frame < edge.onset).length;
  figure('straight key: sound requests in the 2.5 s up', beforeTheTone);
  assert.ok(beforeTheTone <= 30, `${beforeTheTone} requests while the key was up`);
});

// When the tone of request `r` was rendered, on the page's clock: every block's report reaches the
// page after the block was rendered, never before, so the earliest over the half second from the
// tone's start (all in one run of the context, which is suspended only after a second of quiet)
// tells it, more closely than the page could while it waited.
function renderedAt(run, r) {
  const start = run.starts.findLast((s) => s.id === r.id).frame;
  const zeros = run.blockReports.filter(([frame]) => frame > start && frame <= start + run.sampleRate / 2)
    .map(([frame, ms]) => ms - (frame / run.sampleRate) * 1000);
  return Math.min(...zeros) + (start / run.sampleRate) * 1000;
}

// The output's renders and the looks of a tone that waits for its timestamp come about this far apart.
const { STAMP_EVERY_MS } = await import(pathToFileURL(join(kSiteFolder, 'veka_output_clock.js')).href);
const kLongestReturnAfterAResumeMs = 3 * STAMP_EVERY_MS;

test('a key typed in keyboard sending is heard after the output\'s latency, and Tone returns then', async () => {
  await page.keyboard.press('1');
  await waitForText(page, 15, 22, 'Hit The F1 Key To Return To The Menu');
  await page.evaluate(() => {
    window.keyTimes = [];
    window.addEventListener('keydown', (event) => window.keyTimes.push(event.timeStamp), true);
    // How long each start of the suspended sound takes, for the figure below.
    const { context } = window.vekaPage.audio();
    const resume = context.resume.bind(context);
    window.resumeMs = [];
    context.resume = () => {
      const began = performance.now();
      return resume().finally(() => window.resumeMs.push(performance.now() - began));
    };
  });
  await startCapture(page);
  // Now and then after a pause long enough for the quiet sound to be suspended.
  const pauses = [350, 1700, 400, 450, 1900, 500, 550, 600];
  for (const pause of pauses) {
    await page.keyboard.press('e');
    await page.waitForTimeout(pause);
  }
  const run = await stopCapture(page);
  const keyTimes = await page.evaluate(() => window.keyTimes);
  const resumeMs = await page.evaluate(() => window.resumeMs);
  figure('keyboard sending: the suspended sound started again in (ms)', resumeMs.map((ms) => ms.toFixed(1)).join(' '));
  const { trailing, latencyMs } = await page.evaluate(() => {
    const { clock, context } = window.vekaPage.audio();
    return { trailing: clock.trailing, latencyMs: (context.baseLatency + context.outputLatency) * 1000 };
  });
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');

  // Each request: its id, its frequency, when it was let go after the call, and whether it sounded.
  const asked = run.requests.map((r) => [r.id, r.frequency, Math.round(r.startedMs - r.calledMs), run.starts.some((s) => s.id === r.id)]);
  assert.equal(edgesOf(run).length, pauses.length, `one dit for each key: ${JSON.stringify(asked)}`);
  const dits = run.requests.filter((r) => r.frequency === 1000);
  assert.equal(dits.length, pauses.length);
  // Tone returns when its dit is heard: its first frame at the output, by the output's timestamp,
  // or where that only trails the rendering (Firefox's), the stated latency after the rendering.
  const heardMs = (r) => (trailing ? renderedAt(run, r) + latencyMs : r.heardMs);
  const afterHeard = dits.map((r) => r.startedMs - heardMs(r));
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  figure('keyboard sending: Tone returned after its dit was heard, median and most (ms)',
         `${median(afterHeard).toFixed(2)} ${Math.max(...afterHeard).toFixed(2)}`);
  // The page's clock is coarsened to 0.1 ms. A worker's timer is rarely more than a millisecond
  // late, and with the other browser's suite running beside this one half of them were seen just
  // over it (1.03 ms). After a pause long enough for the sound to be suspended, the output's
  // timestamp settles only with the second render of the new run, and the tone waits a look of
  // 11 ms past that rather than go early, so such a return may come two renders and a look after
  // the dit is heard: 33 ms. Seen in Chromium: 14-15 ms, 4 ms in other runs, and once in CI, with
  // the other suites beside it, 24.5 and 26.5 ms.
  // Firefox's clock moves in whole milliseconds, with a jitter that rounds a moment to either
  // step, and there the reference and the return are both read off it: the earliest of the
  // test's block reports and of the page's own looks at the rendering, which are not the same
  // looks, and the moment of the return. So the two may be a step apart each way: in about 30
  // runs here, alone and under load, and one on the CI machine, they were -1.29 to +3.10 ms
  // apart, the median of a run up to 2.02.
  const clockStep = await page.evaluate(() => {
    const first = performance.now();
    let next = first;
    while (next === first) next = performance.now();
    return next - first;
  });
  const readsApart = 2 * clockStep;
  assert.ok(Math.min(...afterHeard) >= -Math.max(0.2, readsApart), `returned early: ${afterHeard.map((d) => d.toFixed(2))}`);
  assert.ok(median(afterHeard) <= 2 + readsApart && Math.max(...afterHeard) <= kLongestReturnAfterAResumeMs, `${afterHeard.map((d) => d.toFixed(2))}`);
  // From the key to the dit heard: the output's latency and a little more.
  const delays = dits.map((r, i) => heardMs(r) - keyTimes[i]);
  const sorted = [...delays].sort((a, b) => a - b);
  figure('keyboard sending: key to its dit heard, median and most (ms)',
         `${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ${sorted.at(-1).toFixed(1)}`);
  figure('audio context: base and output latency (ms)', latencyMs.toFixed(1));
  // A suspended context starting again adds its start to it: in Firefox the first dit after a
  // quiet spell was heard 0.3-3 ms more than the stated latency (42-47 ms) after the resume that
  // started it had ended (resumes of 14-56 ms), and the other dits within 7 ms of that latency.
  const longestResumeMs = Math.max(0, ...resumeMs);
  assert.ok(sorted[0] > 0 && sorted.at(-1) < latencyMs + longestResumeMs + 15,
            `delays ${delays.map((d) => d.toFixed(1))}, the resumes ${resumeMs.map((ms) => ms.toFixed(1))}`);
  assert.deepEqual(problems, []);
});

// The cut lands on the program's timeline: with PAUSE 0 every symbol ends with a cut of its last
// gap and one tick of silence, so in the character parade every gap, inside a symbol and between
// two, is one tick, however long the cut's message takes to reach the audio thread.
test('with PAUSE 0 the parade keeps every gap at one tick, to within 1/32 tick', async () => {
  // A page of its own, from the main menu.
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

  const edges = edgesOf(run);
  const tick = kTickSeconds * run.sampleRate;
  // The gaps between tones heard in the parade; the last tone may have been cut by F1. A tone
  // whose request reached the audio thread only after the silence before it had ended starts as
  // it arrives, and a cut that came after the space it was to end had ended leaves that space
  // whole: either gap is as long as the page's thread was held up (a machine loaded by the other
  // suites, seen in about one run in five: one gap 6 ms long; a page held up for 90 ms now and
  // then gives both kinds), wherever the cut fell, so it is shown and left out of the bound.
  const measured = edges.slice(1).map((edge, i) => {
    const first = edge.span.tones[0];
    return { ticks: (edge.onset - edges[i].measuredEnd) / tick, heldUp: first.startedOnArrival || first.afterLateCut };
  });
  const gaps = measured.filter((gap) => !gap.heldUp).map((gap) => gap.ticks);
  const heldUp = measured.filter((gap) => gap.heldUp).map((gap) => gap.ticks.toFixed(3));
  assert.ok(gaps.length >= 30, `${gaps.length} gaps`);
  const worst = Math.max(...gaps.map((g) => Math.abs(g - 1)));
  figure('PAUSE 0: gaps measured in the samples (ticks, least / most)',
         `${Math.min(...gaps).toFixed(4)} / ${Math.max(...gaps).toFixed(4)} of ${gaps.length}`);
  figure('PAUSE 0: gaps after a request or a cut that came late (ticks)', heldUp.length > 0 ? heldUp.join(' ') : 'none');
  // A cut lands where the program's timeline is: its silence's start plus the program's own time
  // since, read off the page's clock; the edges are measured to a sample. Firefox gives a page its
  // clock in whole milliseconds with a jitter, so there the time since may be two of its steps off
  // (seen: gaps in steps of 1 ms, one of 2 ms).
  const clockStepTicks = isChromium ? 0 : (2 / 1000) / kTickSeconds;
  assert.ok(worst <= 1 / 32 + clockStepTicks, `a gap ${worst.toFixed(4)} ticks off one tick: ${gaps.map((g) => g.toFixed(3)).join(' ')}`);
  assert.deepEqual(edges.filter((e) => e.strayFrame !== null).map((e) => e.strayFrame), [], 'sound between the tones');
  assert.deepEqual(problems, []);
});
