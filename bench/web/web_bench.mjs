// The browser build in Chromium as a phone (iPhone, 390 × 844 at 3×), measured:
// - navigation to the first frame the app presents, and to the menu fully faded in;
// - the bytes of a first visit, as served and compressed (gzip -9, what a compressing server sends);
// - frames presented and main-thread CPU time over ten seconds of the idle menu and of the test.
// node bench/web/web_bench.mjs [SITE_DIR]   (or scripts/web.sh --bench)
import { launchBrowser, Phone, kDevices, image, id } from '../../tests/web/phone.mjs';
import { startServer } from '../../tests/web/static_server.mjs';
import { gzipSync } from 'node:zlib';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const bankFile = path.join(here, '../../tests/web/bank/1-M.json');
const kIdleMs = 10000;
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;

async function mainThreadSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

async function idleFigures(phone, cdp) {
  const frames0 = await phone.page.evaluate(() => window.numbrook.frames());
  const cpu0 = await mainThreadSeconds(cdp);
  await phone.page.waitForTimeout(kIdleMs);
  const frames1 = await phone.page.evaluate(() => window.numbrook.frames());
  const cpu1 = await mainThreadSeconds(cdp);
  return { frames: frames1 - frames0, cpuMs: (cpu1 - cpu0) * 1000 };
}

const site = await startServer({ siteDir, bankFile });
const browser = await launchBrowser();
try {
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const phone = await Phone.open(browser, kDevices.iPhone);
    await phone.goto(`${site.url}/?ads=off`);
    await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu, faded in');
    const timing = await phone.page.evaluate(() => ({
      firstFrame: performance.getEntriesByName('numbrook-first-frame')[0].startTime,
      resources: performance.getEntriesByType('resource').map((r) => r.name)
        .concat([location.href]),
    }));
    const shown = await phone.page.evaluate(() => performance.now());
    runs.push({ ...timing, shown });
    await phone.close();
  }
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`navigation to first frame: ${median(runs.map((r) => r.firstFrame)).toFixed(0)} ms ` +
    `(median of ${runs.length}; runs ${runs.map((r) => r.firstFrame.toFixed(0)).join(', ')} ms)`);

  // The files of the first visit: the page and every resource it fetched from the site.
  let raw = 0, gz = 0;
  const files = [...new Set(runs[0].resources)].filter((u) => u.startsWith(site.url) && !u.includes('/quizdepot/'));
  for (const u of files) {
    const rel = new URL(u).pathname === '/' ? 'index.html' : new URL(u).pathname.slice(1);
    if (!existsSync(path.join(siteDir, rel)))
      continue;
    const bytes = readFileSync(path.join(siteDir, rel));
    raw += bytes.length;
    gz += gzipSync(bytes, { level: 9 }).length;
    console.log(`  ${rel}: ${kb(bytes.length)}, ${kb(gzipSync(bytes, { level: 9 }).length)} compressed`);
  }
  console.log(`first visit: ${kb(raw)} as served, ${kb(gz)} compressed (${(gz / 1e6).toFixed(2)} MB)`);

  const phone = await Phone.open(browser, kDevices.iPhone);
  const cdp = await phone.context.newCDPSession(phone.page);
  await cdp.send('Performance.enable');
  await phone.goto(`${site.url}/?ads=off`);
  await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu, faded in');
  await phone.page.waitForTimeout(1000);
  const menu = await idleFigures(phone, cdp);
  console.log(`idle menu, ${kIdleMs / 1000} s: ${menu.frames} frames presented, ${menu.cpuMs.toFixed(0)} ms main-thread CPU`);
  await phone.touchWhenShown(image('button/btn_test.png'), 'the Test button');
  await phone.waitFor(id('query_text'), 'the test');
  await phone.page.waitForTimeout(1000);
  const test = await idleFigures(phone, cdp);
  console.log(`test screen, ${kIdleMs / 1000} s: ${test.frames} frames presented, ${test.cpuMs.toFixed(0)} ms main-thread CPU`);
  await phone.close();
} finally {
  await browser.close();
  await site.close();
}
