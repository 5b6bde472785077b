// The page as a user meets it: the title, the main menu, help by F1 and by Escape-digit, the
// receiver panel, and the end of the program with a new start. Screenshots of the main menu and
// the receiver go to the test artifacts.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  cellAt, cellPixels, isChromium, kArtifacts, kSiteFolder, launchBrowser, openPage, rowText, screenText, serveSite, waitForScreenText,
  waitForText,
} from '../lib/harness.mjs';
import { startCapture, stopCapture } from '../lib/sound.mjs';

const kWhite = '#ffffff';
const kBlue = '#0000aa';
const kGrey = '#aaaaaa';
const kBlack = '#000000';

let site;
let browser;
let page;
let problems;

before(async () => {
  mkdirSync(kArtifacts, { recursive: true });
  site = await serveSite();
  browser = await launchBrowser();
  ({ page, problems } = await openPage(browser, site.url));
});

after(async () => {
  await browser?.close();
  await site?.close();
});

const figure = (name, value) => console.log(`figure: ${name}: ${value}`);

const frameTop = '╔' + '═'.repeat(78) + '╗';
const frameBottom = '╚' + '═'.repeat(78) + '╝';

test('the title falls into its box and waits, white on blue, its lines solid', async () => {
  await page.waitForFunction(() => window.vekaPage?.timings.moduleReady !== null, null, { timeout: 20000 });
  assert.match(await page.textContent('#curtain-text'), /key or click/);
  // Where the name stands, every time the screen changes.
  await page.evaluate(() => {
    window.nameRows = new Set();
    const rows = document.querySelectorAll('#mirror > div');
    new MutationObserver(() => rows.forEach((row, i) => {
      if (row.textContent.includes('V   E   K   A')) window.nameRows.add(i + 1);
    })).observe(document.getElementById('mirror'), { subtree: true, childList: true, characterData: true });
  });
  await page.keyboard.press('Enter');
  await waitForText(page, 21, 28, 'PRESS ANY KEY TO CONTINUE', 20000);
  // The key that started the page went no further: the title still waits for one.
  await page.waitForTimeout(400);
  assert.equal((await rowText(page, 21)).substr(27, 25), 'PRESS ANY KEY TO CONTINUE');

  const rows = await screenText(page);
  assert.equal(rows[0], frameTop);
  assert.equal(rows[22], frameBottom);
  for (let r = 2; r <= 22; ++r) assert.ok(rows[r - 1].startsWith('║') && rows[r - 1].endsWith('║'), `row ${r}`);
  assert.equal(rows[10], '║' + ' '.repeat(23) + '╔' + '═'.repeat(30) + '╗' + ' '.repeat(23) + '║');
  assert.equal(rows[13].substr(33, 13), 'V   E   K   A');
  assert.equal(rows[12].substr(47, 2), 'tm');
  assert.equal(rows[18], '║' + ' '.repeat(23) + '╚' + '═'.repeat(30) + '╝' + ' '.repeat(23) + '║');
  assert.equal(rows[23].trim() + rows[24].trim(), '');
  // The name fell row by row from above the box to its resting place.
  const fell = await page.evaluate(() => [...window.nameRows].sort((a, b) => a - b));
  assert.ok(fell.length >= 6 && fell.includes(5) && fell.includes(14), `the name stood on rows ${fell}`);

  // Every cell white on blue, and so on the canvas: blank cells blue, the lines white.
  const colours = await page.evaluate(() => {
    const seen = new Set();
    for (let r = 1; r <= 25; ++r) {
      for (let c = 1; c <= 80; ++c) {
        const cell = window.vekaPage.view.cellAt(r, c);
        seen.add(`${cell.fg}/${cell.bg}`);
      }
    }
    return [...seen];
  });
  assert.deepEqual(colours, ['15/1']);
  assert.deepEqual(new Set((await cellPixels(page, 5, 10)).flat()), new Set([kBlue]));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('surround')).backgroundColor),
               'rgb(0, 0, 170)');
  // The double line along the top: the pixel rows that are white in one cell are white across
  // the whole row of cells, and the corners take them on.
  const strip = [];
  for (let c = 1; c <= 80; ++c) strip.push(await cellPixels(page, 1, c));
  const whiteRows = (cell) => cell.map((line, y) => (line.every((p) => p === kWhite) ? y : -1)).filter((y) => y >= 0);
  const rails = whiteRows(strip[1]);
  assert.ok(rails.length >= 2, 'two rails in the top line');
  for (let c = 2; c <= 79; ++c) assert.deepEqual(whiteRows(strip[c - 1]), rails, `column ${c}`);
  for (const y of rails) assert.equal(strip[0][y].at(-1), kWhite, 'the corner joins the top line');
  for (const y of rails) assert.equal(strip[79][y][0], kWhite, 'the corner joins the top line');
  // And down the left side, from row 2 to row 22, the same pixel columns white all the way.
  const whiteColumns = (cell) => cell[0].map((_, x) => (cell.every((line) => line[x] === kWhite) ? x : -1)).filter((x) => x >= 0);
  const side = whiteColumns(await cellPixels(page, 2, 1));
  assert.ok(side.length >= 2, 'two rails in the side line');
  for (let r = 3; r <= 22; ++r) assert.deepEqual(whiteColumns(await cellPixels(page, r, 1)), side, `row ${r}`);
});

test('the main menu shows the time and date of the browser and its highlighted entry', async () => {
  await page.keyboard.press('Space');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  assert.equal(await rowText(page, 7), '║' + ' '.repeat(31) + '0. To Exit Program' + ' '.repeat(29) + '║');
  const shown = (await rowText(page, 3)).substr(9, 8);
  const browserTime = await page.evaluate(() => new Date().toTimeString().slice(0, 8));
  const seconds = (t) => t.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);
  assert.ok(Math.abs(seconds(browserTime) - seconds(shown)) <= 2, `shows ${shown} at ${browserTime}`);
  const date = await page.evaluate(() => {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${two(now.getMonth() + 1)}-${two(now.getDate())}-${now.getFullYear()}`;
  });
  assert.equal((await rowText(page, 3)).substr(66, 10), date);
  assert.deepEqual(await cellAt(page, 7, 33), { code: '0'.charCodeAt(0), fg: 0, bg: 7 });
  assert.deepEqual(await cellAt(page, 9, 33), { code: '1'.charCodeAt(0), fg: 15, bg: 1 });
  const highlighted = new Set((await cellPixels(page, 7, 34)).flat());
  assert.ok(highlighted.has(kGrey) && highlighted.has(kBlack), [...highlighted].join(' '));
  await page.screenshot({ path: join(kArtifacts, 'main-menu.png') });
});

// The browser's accounting of its processes is Chromium's own protocol; idle.test.mjs counts the
// wakes in both browsers.
test('the page loads quickly, is small, and costs next to nothing while the main menu waits', { skip: !isChromium }, async () => {
  const timings = await page.evaluate(() => window.vekaPage.timings);
  // The test gives the gesture as soon as the page is ready, as a quick user would.
  const toFirstScreen = timings.moduleReady + (timings.firstScreen - timings.gesture);
  figure('load to first screen (ms): ready, then gesture to first screen', `${toFirstScreen.toFixed(0)}: ` +
         `${timings.moduleReady.toFixed(0)} + ${(timings.firstScreen - timings.gesture).toFixed(0)}`);
  assert.ok(timings.moduleReady < 10000 && timings.firstScreen - timings.gesture < 3000, JSON.stringify(timings));

  const files = readdirSync(kSiteFolder).map((name) => [name, statSync(join(kSiteFolder, name)).size]);
  const bytes = files.reduce((sum, [, size]) => sum + size, 0);
  figure('static folder (bytes)', `${bytes} in ${files.length} files: ` +
         files.map(([name, size]) => `${name} ${size}`).join(', '));
  assert.ok(bytes < 2e6, `${bytes} bytes`);

  // The menu wakes as each second of its clock begins and redraws it; between those the page
  // sleeps. Measured over ten seconds, from the browser's own accounting of each process.
  const browserSession = await browser.newBrowserCDPSession();
  const pageSession = await page.context().newCDPSession(page);
  await pageSession.send('Performance.enable');
  const processes = async () => (await browserSession.send('SystemInfo.getProcessInfo')).processInfo;
  const scriptSeconds = async () => (await pageSession.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'ScriptDuration').value;
  await page.waitForTimeout(1500);
  const [before, scriptBefore, startedAt] = [await processes(), await scriptSeconds(), Date.now()];
  await page.waitForTimeout(10000);
  const [after, scriptAfter, seconds] = [await processes(), await scriptSeconds(), (Date.now() - startedAt) / 1000];
  const renderers = after.filter((p) => p.type === 'renderer').map((p) => {
    const earlier = before.find((q) => q.id === p.id);
    return earlier ? (p.cpuTime - earlier.cpuTime) / seconds : 0;
  });
  const renderer = Math.max(...renderers);
  const script = (scriptAfter - scriptBefore) / seconds;
  figure('main menu waiting: share of a core, renderer process and the page\'s own script (%)',
         `${(100 * renderer).toFixed(2)} ${(100 * script).toFixed(3)}`);
  assert.ok(renderer < 0.05 && script < 0.01, `renderer ${renderer}, script ${script}`);
  await browserSession.detach();
  await pageSession.detach();
});

test('help comes with F1..F5 and with Escape and a digit; a late digit is a digit', async () => {
  await page.evaluate(() => { window.notReloaded = true; });
  const cases = [
    { keys: ['F1'], row: 10, column: 20, text: 'The Introduction Option Gives You A Brief Welcome', back: ['F1'] },
    { keys: ['Escape', '2'], row: 9, column: 20, text: 'The Initial Setup Menu Selection Is Used', back: ['Escape', '1'] },
    // F5 reloads a page and F3 finds in it; here they are the program's.
    { keys: ['F5'], row: 3, column: 37, text: 'H E L P', back: ['F1'] },
    { keys: ['F3'], row: 9, column: 25, text: 'The Beginners Training Menu', back: ['F1'] },
    { keys: ['Escape', 'wait', '1'], row: 5, column: 10, text: 'W E L C O M E  To VEKA !', back: ['F1', 'F1'] },
  ];
  for (const { keys, row, column, text, back } of cases) {
    for (const key of keys) {
      if (key === 'wait') await page.waitForTimeout(1300);
      else await page.keyboard.press(key);
    }
    await waitForText(page, row, column, text, 5000);
    for (const key of back) {
      await page.keyboard.press(key);
      await page.waitForTimeout(150);
    }
    await waitForText(page, 7, 33, '0. To Exit Program', 5000);
    assert.ok(await page.evaluate(() => window.notReloaded), `${keys} reloaded the page`);
  }
});

test('the receiver panel is solid; F6 and F1 cut a reception short', async () => {
  await page.keyboard.press('5');
  await waitForScreenText(page, '6. QQ0Z MERIDOTUNE');
  await page.keyboard.press('6');
  await waitForScreenText(page, 'AUDIO MODE');
  const rows = await screenText(page);
  const cabinetTop = rows.findIndex((r) => r.includes('█▀▀▀▀'));
  assert.ok(cabinetTop >= 0, 'the cabinet is drawn');
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(kArtifacts, 'receiver.png') });
  // The cabinet's full blocks are solid white from edge to edge of their cells.
  const column = rows[cabinetTop].indexOf('█') + 1;
  assert.deepEqual(new Set((await cellPixels(page, cabinetTop + 1, column)).flat()), new Set([kWhite]));
  assert.deepEqual(new Set((await cellPixels(page, cabinetTop + 2, column)).flat()), new Set([kWhite]));

  // A station is found and sends; F6 in the middle of its sending scans on, F1 unplugs. Both
  // leave the reception by the receiver's exception, through every wait of the page.
  // A scan may take about 13 s before it finds a station, and a found station may begin with a
  // silence: half a minute of looks leaves a loaded machine room.
  const stationSends = async () => {
    for (let look = 0; look < 60; ++look) {
      await startCapture(page);
      await page.waitForTimeout(500);
      const run = await stopCapture(page);
      if (run.commands.some((c) => c.type === 'tone' && c.frequency >= 300 && c.frequency <= 3000)) return true;
    }
    return false;
  };
  await page.keyboard.press('F6');
  assert.ok(await stationSends(), 'a station was found and sends');
  await page.keyboard.press('F6');
  assert.ok(await stationSends(), 'after F6 in its sending, another station sends');
  // A key is looked at between a station's symbols and carriers, and a tune-up carrier lasts up
  // to six seconds; the unplugging takes three more.
  await page.keyboard.press('F1');
  await waitForScreenText(page, '6. QQ0Z MERIDOTUNE', 20000);
  await page.keyboard.press('0');
  await waitForText(page, 3, 25, 'Telvanor Menu', 5000);
  assert.deepEqual(problems, []);
});

test('entry 0 ends the program; the page says so and starts it again on request', async () => {
  await page.keyboard.press('0');
  await page.waitForSelector('#curtain:not([hidden])', { timeout: 5000 });
  assert.equal(await page.textContent('#curtain-text'), 'VEKA has ended.');
  assert.equal(await page.textContent('#curtain-button'), 'Start again');
  assert.equal((await screenText(page)).join('').trim(), '');
  // Cleared in the menu's background colour: no grey bar is left where the entry was.
  const left = await page.evaluate(() => {
    const view = window.vekaPage.view;
    const { data } = view.canvas.getContext('2d').getImageData(0, 0, view.canvas.width, view.canvas.height);
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    const backgrounds = new Set();
    for (let r = 1; r <= 25; ++r) for (let c = 1; c <= 80; ++c) backgrounds.add(view.cellAt(r, c).bg);
    return { colours: [...colours], backgrounds: [...backgrounds] };
  });
  assert.deepEqual(left, { colours: [0x0000aa], backgrounds: [1] });

  // With the program ended the canvas is the page's alone: every colour pair drawn exactly.
  const wrong = await page.evaluate(() => {
    const view = window.vekaPage.view;
    const video = new Uint8Array(4000);
    for (let i = 0; i < 128; ++i) {
      video[2 * i] = i % 2 === 0 ? 0xdb : 0x20;
      video[2 * i + 1] = (i % 16) | ((Math.floor(i / 16) % 8) << 4);
    }
    view.present(video, 3, 1, 1, false);
    const palette = view.colors;
    const problems = [];
    for (let i = 0; i < 128; ++i) {
      const box = view.cellBox(Math.floor(i / 80) + 1, (i % 80) + 1);
      const data = view.canvas.getContext('2d').getImageData(box.x, box.y, box.width, box.height).data;
      const expected = palette[i % 2 === 0 ? i % 16 : Math.floor(i / 16) % 8];
      for (let p = 0; p < data.length; p += 4) {
        const hex = '#' + [0, 1, 2].map((k) => data[p + k].toString(16).padStart(2, '0')).join('');
        if (hex !== expected) { problems.push(`cell ${i}: ${hex} for ${expected}`); break; }
      }
    }
    return problems;
  });
  assert.deepEqual(wrong, []);
  assert.deepEqual(await page.evaluate(() => window.vekaPage.view.colors), [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff']);

  await page.keyboard.press('Enter');
  await waitForText(page, 5, 34, 'V   E   K   A', 5000);
  assert.equal(await page.evaluate(() => window.vekaPage.timings.runs), 2);
  assert.deepEqual(problems, []);
});
