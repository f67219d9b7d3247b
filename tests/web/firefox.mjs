// Firefox driven by puppeteer-core over WebDriver BiDi, which Firefox speaks itself: no other driver.
// A window on a virtual display, not headless: headless Firefox finds no GL driver for WebGL.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Firefox: NUMBROOK_FIREFOX, else the first firefox-esr or firefox on the PATH.
export function firefoxPath() {
  if (process.env.NUMBROOK_FIREFOX)
    return process.env.NUMBROOK_FIREFOX;
  return execFileSync('sh', ['-c', 'command -v firefox-esr || command -v firefox || true'], { encoding: 'utf8' }).trim();
}

// The smoke play's view of a Firefox page: what it shows, its console, clicks and screenshots.
export class FirefoxTab {
  static async open({ env, width = 390, height = 844 }) {
    const executablePath = firefoxPath();
    if (!executablePath)
      throw new Error('no firefox-esr or firefox on the PATH, nor NUMBROOK_FIREFOX');
    const tab = new FirefoxTab();
    // A new profile of our own, so that even a killed run can remove it.
    tab.profile = mkdtempSync(path.join(os.tmpdir(), 'numbrook-firefox-'));
    try {
      tab.browser = await puppeteer.launch({
        browser: 'firefox', executablePath, headless: false, env,
        userDataDir: tab.profile,
        defaultViewport: { width, height }, timeout: 30000, protocolTimeout: 30000,
        // The closed network here refuses what Firefox fetches for itself; nothing of ours needs it.
        extraPrefsFirefox: { 'network.connectivity-service.enabled': false, 'network.captive-portal-service.enabled': false },
      });
      tab.version = await tab.browser.version();
      tab.page = await tab.browser.newPage();
    } catch (e) {
      tab.kill();
      throw e;
    }
    tab.page.on('console', (m) => (m.type() === 'log' ? tab.logs : tab.others).push(m.text()));
    tab.page.on('pageerror', (e) => tab.errors.push(e.message));
    return tab;
  }

  constructor() {
    this.logs = [];
    this.others = [];
    this.errors = [];
  }

  // The console arrives as events: nothing to fetch.
  async poll() {}

  async goto(url) {
    this.logs.length = 0;
    await this.page.goto(url, { waitUntil: 'load', timeout: 45000 });
  }

  async reload() {
    this.logs.length = 0;
    await this.page.reload({ waitUntil: 'load', timeout: 45000 });
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  click(x, y) {
    return this.page.mouse.click(x, y, { delay: 50 });
  }

  async screenshot(file) {
    return Buffer.from(await this.page.screenshot({ path: file }));
  }

  async close() {
    await Promise.race([this.browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 10000))]);
    this.kill();
  }

  // Firefox and its content processes at once: puppeteer starts it as the leader of a process group.
  kill() {
    const child = this.browser?.process();
    if (child?.pid) {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
    if (this.profile)
      rmSync(this.profile, { recursive: true, force: true });
  }
}
