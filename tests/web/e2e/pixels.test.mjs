// Every character wholly in its cell and every line on whole device pixels, at the window sizes
// and pixel ratios learners have: the screen's canvas read back, and compared with what the
// browser puts on the display (a screenshot), for every code page 437 character that draws.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  kArtifacts, openPage, shareBrowser, startToMainMenu, waitForScreenText,
} from '../lib/harness.mjs';

// Window sizes (css pixels) and device pixel ratios.
const kWindows = [
  [1366, 768, 1], [1440, 900, 1], [1000, 500, 1], [1024, 768, 1], [390, 844, 1], [800, 600, 1],
  [1280, 720, 1], [1920, 1080, 1], [1366, 768, 1.25], [1000, 500, 1.5], [800, 600, 2], [390, 844, 1.5],
];

let look;

const shared = shareBrowser(async ({ site, browser }) => {
  // The program's own colours and code page 437 characters, as it hands them to the page.
  const { page } = await openPage(browser, site.url);
  await startToMainMenu(page);
  look = await page.evaluate(() => ({
    colors: window.vekaPage.view.colors.map((c) => Number.parseInt(c.slice(1), 16)),
    characters: window.vekaPage.view.characters.map((c) => c.codePointAt(0)),
  }));
  await page.context().close();
});

// Puts every character that draws (all but the blanks) into a cell of its own, white on black,
// with blank cells round it; gives the canvas's geometry and, per cell, how many of its device
// pixels differ from black.
function drawEveryCharacter({ colors, characters }) {
  const view = window.vekaPage.view;
  view.setPalette(colors);
  view.setCharacters(characters);
  const codes = [];
  for (let code = 1; code < 256; ++code) if (view.characters[code].trim() !== '') codes.push(code);
  const video = new Uint8Array(4000);
  const placed = new Map();
  codes.forEach((code, n) => {
    const row = 2 * Math.floor(n / 40) + 1;
    const column = 2 * (n % 40) + 1;
    placed.set((row - 1) * 80 + column - 1, code);
  });
  for (let i = 0; i < 2000; ++i) {
    video[2 * i] = placed.get(i) ?? 0x20;
    video[2 * i + 1] = 0x0f;
  }
  view.present(video, 0, 1, 1, false);
  const { width, height } = view.canvas;
  const data = view.canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const lit = [];
  for (let row = 1; row <= 25; ++row) {
    for (let column = 1; column <= 80; ++column) {
      const box = view.cellBox(row, column);
      let count = 0;
      for (let y = box.y; y < box.y + box.height; ++y) {
        for (let x = box.x; x < box.x + box.width; ++x) {
          const p = 4 * (y * width + x);
          if (data[p] | data[p + 1] | data[p + 2]) ++count;
        }
      }
      lit.push(count);
    }
  }
  const rect = view.canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  const rows = Array.from(document.querySelectorAll('#mirror > div'), (d) => d.textContent);
  const expectedRows = Array.from({ length: 25 }, (_, r) =>
    Array.from({ length: 80 }, (_, c) => view.characters[video[2 * (r * 80 + c)]]).join(''));
  // The text layer's rows lie over the rows of cells, their text as wide as the screen (device
  // pixels, within one).
  const misplaced = [];
  Array.from(document.querySelectorAll('#mirror > div')).forEach((row, r) => {
    const range = document.createRange();
    range.selectNodeContents(row);
    const text = range.getBoundingClientRect();
    const box = row.getBoundingClientRect();
    const [top, bottom] = [box.top, box.bottom].map((y) => (y - rect.top) * ratio);
    const [near, far] = [text.left, text.right].map((x) => (x - rect.left) * ratio);
    const off = [top - view.ys[r], bottom - view.ys[r + 1], near, far - width];
    if (off.some((d) => Math.abs(d) > 1)) {
      misplaced.push(`row ${r + 1} off by ${off.map((d) => d.toFixed(1)).join(' ')}`);
    }
  });
  return {
    misplaced,
    placed: [...placed], lit, ratio, width, height, rowsMatch: rows.every((t, r) => t === expectedRows[r]),
    device: { left: rect.left * ratio, top: rect.top * ratio, width: rect.width * ratio, height: rect.height * ratio },
  };
}

// The device pixels the browser shows where the canvas lies, against the canvas's own.
async function displayedDiffers(page) {
  const shot = await page.screenshot({ type: 'png' });
  return page.evaluate(async ({ png }) => {
    const rect = window.vekaPage.view.canvas.getBoundingClientRect();
    const box = { left: Math.round(rect.left * devicePixelRatio), top: Math.round(rect.top * devicePixelRatio) };
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const shown = new OffscreenCanvas(image.width, image.height).getContext('2d');
    shown.drawImage(image, 0, 0);
    const canvas = window.vekaPage.view.canvas;
    const own = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = shown.getImageData(box.left, box.top, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < own.length; i += 4) {
      if (own[i] !== seen[i] || own[i + 1] !== seen[i + 1] || own[i + 2] !== seen[i + 2]) ++differing;
    }
    return differing;
  }, { png: shot.toString('base64') });
}

test('every character draws inside its own cell, on whole device pixels, at every window size', async () => {
  const faults = [];
  for (const [width, height, scale] of kWindows) {
    const size = `${width}x${height}@${scale}`;
    const { page, problems } = await openPage(shared.browser, shared.site.url, { width, height, scale });
    await page.waitForFunction(() => window.vekaPage?.timings.moduleReady !== null, null, { timeout: 20000 });
    // Settled: the curtain gone, the fonts loaded, the layout done.
    await page.evaluate(async () => {
      document.getElementById('curtain').hidden = true;
      await document.fonts.ready;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    });
    const drawn = await page.evaluate(drawEveryCharacter, look);
    const { device } = drawn;
    for (const [name, value] of Object.entries(device)) {
      if (Math.abs(value - Math.round(value)) > 1e-6) faults.push(`${size}: the canvas's ${name} is ${value} device pixels`);
    }
    if (device.width !== drawn.width || device.height !== drawn.height) {
      faults.push(`${size}: a canvas of ${drawn.width}x${drawn.height} shown as ${device.width}x${device.height}`);
    }
    const codeAt = new Map(drawn.placed);
    drawn.lit.forEach((count, i) => {
      const code = codeAt.get(i);
      if (code !== undefined && count === 0) faults.push(`${size}: code ${code.toString(16)} draws nothing`);
      if (code === undefined && count > 0) faults.push(`${size}: ${count} lit pixels in blank cell ${i}`);
    });
    if (!drawn.rowsMatch) faults.push(`${size}: the text layer differs from the drawing`);
    if (drawn.misplaced.length > 0) faults.push(`${size}: text layer ${drawn.misplaced.slice(0, 3).join(', ')}`);
    const differing = await displayedDiffers(page);
    if (differing > 0) faults.push(`${size}: ${differing} device pixels on the display differ from the canvas`);
    assert.deepEqual(problems, [], size);
    await page.context().close();
  }
  assert.deepEqual(faults, []);
});

test('the bar over AR on Ham Talk page 2 is a solid line of the cell width', async () => {
  const { page } = await openPage(shared.browser, shared.site.url, { width: 1366, height: 768 });
  await startToMainMenu(page);
  await page.screenshot({ path: join(kArtifacts, 'main-menu-1366x768.png') });
  await page.keyboard.press('5');
  await waitForScreenText(page, '3. Learn Ham Talk');
  await page.keyboard.press('3');
  await waitForScreenText(page, 'Ham Talk');
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Write Them Side By Side:');
  await page.screenshot({ path: join(kArtifacts, 'ham-talk-page-2.png') });
  const rows = await page.evaluate(() => Array.from(document.querySelectorAll('#mirror > div'), (d) => d.textContent));
  const column = rows[18].indexOf('__') + 1;
  assert.ok(column > 0, 'the bar stands on row 19');
  // Each underscore lights one band of whole pixel rows across the whole cell, the same in both.
  const bands = await page.evaluate(([c]) => {
    const view = window.vekaPage.view;
    return [c, c + 1].map((col) => {
      const box = view.cellBox(19, col);
      const data = view.canvas.getContext('2d').getImageData(box.x, box.y, box.width, box.height).data;
      const background = data.slice(0, 3).join();
      const lines = [];
      for (let y = 0; y < box.height; ++y) {
        const pixels = Array.from({ length: box.width }, (_, x) => data.slice(4 * (y * box.width + x), 4 * (y * box.width + x) + 3).join());
        if (pixels.every((p) => p !== background)) lines.push(y);
        else if (pixels.some((p) => p !== background)) lines.push(`partly lit ${y}`);
      }
      return lines;
    });
  }, [column]);
  assert.ok(bands[0].length >= 1 && bands[0].every((y) => typeof y === 'number'), `pixel rows ${bands[0]}`);
  assert.deepEqual(bands[1], bands[0]);
  await page.context().close();
});
