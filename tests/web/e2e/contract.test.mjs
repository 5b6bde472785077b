// The web machine keeps the machine contract that the virtual machine keeps in the unit tests,
// in a real browser with its real sound.
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { after, before, test } from 'node:test';

import { kSiteFolder, launchBrowser, openPage, serveSite } from '../lib/harness.mjs';

let site;
let browser;

before(async () => {
  // The contract page sits beside the site's folder and uses its scripts.
  site = await serveSite(dirname(kSiteFolder));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

test('the web machine keeps the machine contract', async () => {
  const { page, problems } = await openPage(browser, `${site.url}contract/`);
  await page.waitForFunction(() => typeof window.runContract === 'function');
  const result = await page.evaluate(() => window.runContract());
  assert.equal(result.hasSound, true);
  assert.equal(result.failed, 0, result.report);
  assert.match(result.report, /\[  PASSED  \] 1 test/);
  assert.deepEqual(problems, []);
});
