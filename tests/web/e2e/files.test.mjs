// The text-file test in the browser: files dropped on the page stay in its memory and are opened
// by the name typed (or pasted) at the prompt; a name the page does not hold is answered plainly.
// This page has no sound at all (a browser without audio worklets): the program runs silently with
// the same timing, and the page says so.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launchBrowser, openPage, screenText, serveSite, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';
import { kTickSeconds } from '../lib/sound.mjs';

let site;
let browser;
let page;
let problems;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  ({ page, problems } = await openPage(browser, site.url, { withoutSound: true }));
  await startToMainMenu(page);
});

test('without sound the page says so, and the title kept its time', async () => {
  assert.equal(await page.evaluate(() => window.vekaPage.audio().hasSound), false);
  assert.equal(await page.textContent('#notice'),
               'There is no sound: this browser has no audio worklets. VEKA runs silently, with the same timing.');
  // From the title's first pause to its last line: pauses of 36, 11 and 11 ticks, the box's 5,
  // the name's 95 and the mark's 3.
  const titleTicks = 161;
  const { firstScreen } = await page.evaluate(() => window.vekaPage.timings);
  const titleSeconds = ((await page.evaluate(() => window.titleDone)) - firstScreen) / 1000;
  assert.ok(Math.abs(titleSeconds - titleTicks * kTickSeconds) < 0.1, `the title took ${titleSeconds} s`);
});

after(async () => {
  await browser?.close();
  await site?.close();
});

async function dropFile(name, text) {
  const transfer = await page.evaluateHandle(([n, t]) => {
    const data = new DataTransfer();
    data.items.add(new File([t], n, { type: 'text/plain' }));
    return data;
  }, [name, text]);
  await page.dispatchEvent('#surround', 'drop', { dataTransfer: transfer });
}

async function paste(text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    // Firefox gives a paste event made by a page an empty clipboard of its own: this one's is set.
    const event = new ClipboardEvent('paste', { bubbles: true });
    Object.defineProperty(event, 'clipboardData', { value: data });
    window.dispatchEvent(event);
  }, text);
}

async function toNamePrompt() {
  await page.keyboard.press('4');
  await waitForScreenText(page, 'Advanced Training Menu');
  await page.keyboard.press('4');
  await waitForText(page, 10, 10, 'Enter The Name Of The Ascii File To Send');
}

test('a name the page does not hold gets a plain answer, and the test ends', async () => {
  await toNamePrompt();
  await page.keyboard.type('missing.txt');
  await page.keyboard.press('Enter');
  await waitForText(page, 20, 10, 'Hit The F1 Key To Return To The Menu');
  const reason = (await screenText(page)).slice(15, 18).map((r) => r.slice(9, 78).trim()).join(' ').trim();
  assert.equal(reason, 'there is no file of that name among those given to this page: pick or drop the file beside the screen first');
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');
});

test('a dropped file is listed by the page and sent by the test, line by line with its echo', async () => {
  await dropFile('Lesson one.txt', 'cq de\r\nVK 73\r\n');
  await page.waitForFunction(() => document.getElementById('file-list').textContent.includes('Lesson one.txt'));
  assert.equal(await page.textContent('#file-list'),
               "The page holds one text file: Lesson one.txt (14 bytes). Type a name at the program's prompt to use it.");
  // No second count from the browser's own picker ("1 file", "No file chosen").
  const bar = await page.evaluate(() => document.getElementById('bar').innerText);
  assert.deepEqual(bar.match(/\b(?:no|one|\d+) (?:text )?files?\b/gi), ['one text file'], bar);
  await page.keyboard.press('4');
  await waitForText(page, 10, 10, 'Enter The Name Of The Ascii File To Send');
  // Pasted: the name and its line end arrive whole.
  await paste('Lesson one.txt\n');
  await waitForText(page, 10, 20, 'Prepare To Copy The Previously Entered Text');
  await waitForText(page, 22, 1, 'Finished Sending This Page Of The Text', 30000);
  const rows = await screenText(page);
  assert.deepEqual(rows.slice(0, 3).map((r) => r.trim()), ['CQ DE', 'VK 73', '']);
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');
  assert.deepEqual(problems, []);
});
