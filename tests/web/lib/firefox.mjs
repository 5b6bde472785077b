// Firefox for the browser tests: Debian's firefox-esr driven by puppeteer-core over WebDriver
// BiDi, dressed in the few calls of the Chromium driver that the tests use, so that one test
// file runs in both. What only Chromium's own protocol gives (its accessibility tree, process
// times, touch events by hand) the tests ask for with `isChromium`.
import puppeteer from 'puppeteer-core';

// The Chromium driver's key names where puppeteer's differ.
const kKeyNames = { Space: ' ' };
const keyName = (key) => kKeyNames[key] ?? key;

class Keyboard {
  constructor(keyboard) {
    this.keyboard = keyboard;
  }

  // 'Control+m' holds the modifiers while the last key is pressed.
  async press(combination) {
    const keys = combination.length > 1 ? combination.split('+').map(keyName) : [combination];
    const key = keys.pop();
    for (const modifier of keys) await this.keyboard.down(modifier);
    await this.keyboard.press(key);
    for (const modifier of keys.reverse()) await this.keyboard.up(modifier);
  }

  down(key) { return this.keyboard.down(keyName(key)); }

  up(key) { return this.keyboard.up(keyName(key)); }

  type(text) { return this.keyboard.type(text); }
}

class Context {
  constructor(context, options) {
    this.context = context;
    this.options = options;
  }

  async newPage() {
    const page = await this.context.newPage();
    const { viewport, deviceScaleFactor = 1, hasTouch = false, isMobile = false } = this.options;
    await page.setViewport({ ...viewport, deviceScaleFactor, hasTouch, isMobile });
    return new FirefoxPage(page, this);
  }

  // Offline is the test server's to give: it drops every request.
  async setOffline() {}

  async newCDPSession() {
    throw new Error("Chromium's own protocol is not Firefox's");
  }

  close() { return this.context.close(); }
}

class FirefoxPage {
  constructor(page, context) {
    this.raw = page;
    this.ownContext = context;
    this.keyboard = new Keyboard(page.keyboard);
  }

  context() { return this.ownContext; }

  on(type, listener) { this.raw.on(type, listener); }

  once(type, listener) { this.raw.once(type, listener); }

  goto(url) { return this.raw.goto(url); }

  reload() { return this.raw.reload(); }

  setContent(html) { return this.raw.setContent(html); }

  title() { return this.raw.title(); }

  isClosed() { return this.raw.isClosed(); }

  close(options) { return this.raw.close(options); }

  evaluate(fn, arg) { return this.raw.evaluate(fn, arg); }

  evaluateHandle(fn, arg) { return this.raw.evaluateHandle(fn, arg); }

  addInitScript(fn) { return this.raw.evaluateOnNewDocument(fn); }

  // Polled by time: animation frames do not always come to a headless Firefox's page.
  waitForFunction(fn, arg, { timeout = 30000, polling = 50 } = {}) {
    return this.raw.waitForFunction(fn, { timeout, polling }, arg);
  }

  waitForSelector(selector, options) { return this.raw.waitForSelector(selector, options); }

  waitForTimeout(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

  textContent(selector) { return this.raw.$eval(selector, (element) => element.textContent); }

  tap(selector) { return this.raw.tap(selector); }

  locator(selector) { return this.raw.locator(selector); }

  async setViewportSize(size) { await this.raw.setViewport({ ...this.raw.viewport(), ...size }); }

  async screenshot(options) { return Buffer.from(await this.raw.screenshot(options)); }

  async dispatchEvent(selector, type, { dataTransfer }) {
    await this.raw.evaluate((s, t, data) => {
      document.querySelector(s).dispatchEvent(new DragEvent(t, { dataTransfer: data, bubbles: true, cancelable: true }));
    }, selector, type, dataTransfer);
  }
}

// `env` gives the browser its sound server; `prefs` are more of Firefox's settings.
export async function launchFirefox({ executablePath, env, prefs = {} }) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath, headless: true, env,
    extraPrefsFirefox: { 'media.autoplay.default': 0, ...prefs },
  });
  return {
    async newContext(options) { return new Context(await browser.createBrowserContext(), options); },
    async newBrowserCDPSession() { throw new Error("Chromium's own protocol is not Firefox's"); },
    close: () => browser.close(),
  };
}
