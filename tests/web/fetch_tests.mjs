// What the page fetches and when its question request gives up: question servers that never answer,
// stall or drip end in "Network error!"; an iPhone fetches no PNG and only its platform's fonts; a text
// with a glyph those fonts lack brings the fallback font.
import { Phone, kDevices, image, text, id } from './phone.mjs';
import { createServer } from 'node:http';

// A question server that behaves badly, readable from any origin: 'silent' accepts and never answers,
// 'stall' sends its headers and then nothing, 'drip' sends 64 bytes a second for ever.
async function startBadServer(mode) {
  const timers = new Set();
  const server = createServer((req, res) => {
    if (mode === 'silent')
      return;
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.flushHeaders();
    if (mode === 'drip') {
      res.write('[');
      const timer = setInterval(() => res.write(' '.repeat(64)), 1000);
      timers.add(timer);
      res.on('close', () => { clearInterval(timer); timers.delete(timer); });
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => {
      timers.forEach(clearInterval);
      server.closeAllConnections();
      return new Promise((r) => server.close(r));
    },
  };
}

// The files of the site a page fetched, by path.
function recordFetches(phone, origin) {
  const paths = [];
  phone.page.on('request', (r) => {
    if (r.url().startsWith(origin))
      paths.push(new URL(r.url()).pathname);
  });
  return paths;
}

// The font files among them, by their plain names ("Roboto-Light.ttf" for Roboto-Light.HASH.ttf).
const fontNames = (paths) => paths.filter((p) => p.endsWith('.ttf'))
  .map((p) => p.slice(p.lastIndexOf('/') + 1).replace(/\.[0-9a-f]{8,}\.ttf$/, '.ttf'));
const fonts = (paths) => [...new Set(fontNames(paths))].sort();

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

export function addFetchTests(test, context) {
  test('a question server that never answers, stalls or drips ends in one "Network error!"', async () => {
    const { site, browser } = context();
    // The production time-outs for the silent server: no answer within 10 s. The stall and the
    // whole-request deadline are shortened through the page's test hook, which only a test sets.
    const cases = [
      { mode: 'silent', within: 20000 },
      { mode: 'stall', hook: { stallMs: 2000 }, within: 6000 },
      { mode: 'drip', hook: { wholeMs: 4000 }, within: 8000, notBefore: 3500 },
    ];
    for (const c of cases) {
      const bad = await startBadServer(c.mode);
      const phone = await Phone.open(browser, kDevices.iPhone);
      try {
        if (c.hook)
          await phone.page.addInitScript((hook) => { window.numbrookTestTimeouts = hook; }, c.hook);
        const started = Date.now();
        await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(bad.url)}`);
        await phone.waitForLog('Network error!', c.within);
        const took = Date.now() - started;
        check(!c.notBefore || took >= c.notBefore, `${c.mode}: "Network error!" after ${took} ms, before the deadline`);
        // The shipped questions play on.
        await phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
        await phone.waitFor(id('query_text'), `${c.mode}: the question`);
        check(phone.count('Network error!') === 1, `${c.mode}: "Network error!" ${phone.count('Network error!')} times`);
      } finally {
        await phone.close();
        await bad.close();
      }
    }
  });

  test('a phone fetches no PNG and only its platform\'s fonts; a glyph they lack brings the fallback', async () => {
    const { site, browser } = context();
    const cases = [
      // Before the first frame the menu's title font, in the platform's light or regular face; then the
      // platform's text fonts and the dialogs' theme (Roboto) in the background; never the other
      // platform's, nor the fallback.
      { device: 'iPhone', first: ['Roboto-Light.ttf'],
        all: ['Roboto-Bold.ttf', 'Roboto-Light.ttf', 'Roboto-Regular.ttf'] },
      { device: 'Android', first: ['OpenSans-Regular.ttf'],
        all: ['OpenSans-Bold.ttf', 'OpenSans-Regular.ttf', 'Roboto-Bold.ttf', 'Roboto-Regular.ttf'] },
    ];
    for (const c of cases) {
      const phone = await Phone.open(browser, kDevices[c.device]);
      try {
        const paths = recordFetches(phone, site.url);
        await phone.goto(`${site.url}/?ads=off`);
        await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, `${c.device}: the menu`);
        await phone.page.waitForTimeout(500);
        check(!paths.some((p) => p.endsWith('.png')), `${c.device}: the page fetched ${paths.filter((p) => p.endsWith('.png'))}`);
        // The fonts asked for before the first frame, by the page's own timeline.
        const first = await phone.page.evaluate(() => {
          const frame = performance.getEntriesByName('numbrook-first-frame')[0].startTime;
          return performance.getEntriesByType('resource').filter((r) => r.startTime < frame)
            .map((r) => new URL(r.name).pathname);
        }).then(fonts);
        check(JSON.stringify(first) === JSON.stringify(c.first), `${c.device}: by the first frame the fonts ${first}`);
        await phone.page.waitForTimeout(1000);
        check(JSON.stringify(fonts(paths)) === JSON.stringify(c.all), `${c.device}: the menu fetched the fonts ${fonts(paths)}`);

        // A wrong answer shows "Answer：X", whose full-width colon only the fallback font has.
        await phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
        await phone.waitFor(id('query_text'), 'the question');
        await phone.page.waitForTimeout(300);
        check(JSON.stringify(fonts(paths)) === JSON.stringify(c.all), `${c.device}: the question brought the fonts ${fonts(paths)}`);
        // Box A on each question until one is wrong; the end dialog ("Exercise Complete！") needs it too.
        for (let i = 0; i < 15; ++i) {
          await phone.touchWhenShown(image('images/box_a.png'), 'box A');
          const mark = await phone.waitFor((o) => o.id === 'btn_no' || o.id === 'btn_yes', 'the tick or the cross');
          if (mark.id === 'btn_no') {
            await phone.waitFor((o) => o.kind === 'text' && o.text.startsWith('Answer：'), 'the correct letter');
            break;
          }
          await phone.touchWhenShown(text('Next'), 'Next');
          await phone.page.waitForTimeout(100);
        }
        const deadline = Date.now() + 10000;
        while (!fonts(paths).includes('DroidSansFallbackFull.ttf') && Date.now() < deadline)
          await phone.page.waitForTimeout(100);
        check(fonts(paths).includes('DroidSansFallbackFull.ttf'), `${c.device}: no fallback for a full-width text`);
        await phone.page.waitForTimeout(300);
        check(!phone.others.some((l) => /cannot open the font|could not be fetched/.test(l)),
          `${c.device}: ${phone.others.filter((l) => /font|fetched/.test(l))}`);
      } finally {
        await phone.close();
      }
    }
  });
}
