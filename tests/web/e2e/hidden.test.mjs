// A page without sound left running a random code test while another tab is in front: it is
// hidden (the browser says so), its own timers are slowed to about once a second (a plain timer
// loop beside it shows that), and yet every tone of the silent timing starts on time.
//
// Driven by puppeteer in both browsers: Chromium's driver of the other tests emulates focus for
// every page it opens, and a page so held is never hidden; puppeteer does not. Chromium is
// started without the switches that keep a background page's timers at full speed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import {
  browserPath, isChromium, launchBrowser, serveSite, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';
import { kTickSeconds } from '../lib/sound.mjs';

const kHiddenMs = 5000;
// Tone lengths come in 1/32 ticks.
const kUnitMs = (1000 * kTickSeconds) / 32;
// A worker's timer and the page's turn to run after it: 0 to 2 ms in both browsers, once in a
// while 18 ms in Firefox. A background page's own timers come up to a second late.
const kOnTimeMs = 50;
// Below this a background page's own timers were not slowed, and the test would prove nothing.
const kThrottledMs = 300;
const kKeepsBackgroundAwake = ['--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
                               '--disable-renderer-backgrounding'];
const figure = (name, value) => console.log(`figure: ${name}: ${value}`);

let site;
let browser;

// Two puppeteer pages of one browser: VEKA's, and one to bring in front of it.
async function openPages() {
  if (isChromium) {
    browser = await puppeteer.launch({
      executablePath: browserPath(), headless: true, ignoreDefaultArgs: kKeepsBackgroundAwake,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
    const context = await browser.createBrowserContext();
    return [await context.newPage(), await context.newPage()];
  }
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1000, height: 820 } });
  return [(await context.newPage()).raw, (await context.newPage()).raw];
}

// The few calls the harness's waits make, on a puppeteer page.
function driven(page) {
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForFunction: (fn, arg, options) => page.waitForFunction(fn, options, arg),
    keyboard: { press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key) },
  };
}

let tab; // the page that runs VEKA
let veka; // the same, for the harness's waits
let other;

before(async () => {
  site = await serveSite();
  [tab, other] = await openPages();
  // As a browser without audio worklets: the silent timing keeps the time.
  await tab.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
  await tab.bringToFront();
  await tab.goto(site.url);
  veka = driven(tab);
  await startToMainMenu(veka);
});

after(async () => {
  await browser?.close();
  await site?.close();
});

// Every tone from now on: when it was asked for, when the program was let go, and its units.
function logTones() {
  window.tones = [];
  window.vekaPage.audio().observe({
    requested: (id, frequency, units) => ({ asked: performance.now(), units }),
    released: (note) => { note.started = performance.now(); window.tones.push(note); },
    heard: () => {},
    lost: () => {},
  });
}

// A plain page timer every 50 ms: how late each came, in ms.
function timePageTimers() {
  window.timerLateness = [];
  let due = performance.now() + 50;
  const tick = () => {
    const now = performance.now();
    window.timerLateness.push(now - due);
    due = now + 50;
    window.pageTimer = setTimeout(tick, 50);
  };
  window.pageTimer = setTimeout(tick, 50);
}

// How late each tone started against its due time: a tone is due when the one before it is due to
// end (the exact sum of the lengths from the run's first tone, so a late tone cannot hide a drift),
// or when it is asked for if that is later.
function lateness(tones) {
  const late = [];
  let due = tones[0].started;
  for (let i = 1; i < tones.length; ++i) {
    due = Math.max(tones[i].asked, due + tones[i - 1].units * kUnitMs);
    late.push(tones[i].started - due);
  }
  return late;
}

test('in a hidden tab the random code test keeps its time, while the page\'s own timers are slowed', async () => {
  await veka.keyboard.press('4');
  await waitForScreenText(veka, 'Advanced Training Menu');
  await veka.evaluate(logTones);
  await veka.keyboard.press('2');
  await waitForText(veka, 10, 20, 'Prepare To Copy Computer Generated Test');
  await veka.waitForFunction(() => window.tones.length >= 2, null, { timeout: 15000, polling: 50 });

  await other.bringToFront();
  const hiddenAt = await veka.evaluate(() => {
    window.tones.splice(0, window.tones.length - 1);
    return performance.now();
  });
  await veka.evaluate(timePageTimers);
  await new Promise((resolve) => setTimeout(resolve, kHiddenMs));
  const seen = await veka.evaluate(() => ({
    visibility: document.visibilityState,
    tones: window.tones.splice(0),
    timerLateness: window.timerLateness,
  }));
  await veka.evaluate(() => clearTimeout(window.pageTimer));
  await tab.bringToFront();
  await veka.keyboard.press('F1');
  await waitForScreenText(veka, 'Advanced Training Menu');

  assert.equal(seen.visibility, 'hidden');
  const slowestTimer = Math.max(...seen.timerLateness);
  const late = lateness(seen.tones);
  const latest = Math.max(...late);
  figure('hidden tab: latest page timer, latest tone start of the silent timing (ms)',
         `${slowestTimer.toFixed(1)} ${latest.toFixed(1)}`);
  assert.ok(slowestTimer >= kThrottledMs, `the page's own timers came at most ${slowestTimer} ms late`);
  // Tones all through the hidden time, none late.
  assert.ok(latest <= kOnTimeMs, `a tone started ${latest} ms late: ${late.map((ms) => ms.toFixed(0))}`);
  assert.ok(seen.tones.length >= 20, `${seen.tones.length} tones`);
  assert.ok(seen.tones.at(-1).started >= hiddenAt + kHiddenMs - 1000, 'the tones went on to the end');
});
