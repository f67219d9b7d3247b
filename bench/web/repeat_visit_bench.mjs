// The bytes over the wire of a first and a repeat visit in Chromium as a phone, with the service worker
// against its peer in the same run, the same visits with service workers blocked (the browser's HTTP
// cache alone), and the goal of a repeat visit of at most 50 KB.
// node bench/web/repeat_visit_bench.mjs SITE_DIR [NUMBROOK_SERVER]   (or scripts/web.sh --bench)
import { launchBrowser, Phone, kDevices, image } from '../../tests/web/phone.mjs';
import { startServer } from '../../tests/web/static_server.mjs';
import { servesSites, startQuestionServer } from '../../tests/web/question_server.mjs';
import { statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const serverBinary = process.argv[3];
const bankDir = path.join(here, '../../tests/web/bank');
const kGoalBytes = 50 * 1000;
const kb = (n) => `${(n / 1000).toFixed(1)} kB`;

// Every response of a visit as the network brought it (headers and body, as sent), until the menu shows.
async function visit(phone, url) {
  const cdp = await phone.context.newCDPSession(phone.page);
  await cdp.send('Network.enable');
  const bytes = new Map();
  const names = new Map();
  cdp.on('Network.responseReceived', (e) => names.set(e.requestId, new URL(e.response.url).pathname));
  cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
  await phone.goto(url);
  await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu, faded in');
  await phone.page.waitForTimeout(1500);
  await cdp.detach();
  const files = [...bytes].map(([id, n]) => ({ name: names.get(id) || '?', bytes: n })).filter((f) => f.bytes > 0);
  return { total: files.reduce((s, f) => s + f.bytes, 0), files };
}

const site = serverBinary && servesSites(serverBinary)
  ? await startQuestionServer({ binary: serverBinary, siteDir, bankDir })
  : await startServer({ siteDir, bankFile: path.join(bankDir, '1-M.json') });
const browser = await launchBrowser();
let pass = true;
try {
  for (const serviceWorkers of ['allow', 'block']) {
    const context = await browser.newContext({ ...kDevices.iPhone, serviceWorkers });
    const first = new Phone(context, await context.newPage());
    const firstVisit = await visit(first, `${site.url}/?ads=off`);
    if (serviceWorkers === 'allow')
      await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    await first.page.waitForTimeout(1500);
    const repeat = await first.freshPage();
    const repeatVisit = await visit(repeat, `${site.url}/?ads=off`);
    await context.close();
    const who = serviceWorkers === 'allow' ? 'with the service worker' : 'HTTP cache only (peer)';
    console.log(`${who}: first visit ${kb(firstVisit.total)}, repeat visit ${kb(repeatVisit.total)}`);
    for (const f of repeatVisit.files)
      console.log(`  repeat: ${f.name} ${kb(f.bytes)}`);
    if (serviceWorkers === 'allow') {
      // The browser's check for a new worker runs outside the page, unseen here: counted at its full size.
      const check = statSync(path.join(siteDir, 'sw.js')).size;
      const bound = repeatVisit.total + check;
      const ok = bound <= kGoalBytes;
      pass = pass && ok;
      console.log(`repeat visit at most ${kb(kGoalBytes)}: ${ok ? 'PASS' : 'FAIL'} (${kb(bound)}, with ${kb(check)} for sw.js)`);
    }
  }
} finally {
  await browser.close();
  await site.close();
}
process.exit(pass ? 0 : 1);
