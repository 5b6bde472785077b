import { serveSite, launchBrowser, openPage, startToMainMenu, screenText, waitForText } from './lib/harness.mjs';
const site = await serveSite();
const browser = await launchBrowser();
const { page, problems } = await openPage(browser, site.url);
try {
  await startToMainMenu(page);
  console.log(await page.evaluate(() => { const a = window.vekaPage.audio(); return JSON.stringify({has: a.hasSound, rate: a.sampleRate, frames: a.framesRendered(), notice: document.getElementById('notice').textContent}); }));
  console.log(await page.evaluate(() => JSON.stringify(window.vekaPage.timings)));
} catch (e) { console.log('ERR', e.message); }
console.log('problems', problems);
await browser.close(); await site.close();
