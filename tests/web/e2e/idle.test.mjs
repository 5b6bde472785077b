// The main menu waiting for a key, beside a plain page with a clock that changes once a second,
// in the same browser over the same ten seconds: how often each page's script is woken (timers,
// animation frames, messages) and, in Chromium, how much of the renderer's main thread each costs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { isChromium, launchBrowser, openPage, serveSite, startToMainMenu } from '../lib/harness.mjs';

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
  // Messages from workers and worklets.
  const port = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    set(handler) {
      port.set.call(this, handler && ((event) => { woken('message'); return handler(event); }));
    },
    get() { return port.get.call(this); },
  });
}

const kClockPage = `<!DOCTYPE html><title>clock</title><p id="clock"></p><script>(${countWakes})();
  const show = () => { document.getElementById('clock').textContent = new Date().toTimeString().slice(0, 8); };
  show();
  setInterval(show, 1000);
</script>`;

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

async function taskSeconds(session) {
  if (session === null) return 0;
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

test('the main menu wakes and costs no more than a 1 Hz clock page', async () => {
  const { page: veka } = await openPage(browser, site.url);
  await veka.addInitScript(countWakes);
  await veka.reload();
  await startToMainMenu(veka);
  const { page: clock } = await openPage(browser, 'about:blank');
  await clock.setContent(kClockPage);
  const sessions = isChromium
    ? [await veka.context().newCDPSession(veka), await clock.context().newCDPSession(clock)] : [null, null];
  for (const session of sessions) await session?.send('Performance.enable');
  // Settled: the menu drawn, the sound module gone quiet.
  await veka.waitForTimeout(1500);
  const start = await Promise.all([...sessions.map(taskSeconds),
                                   ...[veka, clock].map((p) => p.evaluate(() => ({ ...window.wakes })))]);
  const startedAt = Date.now();
  await veka.waitForTimeout(kSeconds * 1000);
  const end = await Promise.all([...sessions.map(taskSeconds),
                                 ...[veka, clock].map((p) => p.evaluate(() => ({ ...window.wakes })))]);
  const seconds = (Date.now() - startedAt) / 1000;
  const wakes = [2, 3].map((i) => Object.fromEntries(Object.entries(end[i])
    .map(([kind, n]) => [kind, n - (start[i][kind] ?? 0)]).filter(([, n]) => n > 0)));
  const total = (w) => Object.values(w).reduce((a, b) => a + b, 0);
  const busy = [0, 1].map((i) => (100 * (end[i] - start[i])) / seconds);
  figure(`wakes in ${kSeconds} s: main menu, clock page`,
         `${total(wakes[0])} ${JSON.stringify(wakes[0])}, ${total(wakes[1])} ${JSON.stringify(wakes[1])}`);
  if (isChromium) {
    figure('renderer main thread busy: main menu, clock page (% of a core)', `${busy[0].toFixed(3)} ${busy[1].toFixed(3)}`);
  }
  for (const session of sessions) await session?.detach();
  assert.ok(total(wakes[1]) >= kSeconds - 1, 'the clock page ticks');
  assert.ok(total(wakes[0]) <= total(wakes[1]) + 1, `the menu woke ${total(wakes[0])} times, the clock ${total(wakes[1])}`);
  assert.ok(busy[0] <= Math.max(2 * busy[1], busy[1] + 0.2), `main menu ${busy[0]} %, clock ${busy[1]} %`);
});
