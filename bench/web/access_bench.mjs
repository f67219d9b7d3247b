// The mirror of the accessibility tree in Chromium as a phone, measured against its goals:
// - ten seconds of the idle menu: no frame presented, no mirroring and no change anywhere in the page's DOM
//   (goal 0 each);
// - each change of screen on the way through an exercise, played through the mirror's elements: the time the
//   page takes to bring its elements up to date, as it measures it with performance.now() (which Chromium
//   rounds to 0.1 ms here); goal: the median change under 1 ms. The tree itself is measured natively, by
//   build/bench/access_tree_bench.
// node bench/web/access_bench.mjs [SITE_DIR]   (also run by scripts/web.sh --bench)
import { launchBrowser, Phone, kDevices, image } from '../../tests/web/phone.mjs';
import { startServer } from '../../tests/web/static_server.mjs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const bankFile = path.join(here, '../../tests/web/bank/1-M.json');
const kIdleMs = 10000;
const kGoalMs = 1;

const site = await startServer({ siteDir, bankFile });
const browser = await launchBrowser();
let failed = false;
const verdict = (ok) => {
  failed ||= !ok;
  return ok ? 'PASS' : 'FAIL';
};
try {
  const phone = await Phone.open(browser, kDevices.iPhone);
  await phone.goto(`${site.url}/?ads=off`);
  await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu, faded in');
  await phone.page.waitForTimeout(1000);

  const idle = await phone.page.evaluate((ms) => new Promise((resolve) => {
    let mutations = 0;
    const observer = new MutationObserver((list) => { mutations += list.length; });
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    const frames0 = window.numbrook.frames(), updates0 = window.numbrookAccessStats().updates;
    setTimeout(() => {
      observer.disconnect();
      resolve({ mutations, frames: window.numbrook.frames() - frames0,
        updates: window.numbrookAccessStats().updates - updates0 });
    }, ms);
  }), kIdleMs);
  console.log(`idle menu, ${kIdleMs / 1000} s: ${idle.frames} frames presented, ${idle.updates} mirrorings, ` +
    `${idle.mutations} DOM mutations (goal 0): ${verdict(idle.frames === 0 && idle.updates === 0 && idle.mutations === 0)}`);

  // Screen changes: into the exercise, fifteen presses of Next (each a new question, the last the end
  // dialog), Okay and Exit. A change through a fade is two mirrorings: the old screen's elements go, then the
  // new one's come.
  const perChange = [];
  const measure = async (name) => {
    const before = await phone.page.evaluate(() => window.numbrookAccessStats().updates);
    await phone.page.locator('#numbrook-access button').filter({ hasText: new RegExp(`^${name}$`) }).first()
      .evaluate((e) => e.click());
    await phone.page.waitForFunction((n) => window.numbrookAccessStats().updates > n, before);
    await phone.page.waitForTimeout(700);  // Through the fade, when there is one.
    const after = await phone.page.evaluate(() => window.numbrookAccessStats());
    const times = after.times.slice(after.times.length - (after.updates - before));
    perChange.push({ name, times, ms: times.reduce((x, y) => x + y, 0) });
  };
  await measure('Exercise');
  for (let i = 0; i < 15; ++i)
    await measure('Next');
  await measure('Okay');
  await measure('Exit');
  const sorted = perChange.map((c) => c.ms).sort((x, y) => x - y);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(`screen changes: ${perChange.length}; the page's work on its elements for each: median ` +
    `${median.toFixed(1)} ms (goal under ${kGoalMs} ms): ${verdict(median < kGoalMs)}; ` +
    `fastest ${sorted[0].toFixed(1)} ms, slowest ${sorted[sorted.length - 1].toFixed(1)} ms ` +
    `(${perChange.find((c) => c.ms === sorted[sorted.length - 1]).name})`);
  if (process.env.NUMBROOK_BENCH_DETAIL)
    console.log(perChange.map((c) => `${c.name}: ${c.times.map((t) => t.toFixed(1)).join(' + ')} ms`).join('\n'));
  await phone.close();
} finally {
  await browser.close();
  await site.close();
}
process.exit(failed ? 1 : 0);
