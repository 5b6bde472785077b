// The main menu waiting for a key, beside a plain page with a clock that changes once a second,
// in the same browser over the same ten seconds: how often each page's script is woken (timers,
// animation frames, messages) and, in Chromium, how much of the renderer's main thread each costs;
// then the straight key screen with no key held.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { isChromium, openPage, shareBrowser, startToMainMenu, waitForScreenText } from '../lib/harness.mjs';

const kSeconds = 10;
const figure = (name, value) => console.log(`figure: ${name}: ${value}`);

// Counts every callback the page's script is woken for, by the kind of wake.
function countWakes() {
  window.wakes = {};
  const woken = (kind) => { window.wakes[kind] = (window.wakes[kind] ?? 0) + 1; };
  const wrap = (name) => {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      if (typeof callback !== 'function') return original.call(this, callback, ...rest);
      return original.call(this, function (...args) {
        woken(name);
        return callback.apply(this, args);
      }, ...rest);
    };
  };
  ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback'].forEach(wrap);
  // Messages from workers (the page's steady timers are a worker's) and worklets.
  for (const [kind, prototype] of [['worker message', Worker.prototype], ['message', MessagePort.prototype]]) {
    const handler = Object.getOwnPropertyDescriptor(prototype, 'onmessage');
    Object.defineProperty(prototype, 'onmessage', {
      set(callback) {
        handler.set.call(this, callback && ((event) => { woken(kind); return callback(event); }));
      },
      get() { return handler.get.call(this); },
    });
  }
}

const kClockPage = `<!DOCTYPE html><title>clock</title><p id="clock"></p><script>(${countWakes})();
  const show = () => { document.getElementById('clock').textContent = new Date().toTimeString().slice(0, 8); };
  show();
  setInterval(show, 1000);
</script>`;

const shared = shareBrowser();

async function taskSeconds(session) {
  if (session === null) return 0;
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// Ten seconds of a page that stays in front: how often it woke, and how long its renderer's main
// thread was busy (Chromium only), in % of a core.
async function measure(page) {
  const session = isChromium ? await page.context().newCDPSession(page) : null;
  await session?.send('Performance.enable');
  const before = [await taskSeconds(session), await page.evaluate(() => ({ ...window.wakes }))];
  const startedAt = Date.now();
  await page.waitForTimeout(kSeconds * 1000);
  const after = [await taskSeconds(session), await page.evaluate(() => ({ ...window.wakes }))];
  const seconds = (Date.now() - startedAt) / 1000;
  assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
  await session?.detach();
  const wakes = Object.fromEntries(Object.entries(after[1]).map(([kind, n]) => [kind, n - (before[1][kind] ?? 0)])
    .filter(([, n]) => n > 0));
  return { wakes, total: Object.values(wakes).reduce((a, b) => a + b, 0), busy: (100 * (after[0] - before[0])) / seconds };
}

// The program's page at its main menu, its wakes counted from the page's first script on. The
// counting is added before a navigation, not followed by a reload: after a reload of a page with
// the script added, a headless Firefox page once in several runs never showed the end of its
// title to the driver, nor answered it.
async function countedVekaAtMainMenu() {
  const { page } = await openPage(shared.browser, 'about:blank');
  await page.addInitScript(countWakes);
  await page.goto(shared.site.url);
  assert.ok(await page.evaluate(() => typeof window.wakes === 'object'), 'the page\'s wakes are counted');
  await startToMainMenu(page);
  return page;
}

test('the main menu wakes and costs no more than a 1 Hz clock page', async () => {
  const veka = await countedVekaAtMainMenu();
  // Settled: the menu drawn, the sound module gone quiet.
  await veka.waitForTimeout(1500);
  const menu = await measure(veka);
  await veka.context().close();
  // One after the other, each page alone in front: a browser slows the timers of a page behind.
  const { page: clock } = await openPage(shared.browser, 'about:blank');
  await clock.setContent(kClockPage);
  const plain = await measure(clock);
  figure(`wakes in ${kSeconds} s: main menu, clock page`,
         `${menu.total} ${JSON.stringify(menu.wakes)}, ${plain.total} ${JSON.stringify(plain.wakes)}`);
  if (isChromium) {
    figure('renderer main thread busy: main menu, clock page (% of a core)',
           `${menu.busy.toFixed(3)} ${plain.busy.toFixed(3)}`);
  }
  assert.ok(plain.total >= kSeconds - 1, 'the clock page ticks');
  // The menu's clock changes every second too: fewer wakes would mean some go uncounted.
  assert.ok(menu.total >= kSeconds - 1, `the menu woke ${menu.total} times: its clock's wakes are not all counted`);
  assert.ok(menu.total <= plain.total + 1, `the menu woke ${menu.total} times, the clock ${plain.total}`);
  assert.ok(menu.busy <= Math.max(2 * plain.busy, plain.busy + 0.2), `main menu ${menu.busy} %, clock ${plain.busy} %`);
});

test('the straight key screen with no key held wakes about once a second', async () => {
  const page = await countedVekaAtMainMenu();
  await page.keyboard.press('4');
  await waitForScreenText(page, 'Advanced Training Menu');
  await page.keyboard.press('6');
  await waitForScreenText(page, 'Simulate Straight Key');
  // Past the second of looks after the screen opens.
  await page.waitForTimeout(2000);
  const screen = await measure(page);
  await page.context().close();
  figure(`wakes in ${kSeconds} s: straight key, no key held`, `${screen.total} ${JSON.stringify(screen.wakes)}`);
  if (isChromium) figure('renderer main thread busy: straight key, no key held (% of a core)', screen.busy.toFixed(3));
  // Looking every tick it would wake some 18 times a second for the sound alone. Waiting, the sound
  // module says once a second that it is quiet (it is kept running for the key).
  assert.ok(screen.total <= 2 * kSeconds, `the straight key screen woke ${screen.total} times`);
});
