// Once visited, the page works without a network: loaded, the network gone, reloaded, the
// program starts. A new version on the server replaces the old on the next visit, offline too.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { kSiteFolder, launchBrowser, openPage, serveSite, startToTitle } from '../lib/harness.mjs';

const kPageFolder = fileURLToPath(new URL('../../../src/platform/web/page/', import.meta.url));

let folder;
let site;
let browser;

before(async () => {
  // A copy of the site, so that a new version can be put in its place.
  folder = mkdtempSync(join(tmpdir(), 'veka-site-'));
  cpSync(kSiteFolder, folder, { recursive: true });
  site = await serveSite(folder);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
  rmSync(folder, { recursive: true, force: true });
});

async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker?.controller !== null, null, { timeout: 10000 });
  return page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('veka-')));
}

async function setOffline(page, offline) {
  site.setOffline(offline);
  await page.context().setOffline(offline);
}

// A new version: a changed title, and the service worker written again as the build writes it.
function publishNewVersion() {
  const index = join(folder, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<title>VEKA', '<title>VEKA (new)'));
  execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${join(kPageFolder, 'service_worker.js.in')}`,
                         '-P', join(kPageFolder, 'write_service_worker.cmake')]);
}

test('loaded once, the page reloads and runs with the network gone', async () => {
  const { page, problems } = await openPage(browser, site.url);
  const [cache] = await controlled(page);
  assert.match(cache, /^veka-[0-9a-f]{16}$/);
  await setOffline(page, true);
  await page.reload();
  await startToTitle(page);
  assert.equal(await page.evaluate(() => window.vekaPage.audio().hasSound), true, 'the sound module came from the cache');
  assert.deepEqual(problems, []);

  await setOffline(page, false);
  publishNewVersion();
  await page.reload();
  assert.equal(await page.title(), 'VEKA (new) – Morse code trainer');
  await page.waitForFunction((old) => caches.keys().then((names) => names.length === 1 && names[0] !== old), cache,
                             { timeout: 10000 });
  await setOffline(page, true);
  await page.reload();
  assert.equal(await page.title(), 'VEKA (new) – Morse code trainer');
  await startToTitle(page);
  await setOffline(page, false);
});
