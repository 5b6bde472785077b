// What every browser test needs: the built static folder served on localhost, a headless
// browser (Chromium, or Firefox when VEKA_BROWSER=firefox), and the page brought to the point
// where the program runs.

import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { after, before } from 'node:test';

import { chromium } from 'playwright-core';

import { launchFirefox } from './firefox.mjs';

export const kBrowserName = process.env.VEKA_BROWSER ?? 'chromium';
export const isChromium = kBrowserName === 'chromium';

const here = fileURLToPath(new URL('.', import.meta.url));
export const kSiteFolder = resolve(process.env.VEKA_SITE ?? join(here, '../../../build-web/site'));
// Screenshots: Chromium's in the folder, Firefox's in a folder of their own inside it.
export const kArtifacts = join(resolve(process.env.VEKA_WEB_ARTIFACTS ?? join(here, '../../../build-web/test-artifacts')),
                               isChromium ? '' : 'firefox');
// Made here, so any test file may be the first to keep a screenshot.
mkdirSync(kArtifacts, { recursive: true });


const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.txt': 'text/plain',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// The tests' own probe of the sound module (tests/web/probe): this test server serves it beside
// the site, under a path of its own, so the site's folder never holds it.
const kProbePath = '/veka-test-probe/';
const kProbeFolder = fileURLToPath(new URL('../probe/', import.meta.url));

function fileOf(folder, path) {
  if (path.startsWith(kProbePath)) return { root: kProbeFolder, file: normalize(join(kProbeFolder, path.slice(kProbePath.length))) };
  return { root: folder, file: normalize(join(folder, path.endsWith('/') ? path + 'index.html' : path)) };
}

// Serves the folder as any static host would: files only, nothing computed.
export async function serveSite(folder = kSiteFolder) {
  if (!existsSync(join(kSiteFolder, 'index.html'))) {
    throw new Error(`${kSiteFolder} has no index.html: build the web edition first`);
  }
  let offline = false;
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const { root, file } = fileOf(folder, path);
    if (offline) {
      request.socket.destroy();
      return;
    }
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://localhost:${server.address().port}/`,
    port: server.address().port,
    // A server that drops every request, as a network that is gone.
    setOffline: (value) => { offline = value; },
    close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
  };
}

export function browserPath() {
  if (process.env.VEKA_CHROMIUM && isChromium) return process.env.VEKA_CHROMIUM;
  const names = isChromium ? ['chromium', 'chromium-browser', 'google-chrome'] : ['firefox-esr', 'firefox'];
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`no ${kBrowserName} found on PATH`);
}

// `loopbackHost`: a host name that the browser finds on 127.0.0.1 (no other name server asked),
// for a page that is not a secure context.
export async function launchBrowser({ loopbackHost = null } = {}) {
  if (!isChromium) {
    return launchFirefox({
      executablePath: browserPath(),
      env: process.env,
      prefs: loopbackHost ? { 'network.dns.localDomains': loopbackHost } : {},
    });
  }
  const args = loopbackHost ? [`--host-resolver-rules=MAP ${loopbackHost} 127.0.0.1`] : [];
  return chromium.launch({
    executablePath: browserPath(),
    headless: true,
    // The driver mutes the browser unless told not to; the tests capture the page's sound.
    ignoreDefaultArgs: ['--mute-audio'],
    args: ['--autoplay-policy=no-user-gesture-required', '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', ...args],
  });
}

// A page in a window of `width` x `height` css pixels at `scale` device pixels each; `touch`
// makes it a phone's (touch events, no keyboard as far as the page can tell).
// `withoutSound`: as in a browser that has no audio worklets.
export async function openPage(browser, url,
                               { width = 1000, height = 820, scale = 1, touch = false, withoutSound = false } = {}) {
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch,
  });
  const page = await context.newPage();
  if (withoutSound) await page.addInitScript(() => { delete window.AudioWorkletNode; });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(url);
  return { page, problems };
}

// The row's text as the page shows it, row from 1.
export async function rowText(page, row) {
  return page.evaluate((r) => document.querySelectorAll('#mirror > div')[r - 1].textContent, row);
}

export async function screenText(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#mirror > div'), (d) => d.textContent));
}

// Waits until `text` stands on `row` at `column` (from 1).
export async function waitForText(page, row, column, text, timeout = 15000) {
  await page.waitForFunction(
    ([r, c, t]) => document.querySelectorAll('#mirror > div')[r - 1]?.textContent.substr(c - 1, t.length) === t,
    [row, column, text], { timeout, polling: 20 });
}

// Loads the page, gives the start gesture and waits for the title's last line.
export async function startToTitle(page) {
  await page.waitForFunction(() => window.vekaPage?.timings.moduleReady !== null, null, { timeout: 20000 });
  await page.keyboard.press('Enter');
  // The title takes 12-14 s in Firefox by itself; with the other browser's suite beside it, once
  // more than 20 s. How long it takes is checked where it matters, not here.
  try {
    await waitForText(page, 21, 28, 'PRESS ANY KEY TO CONTINUE', 45000);
  } catch (error) {
    throw new Error(`the title did not end within 45 s; the page then: ${JSON.stringify(await startState(page))}`,
      { cause: error });
  }
  await page.evaluate(() => { window.titleDone = performance.now(); });
}

// What a start that did not come through had got to: the curtain, the sound, the page's timings
// and the title's last row.
async function startState(page) {
  return page.evaluate(() => {
    const audio = window.vekaPage?.audio();
    const rows = document.querySelectorAll('#mirror > div');
    return {
      curtain: document.getElementById('curtain')?.hidden ? null : document.getElementById('curtain-text')?.textContent,
      sound: !audio ? 'not opened' : { hasSound: audio.hasSound, state: audio.context?.state ?? null },
      timings: window.vekaPage?.timings,
      now: performance.now(),
      row21: rows[20]?.textContent ?? null,
    };
  }).catch((error) => `unreadable (${error.message})`);
}

export async function startToMainMenu(page) {
  await startToTitle(page);
  await page.keyboard.press('Space');
  await waitForText(page, 3, 25, 'Telvanor Menu');
}

// What the program put into a cell: its code page 437 code and colours.
export async function cellAt(page, row, column) {
  return page.evaluate(([r, c]) => window.vekaPage.view.cellAt(r, c), [row, column]);
}

// The colours of every device pixel of a cell as drawn on the canvas, row by row, as '#rrggbb'.
export async function cellPixels(page, row, column) {
  return page.evaluate(([r, c]) => {
    const view = window.vekaPage.view;
    const box = view.cellBox(r, c);
    const data = view.canvas.getContext('2d').getImageData(box.x, box.y, box.width, box.height).data;
    const hex = (i) => '#' + [0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, '0')).join('');
    return Array.from({ length: box.height }, (_, y) => Array.from({ length: box.width }, (_, x) => hex(4 * (y * box.width + x))));
  }, [row, column]);
}

export async function pressKeys(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// Waits until `text` stands anywhere on the screen.
export async function waitForScreenText(page, text, timeout = 5000) {
  await page.waitForFunction((t) => Array.from(document.querySelectorAll('#mirror > div'), (d) => d.textContent).some((r) => r.includes(t)),
                             text, { timeout, polling: 20 });
}

// A finger on the page at (x, y) css pixels for `ms` milliseconds.
export async function holdTouch(page, x, y, ms) {
  if (!isChromium) {
    await page.raw.touchscreen.touchStart(x, y);
    await page.waitForTimeout(ms);
    await page.raw.touchscreen.touchEnd();
    return;
  }
  const session = await page.context().newCDPSession(page);
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await page.waitForTimeout(ms);
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
}

// The before and after hooks of a test file whose tests share one browser: the site served, the
// browser started, and then `ready` given them. Gives { site, browser }, filled in before the
// first test.
export function shareBrowser(ready = async () => {}) {
  const shared = {};
  before(async () => {
    shared.site = await serveSite();
    shared.browser = await launchBrowser();
    await ready(shared);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}

// The same for a test file whose tests share one page too: the page opened with `options` (as
// openPage takes them) and handed to `setup` with its problems.
export function sharePage(options, setup) {
  return shareBrowser(async ({ site, browser }) => setup(await openPage(browser, site.url, options)));
}
