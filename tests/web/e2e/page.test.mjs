// The page around the screen for a keyboard user and a screen reader: the focus key that leaves
// the screen for the page's controls and comes back, every key VEKA uses reaching it through the
// page's key path with the focus left on the screen, the on-screen keys asked for on a computer,
// what the browser's accessibility tree has
// and what the live region says (a menu drawn anew, a lesson's answer, a code test's echo and
// end), and the question before a sending is lost to a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  isChromium, launchBrowser, openPage, sharePage, startToMainMenu, waitForScreenText, waitForText,
} from '../lib/harness.mjs';

let page;
let problems;

const shared = sharePage({}, async (opened) => {
  ({ page, problems } = opened);
  await page.evaluate(() => {
    window.heard = [];
    new MutationObserver(() => window.heard.push(document.getElementById('announce').textContent))
      .observe(document.getElementById('announce'), { subtree: true, childList: true, characterData: true });
  });
  await startToMainMenu(page);
});

const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
const takeHeard = () => page.evaluate(() => window.heard.splice(0));

// The browser's own accessibility tree (Chromium's): each node's role, name, description and
// properties.
async function accessibilityTree() {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value ?? '', description: n.description?.value ?? '',
    properties: Object.fromEntries((n.properties ?? []).map((p) => [p.name, p.value?.value])),
  }));
}

test('Ctrl+M takes the focus to the page controls and back; Tab on the screen is the program\'s', async () => {
  assert.equal(await focused(), 'screen');
  assert.equal(await page.evaluate(() => window.vekaPage.isBusy()), false, 'a menu is nothing under way');
  // On the screen Tab stays with the program.
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Control+m');
  assert.equal(await focused(), 'file-input');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'show-keys');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'SUMMARY');
  // Keys among the controls are theirs: Enter opens the help, the menu does not hear a digit.
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.getElementById('key-help').open), true);
  await page.keyboard.press('3');
  await page.waitForTimeout(300);
  await waitForText(page, 3, 25, 'Telvanor Menu', 1000);
  await page.keyboard.press('Control+m');
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('3');
  await waitForScreenText(page, 'Lesson #3 (ETIMSOH)');
  await page.keyboard.press('0');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  const help = await page.textContent('#key-help summary');
  assert.match(help, /Ctrl\s*\+\s*M moves between the screen and these controls/);
});

// VEKA's keys, each with the record the page's key path hands the program: a function key, a
// cursor key (its PC scan code) or a character. Firefox would take the focus from the page with
// F6, Tab, Shift+Tab, / and ' (its quick find), and mute the tab with Ctrl+M.
const kFunction = 2;
const kCursor = 3;
const kCharacter = 1;
const kKeyRecords = [
  [['/'], [kCharacter, 47]], [["'"], [kCharacter, 39]], [['e'], [kCharacter, 101]],
  ...Array.from({ length: 10 }, (_, i) => [[`F${i + 1}`], [kFunction, i + 1]]),
  [['Escape', '6'], [kFunction, 6]], [['Alt+1'], [kFunction, 1]], [['Alt+0'], [kFunction, 10]],
  [['ArrowUp'], [kCursor, 72]], [['ArrowDown'], [kCursor, 80]], [['ArrowLeft'], [kCursor, 75]],
  [['ArrowRight'], [kCursor, 77]], [['Enter'], [kCharacter, 13]], [['Backspace'], [kCharacter, 8]],
  [['Tab'], [kCharacter, 9]], [['Shift+Tab'], [kCursor, 15]],
];

// Whether the page has the keyboard's focus, on its screen.
const screenHasFocus = () => page.evaluate(() => document.hasFocus() && document.activeElement?.id === 'screen');

test('every key VEKA uses reaches it through the page\'s key path, and the focus stays on the screen', async () => {
  // The program is not given these records: the main menu waits on.
  await page.evaluate(() => {
    window.keyRecords = [];
    window.vekaPage.keyboard.push = (record) => window.keyRecords.push(Array.from(record.slice(0, 2)));
  });
  try {
    for (const [keys, record] of kKeyRecords) {
      for (const key of keys) await page.keyboard.press(key);
      assert.deepEqual(await page.evaluate(() => window.keyRecords.splice(0)), [record], keys.join(' '));
      assert.ok(await screenHasFocus(), `${keys.join(' ')} took the focus from the screen`);
    }
    // Alt held is the straight key: the shift state has it while held and not after.
    await page.keyboard.down('Alt');
    const held = await page.evaluate(() => window.vekaPage.keyboard.shiftBits());
    await page.keyboard.up('Alt');
    assert.notEqual(held, 0);
    assert.equal(await page.evaluate(() => window.vekaPage.keyboard.shiftBits()), 0);
    assert.ok(await screenHasFocus(), 'Alt took the focus from the screen');
    assert.deepEqual(await page.evaluate(() => window.keyRecords), []);
  } finally {
    await page.evaluate(() => { delete window.vekaPage.keyboard.push; });
  }
  await waitForText(page, 3, 25, 'Telvanor Menu', 1000);
});

test('the on-screen keys, asked for without a touch screen, give a key with a click and leave the focus on the screen', async () => {
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('soft-keys')).display), 'none');
  await page.locator('#show-keys').click();
  assert.equal(await page.evaluate(() => document.getElementById('show-keys').getAttribute('aria-pressed')), 'true');
  await page.locator('#soft-keys button[data-key="F1"]').click();
  await waitForText(page, 10, 20, 'The Introduction Option Gives You A Brief Welcome', 5000);
  assert.ok(await screenHasFocus(), 'the focus stayed on the button');
  await page.keyboard.press('F1');
  await waitForText(page, 7, 33, '0. To Exit Program', 5000);
  await page.locator('#show-keys').click();
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('soft-keys')).display), 'none');
  await page.locator('#screen').click();
  assert.ok(await screenHasFocus());
  const help = (await page.textContent('#key-help')).replace(/\s+/g, ' ');
  assert.match(help, /Firefox takes \/ and ' for its quick find and Ctrl\+M to mute the tab/);
});

// What the tree is made from, for a browser whose tree the driver cannot read: the rows a reader
// is given, the current one and the live regions.
async function readerView() {
  return page.evaluate(() => {
    const rows = Array.from(document.querySelectorAll('#mirror > div'));
    return {
      texts: rows.filter((r) => r.getAttribute('aria-hidden') !== 'true').map((r) => r.textContent),
      current: rows.filter((r) => r.getAttribute('aria-current') === 'true').map((r) => r.textContent),
      live: Array.from(document.querySelectorAll('[aria-live="polite"]'), (e) => e.id),
    };
  });
}

test('the reader is spared the frame, told the current entry, and hears a menu drawn anew', { skip: !isChromium }, async () => {
  const tree = await accessibilityTree();
  const texts = tree.filter((n) => n.role === 'StaticText').map((n) => n.name);
  assert.ok(texts.some((t) => t.includes('0. To Exit Program')), 'the entries are in the tree');
  const frames = texts.filter((t) => /^[\s─-╿]+$/.test(t));
  assert.deepEqual(frames, [], 'no line of frame characters is read');
  const current = tree.filter((n) => n.description === 'current entry');
  assert.equal(current.length, 1, JSON.stringify(current));
  assert.match(await page.textContent('#mirror > [aria-current="true"]'), /0\. To Exit Program/);
  const live = tree.filter((n) => n.properties.live === 'polite');
  assert.equal(live.length, 1, 'one polite live region');

  await hearsNewMenu();
});

test('the rows a reader is given leave out the frame and mark the current entry', { skip: isChromium }, async () => {
  const view = await readerView();
  assert.ok(view.texts.some((t) => t.includes('0. To Exit Program')), 'the entries are there');
  assert.deepEqual(view.texts.filter((t) => /^[\s─-╿]+$/.test(t)), [], 'no line of frame characters is read');
  assert.equal(view.current.length, 1);
  assert.match(view.current[0], /0\. To Exit Program/);
  assert.deepEqual(view.live, ['announce']);
  await hearsNewMenu();
});

async function hearsNewMenu() {
  await takeHeard();
  await page.keyboard.press('4');
  await waitForScreenText(page, 'Advanced Training Menu');
  await page.waitForTimeout(200);
  const heard = (await takeHeard()).join(' | ');
  assert.match(heard, /Advanced Training Menu/);
  assert.match(heard, /0\. To Return To Main Menu, current entry/);
  assert.doesNotMatch(heard, /[═║╔╗╚╝]/);
}

test('the browser still finds and copies the screen\'s text, a line a row', async () => {
  await waitForScreenText(page, 'Advanced Training Menu');
  const { found, copied } = await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById('mirror'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const text = getSelection().toString();
    getSelection().removeAllRanges();
    const match = window.find('Code Test - Random (Letters Only)');
    getSelection().removeAllRanges();
    document.getElementById('screen').focus();
    return { found: match, copied: text.split('\n') };
  });
  assert.equal(found, true);
  assert.ok(copied.length >= 25, `${copied.length} lines`);
  const entry = copied.filter((line) => line.includes('1. Send Code From Keyboard'));
  assert.equal(entry.length, 1, JSON.stringify(copied.slice(0, 12)));
  assert.doesNotMatch(entry[0], /2\. Code Test/);
});

test('a code test is heard letter by letter and its end; a lesson answer is heard', async () => {
  await takeHeard();
  await page.keyboard.press('2');
  await waitForText(page, 10, 20, 'Prepare To Copy Computer Generated Test');
  await page.waitForFunction(() => /^[A-Z]{2,}$/.test(document.querySelectorAll('#mirror > div')[0].textContent.replace(/\s/g, '')),
                             null, { timeout: 15000 });
  assert.equal(await page.evaluate(() => window.vekaPage.isBusy()), true, 'a test is under way');
  // Reloading now asks first; the page stays when the learner says no.
  const asked = new Promise((resolve) => page.once('dialog', (dialog) => { resolve(dialog.type()); dialog.dismiss(); }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload');
  assert.equal(page.isClosed(), false);
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Advanced Training Menu');
  const duringTest = await takeHeard();
  const echo = duringTest.filter((t) => /^[A-Z]$/.test(t));
  assert.ok(echo.length >= 2, `heard letters ${echo}`);
  // Its end: the menu it returns to, heard anew.
  assert.match(duringTest.at(-1), /Advanced Training Menu.*0\. To Return To Main Menu, current entry/);

  await page.keyboard.press('0');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  await page.keyboard.press('3');
  await waitForScreenText(page, 'Lesson #3 (ETIMSOH)');
  await page.keyboard.press('3');
  await waitForText(page, 21, 25, 'Enter Your Selection (1,2 Or 3)', 30000);
  await takeHeard();
  await page.keyboard.press('1');
  await page.waitForFunction(() => !document.querySelectorAll('#mirror > div')[20].textContent.includes('Enter Your'),
                             null, { timeout: 5000 });
  await page.waitForTimeout(100);
  // The lesson's word on the answer, one of its right and wrong messages, heard by itself.
  const heard = await takeHeard();
  const messages = ['Right', 'Correct', 'Very Good', 'Yes That Is Correct', 'Yes', 'Wrong', 'Incorrect',
                    'Sorry Your Answer Is Incorrect', 'Your Answer Is Wrong', 'No'];
  assert.ok(heard.some((text) => text.split('. ').some((part) => messages.includes(part))), JSON.stringify(heard));
  await page.keyboard.press('F1');
  await waitForScreenText(page, 'Lesson #3 (ETIMSOH)', 20000);
  await page.keyboard.press('0');
  await waitForText(page, 3, 25, 'Telvanor Menu');
  assert.deepEqual(problems, []);
});

test('on a page that is not secure the notice says why there is no sound', async () => {
  const insecure = await launchBrowser({ loopbackHost: 'veka-test.example' });
  try {
    const { page: plain, problems: plainProblems } = await openPage(insecure, `http://veka-test.example:${shared.site.port}/`);
    assert.equal(await plain.evaluate(() => window.isSecureContext), false);
    await startToMainMenu(plain);
    assert.equal(await plain.textContent('#notice'),
                 'Sound needs a secure page (https or localhost); VEKA runs silently with the same timing.');
    assert.deepEqual(plainProblems, []);
  } finally {
    await insecure.close();
  }
});
