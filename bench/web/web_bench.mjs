// The browser build in Chromium against its floor page (bench/web/floor_page.cpp: the smallest SDL2 +
// SDL_ttf page presenting one line of text, built alike and served alike), in one run:
// - as an iPhone (390 × 844 at 3×) on a slow phone line (1.6 Mbit/s, 150 ms round trip, the CPU four
//   times slower, through the DevTools protocol): navigation to the first frame, median of three;
// - the bytes over the wire of a first visit, file by file, as an iPhone, an iPad and an Android phone,
//   and of a repeat visit in the same profile;
// - Lighthouse's mobile Performance score (its own simulated slow phone);
// - frames presented and main-thread CPU time over ten seconds of the idle menu and of the test.
// node bench/web/web_bench.mjs SITE_DIR FLOOR_DIR [NUMBROOK_SERVER]   (or scripts/web.sh --bench)
// Both sites are served as numbrook-server serves them when it is given, else by the tests' own server.
import { launchBrowser, Phone, kDevices, image, id, chromiumPath } from '../../tests/web/phone.mjs';
import { startServer } from '../../tests/web/static_server.mjs';
import { servesSites, startQuestionServer } from '../../tests/web/question_server.mjs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const floorDir = path.resolve(process.argv[3] || path.join(here, '../../build-web/floor-site'));
const serverBinary = process.argv[4];
const bankDir = path.join(here, '../../tests/web/bank');
const kIdleMs = 10000;
const kRuns = 3;
// The slow phone line and the slow phone.
const kLine = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const kCpuSlowdown = 4;
const kb = (n) => `${(n / 1000).toFixed(1)} kB`;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function serve(dir) {
  if (serverBinary && servesSites(serverBinary))
    return startQuestionServer({ binary: serverBinary, siteDir: dir, bankDir });
  return startServer({ siteDir: dir, bankFile: path.join(bankDir, '1-M.json') });
}

// Counts what crosses the wire for a page, per address: headers and bodies as received (encoded).
async function meter(page, cdp) {
  const urls = new Map(), bytes = new Map();
  cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => {
    const url = urls.get(e.requestId);
    if (url)
      bytes.set(url, (bytes.get(url) || 0) + e.encodedDataLength);
  });
  await cdp.send('Network.enable');
  return bytes;
}

// One visit: the first frame's time from navigation, and the bytes of every file it fetched once the
// page has settled. `slow` puts the page on the slow line and CPU.
async function visit(phone, url, { slow }) {
  const cdp = await phone.context.newCDPSession(phone.page);
  const bytes = await meter(phone.page, cdp);
  if (slow) {
    await cdp.send('Network.emulateNetworkConditions', kLine);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: kCpuSlowdown });
  }
  await phone.page.goto(url);
  await phone.page.waitForFunction(() => performance.getEntriesByName('numbrook-first-frame').length > 0,
    null, { timeout: 180000, polling: 100 });
  const { firstFrame, before } = await phone.page.evaluate(() => {
    const frame = performance.getEntriesByName('numbrook-first-frame')[0].startTime;
    return { firstFrame: frame, before: performance.getEntriesByType('resource').filter((r) => r.startTime < frame)
      .map((r) => r.name).concat([location.href]) };
  });
  // What comes after the first frame (the question download, a font a later text needs) counts too.
  await phone.page.waitForTimeout(slow ? 4000 : 1500);
  await cdp.detach();
  return { firstFrame, bytes, before: new Set(before) };
}

// The bytes of a visit; `only` keeps the addresses asked for before the first frame.
function total(bytes, { questions = true, only = null } = {}) {
  let sum = 0;
  for (const [url, n] of bytes)
    if ((questions || !url.includes('/quizdepot/')) && (!only || only.has(url)))
      sum += n;
  return sum;
}

function listFiles(bytes, origin) {
  return [...bytes].filter(([url]) => url.startsWith(origin))
    .map(([url, n]) => `    ${new URL(url).pathname}: ${kb(n)}`).join('\n');
}

async function lighthouseScore(url) {
  const { default: lighthouse } = await import('lighthouse');
  const chromeLauncher = await import('chrome-launcher');
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(),
    chromeFlags: ['--headless=new', '--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance'] });
    const audits = result.lhr.audits;
    if (result.lhr.runtimeError)
      return { error: `${result.lhr.runtimeError.code}: ${result.lhr.runtimeError.message}` };
    return {
      score: Math.round(result.lhr.categories.performance.score * 100),
      interactive: audits.interactive.displayValue,
      fcp: audits['first-contentful-paint'].displayValue,
      lcp: audits['largest-contentful-paint'].displayValue,
      tbt: audits['total-blocking-time'].displayValue,
    };
  } finally {
    await chrome.kill();
  }
}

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

const site = await serve(siteDir);
const floor = await serve(floorDir);
console.log(`# the app from ${site.url}, the floor from ${floor.url}, served by ` +
  (serverBinary && servesSites(serverBinary) ? serverBinary : "the tests' own server (uncompressed, no cache headers)"));
const browser = await launchBrowser();
try {
  // First visits on the slow line, the app and the floor in turn, each in a fresh profile.
  const app = [], base = [];
  for (let i = 0; i < kRuns; ++i) {
    for (const [runs, url] of [[app, `${site.url}/?ads=off`], [base, `${floor.url}/`]]) {
      const phone = await Phone.open(browser, kDevices.iPhone);
      runs.push(await visit(phone, url, { slow: true }));
      await phone.close();
    }
  }
  const appFrame = median(app.map((r) => r.firstFrame)), floorFrame = median(base.map((r) => r.firstFrame));
  console.log(`first frame, iPhone on the slow line: app ${appFrame.toFixed(0)} ms, floor ${floorFrame.toFixed(0)} ms, ` +
    `${(appFrame / floorFrame).toFixed(2)}× (goal 1.5×; medians of ${kRuns}; app ${app.map((r) => r.firstFrame.toFixed(0)).join(', ')} ms, ` +
    `floor ${base.map((r) => r.firstFrame.toFixed(0)).join(', ')} ms)`);
  const appBytes = total(app[0].bytes, { questions: false }), floorBytes = total(base[0].bytes);
  const appFirst = total(app[0].bytes, { questions: false, only: app[0].before });
  console.log(`first visit over the wire, iPhone: app ${kb(appBytes)} (and ${kb(total(app[0].bytes) - appBytes)} of ` +
    `questions), floor ${kb(floorBytes)}, ${(appBytes / floorBytes).toFixed(2)}× (goal 1.5×); of it asked for before ` +
    `the first frame ${kb(appFirst)}, ${(appFirst / floorBytes).toFixed(2)}× (the rest: fonts fetched after it)`);

  // The files of a first visit per device, then a repeat visit in the same profile.
  for (const [name, device] of Object.entries(kDevices)) {
    const phone = await Phone.open(browser, device);
    const first = await visit(phone, `${site.url}/?ads=off`, { slow: false });
    console.log(`  first visit as ${name}: ${kb(total(first.bytes))}\n${listFiles(first.bytes, site.url)}`);
    if (name === 'iPhone') {
      const again = await visit(phone, `${site.url}/?ads=off`, { slow: false });
      console.log(`repeat visit as ${name}: ${kb(total(again.bytes))} over the wire (goal 50 kB)\n${listFiles(again.bytes, site.url)}`);
    }
    await phone.close();
  }
  {
    const phone = await Phone.open(browser, kDevices.iPhone);
    await visit(phone, `${floor.url}/`, { slow: false });
    const again = await visit(phone, `${floor.url}/`, { slow: false });
    console.log(`repeat visit of the floor: ${kb(total(again.bytes))}`);
    await phone.close();
  }

  // The app only: a canvas is no contentful paint to Lighthouse, so the floor page gets no score.
  const lh = await lighthouseScore(`${site.url}/?ads=off`);
  if (lh.error)
    console.log(`Lighthouse mobile: no score (goal 90): ${lh.error}`);
  else
    console.log(`Lighthouse mobile: Performance ${lh.score} (goal 90), first contentful paint ${lh.fcp}, ` +
    `largest ${lh.lcp}, time to interactive ${lh.interactive}, total blocking time ${lh.tbt}`);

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
  await floor.close();
}
