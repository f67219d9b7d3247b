// Driving the app in Chromium as a pupil on a phone would: touches at the page position of content
// points, and what the app shows read back through window.numbrook.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { until } from './waiting.mjs';

export const kDevices = {
  iPhone: {
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
      'Version/17.4 Mobile/15E148 Safari/604.1',
  },
  iPad: {
    viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (iPad; CPU OS 16_7 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
      'Version/16.6 Mobile/15E148 Safari/604.1',
  },
  Android: {
    viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/124.0.0.0 Mobile Safari/537.36',
  },
};

// Debian's Chromium: NUMBROOK_CHROMIUM, else the first chromium on the PATH.
export function chromiumPath() {
  if (process.env.NUMBROOK_CHROMIUM)
    return process.env.NUMBROOK_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

const kChromiumArgs = ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-default-apps',
  '--disable-features=Translate,MediaRouter'];

export async function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath(), args: kChromiumArgs });
}

// A browser on a profile on disk, as a user's: what Chromium only does outside an incognito profile
// (installing an app) needs one.
export async function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, { executablePath: chromiumPath(), args: kChromiumArgs, ...options });
}

export class Phone {
  // Uncaught errors of every page so far: a script error is a fault even where the app carries on.
  static pageErrors = [];

  static async open(browser, device = kDevices.iPhone) {
    const context = await browser.newContext(device);
    return new Phone(context, await context.newPage());
  }

  // A fresh page on the same browser profile: the same storage, nothing else carried over.
  async freshPage() {
    await this.page.close();
    return new Phone(this.context, await this.context.newPage());
  }

  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.logs = [];   // The app's console lines (console.log), in order.
    this.others = []; // Everything else the page wrote, for failure reports.
    page.on('console', (m) => (m.type() === 'log' ? this.logs : this.others).push(m.text()));
    page.on('pageerror', (e) => {
      this.others.push('page error: ' + e.message);
      Phone.pageErrors.push(e.message);
    });
  }

  async goto(url) {
    this.logs.length = 0;
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.numbrook !== undefined, null, { timeout: 30000 });
  }

  async reload() {
    this.logs.length = 0;
    await this.page.reload();
    await this.page.waitForFunction(() => window.numbrook !== undefined, null, { timeout: 30000 });
  }

  count(line) {
    return this.logs.filter((l) => l === line).length;
  }

  waitForLog(match, timeout = 15000) {
    return until(() => this.logs.find((l) => (typeof match === 'string' ? l === match : match.test(l))),
      () => `no console line ${match} in ${timeout} ms; lines: ${JSON.stringify(this.logs)}`, timeout);
  }

  dump() {
    return this.page.evaluate(() => window.numbrook.dump());
  }

  async find(match) {
    return (await this.dump()).filter(match).pop();
  }

  // Waits until a shown object matches; returns it.
  waitFor(match, what, timeout = 10000) {
    return until(() => this.find(match), () => `${what} is not shown after ${timeout} ms`, timeout);
  }

  async waitForNo(match, what, timeout = 10000) {
    await until(async () => !(await this.find(match)), () => `${what} is still shown after ${timeout} ms`, timeout);
  }

  // A finger on the centre of a shown object.
  async touch(object) {
    const p = await this.page.evaluate(([x, y]) => window.numbrook.toPage(x, y),
      [object.x + object.width / 2, object.y + object.height / 2]);
    await this.page.touchscreen.tap(p.x, p.y);
  }

  // Once it is fully shown: a screen still fading in takes no touches.
  async touchWhenShown(match, what) {
    await this.touch(await this.waitFor((o) => match(o) && o.alpha === 1, what));
  }

  async close() {
    await this.context.close();
  }
}

export const image = (file) => (o) => o.kind === 'image' && o.image === file;
export const text = (t) => (o) => o.kind === 'text' && o.text === t;
export const id = (i) => (o) => o.id === i;
