// The browser build in the two other engines, WebKit (as on every iPhone and iPad) and Firefox, on a
// virtual display: node engines.mjs SITE_DIR NUMBROOK_SERVER [webkit|firefox ...]. A smoke play each:
// the site loads and downloads its questions, an exercise plays by click to its end, a reload, and the
// visit with the server gone when the site has a service worker.
import { WebKitTab } from './webdriver.mjs';
import { FirefoxTab } from './firefox.mjs';
import { startXvfb } from './xvfb.mjs';
import { servesSites, startQuestionServer } from './question_server.mjs';
import { kDevices } from './phone.mjs';
import { decodePng } from './png.mjs';
import { until } from './waiting.mjs';
import { readFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const serverBinary = process.argv[3];
const chosen = process.argv.slice(4);
const shotsDir = process.env.NUMBROOK_WEB_SHOTS || path.join(siteDir, '..', 'test-shots');
mkdirSync(shotsDir, { recursive: true });
const bankDir = path.join(here, 'bank');
const bank = JSON.parse(readFileSync(path.join(bankDir, '1-M.json'), 'utf8'));
// WebKit as the engine of every iPhone: with an iPhone's user agent the app takes an iPhone's way (its
// model, content area and fonts); Firefox as itself, a desktop browser.
const kEngines = {
  webkit: { Tab: WebKitTab, options: { userAgent: kDevices.iPhone.userAgent } },
  firefox: { Tab: FirefoxTab, options: {} },
};
// One engine's whole play, however it goes: past this its browser is killed.
const kEngineTimeout = 240000;

// What must go however the run ends: browsers, servers and the display, killed by process id.
const killers = new Set();
process.on('exit', () => killers.forEach((kill) => kill()));
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
  process.on(signal, () => process.exit(1));

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

const image = (file) => (o) => o.kind === 'image' && o.image === file;
const text = (t) => (o) => o.kind === 'text' && o.text === t;
const id = (i) => (o) => o.id === i;
const shown = (match) => (o) => match(o) && o.alpha === 1;

// A pupil's hand and eyes on a tab: what the app shows through window.numbrook, clicks at the page
// position of content points.
class Player {
  constructor(tab) {
    this.tab = tab;
  }

  async started(timeout = 30000) {
    await until(() => this.tab.evaluate(() => window.numbrook !== undefined), async () => {
      await this.tab.poll();
      const says = await this.tab.evaluate(() => document.body?.innerText.trim().slice(0, 300));
      return `the app did not start in ${timeout} ms; the page says ${JSON.stringify(says)} and wrote ` +
        `${JSON.stringify([...this.tab.others, ...this.tab.errors])}`;
    }, timeout, 100);
  }

  async find(match) {
    return (await this.tab.evaluate(() => window.numbrook.dump())).filter(match).pop();
  }

  waitFor(match, what, timeout = 10000) {
    return until(() => this.find(match), () => `${what} is not shown after ${timeout} ms`, timeout, 100);
  }

  async waitForNo(match, what, timeout = 10000) {
    await until(async () => !(await this.find(match)), () => `${what} is still shown after ${timeout} ms`, timeout, 100);
  }

  async waitForLog(line, timeout = 15000) {
    await until(async () => {
      await this.tab.poll();
      return this.tab.logs.includes(line);
    }, () => `no console line ${JSON.stringify(line)} in ${timeout} ms; lines: ${JSON.stringify(this.tab.logs)}`, timeout, 100);
  }

  // A click on the centre of an object once it is fully shown: a screen still fading takes no touches.
  async click(match, what) {
    const o = await this.waitFor(shown(match), what);
    const p = await this.tab.evaluate((x, y) => window.numbrook.toPage(x, y), o.x + o.width / 2, o.y + o.height / 2);
    await this.tab.click(p.x, p.y);
  }

  async menu() {
    await this.started();
    await this.waitFor(shown(image('button/btn_exec.png')), 'the Exercise button', 15000);
    await this.waitFor(shown(image('button/btn_test.png')), 'the Test button');
  }

  // The colour the engine drew at a content point, read off a screenshot: dump() tells what the app
  // would show, only the pixels that WebGL drew it.
  async colourAt(picture, x, y) {
    const p = await this.tab.evaluate((x, y) => ({ ...window.numbrook.toPage(x, y), width: window.innerWidth }), x, y);
    const scale = picture.width / p.width;
    return picture.at(p.x * scale, p.y * scale);
  }

  async openExercise() {
    await this.click(image('button/btn_exec.png'), 'the Exercise button');
    return (await this.waitFor(id('query_text'), 'the first question')).text;
  }
}

// The steps in order, each on what the one before left; a step may answer a reason to be skipped.
function steps(engine, tab, site) {
  const player = new Player(tab);
  const home = `${site.url}/?ads=fail`;
  const shot = (name) => tab.screenshot(path.join(shotsDir, `${engine}-${name}.png`));
  return [
    ['the site loads, the menu shows and the download lands', async () => {
      await tab.goto(home);
      await player.menu();
      await player.waitForLog(`Total Question:\t${bank.length}`);
      // Beside its label, the Exercise button is green and the Test button orange.
      const picture = decodePng(await shot('menu'));
      const beside = async (file) => {
        const o = await player.find(image(file));
        return player.colourAt(picture, o.x + o.width * 0.12, o.y + o.height / 2);
      };
      const [r1, g1, b1] = await beside('button/btn_exec.png');
      const [r2, g2, b2] = await beside('button/btn_test.png');
      check(g1 > r1 + 40 && g1 > b1 + 40 && r2 > g2 + 40 && g2 > b2,
        `the menu is not drawn: the Exercise button shows rgb(${r1}, ${g1}, ${b1}), the Test button rgb(${r2}, ${g2}, ${b2})`);
    }],
    ['an exercise plays by click to its end dialog', async () => {
      let question = await player.openExercise();
      const record = bank.find((r) => r.question_en === question);
      check(record, `the exercise shows "${question}", which is not a downloaded question`);
      await player.click(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box');
      await player.waitFor(id('btn_yes'), 'the tick');
      check((await player.find(id('rightText')))?.text === '1', 'the right counter is not 1');
      await shot('right');
      await player.click(text('Next'), 'Next on question 1');
      const first = question;
      question = (await player.waitFor((o) => o.id === 'query_text' && o.text !== first, 'question 2')).text;
      const second = bank.find((r) => r.question_en === question);
      check(second, `"${question}" is not a downloaded question`);
      const wrong = 'ABCD'.split('').find((l) => l !== second.answer);
      await player.click(image(`images/box_${wrong.toLowerCase()}.png`), 'a wrong box');
      await player.waitFor(id('btn_no'), 'the cross');
      await player.waitFor(text(`Answer：${second.answer}`), 'the correct letter');
      check((await player.find(id('wrongText')))?.text === '1', 'the wrong counter is not 1');
      // Thirteen more presses of Next bring the other thirteen questions; the fifteenth ends the exercise.
      const done = text(' Exercise Complete！ \n\nCorrect：1');
      for (let i = 3; i <= 15; ++i) {
        await player.click(text('Next'), `Next on question ${i - 1}`);
        const before = question;
        question = (await player.waitFor((o) => o.id === 'query_text' && o.text !== before, `question ${i}`)).text;
        check(!(await player.find(done)), `the end dialog came after ${i - 1} presses of Next`);
      }
      await player.click(text('Next'), 'Next on question 15');
      await player.waitFor(done, 'the end dialog');
      await shot('end');
      await player.click(text('Okay'), 'Okay');
      await player.waitForNo(done, 'the end dialog');
      await tab.poll();
      check(!tab.logs.includes('Network error!'), 'a network error with the server up');
    }],
    ['a reload shows the menu again and downloads anew', async () => {
      await tab.reload();
      await player.menu();
      await player.waitForLog(`Total Question:\t${bank.length}`);
    }],
    ['with the server gone, a new visit opens from the service worker and plays the kept questions', async () => {
      const worker = await tab.evaluate(async () => {
        if (!('serviceWorker' in navigator))
          return { skip: 'this engine offers no service workers here (navigator.serviceWorker is missing)' };
        if ((await navigator.serviceWorker.getRegistrations()).length === 0)
          return { skip: 'the site registers no service worker' };
        const ready = await Promise.race([navigator.serviceWorker.ready.then(() => true),
          new Promise((resolve) => setTimeout(() => resolve(false), 15000))]);
        return { ready };
      });
      if (worker.skip)
        return worker.skip;
      check(worker.ready, 'the service worker registered but was not active after 15 s');
      await site.close();
      await tab.goto(home);
      await player.menu();
      check(await tab.evaluate(() => navigator.serviceWorker.controller !== null), 'the offline page is not the worker\'s');
      // The question request is never answered from the worker's cache.
      await player.waitForLog('Network error!');
      const question = await player.openExercise();
      check(bank.some((r) => r.question_en === question), `offline, the exercise shows "${question}", not a kept question`);
      await shot('offline');
    }],
  ];
}

async function play(engine, x) {
  const started = Date.now();
  const site = await startQuestionServer({ binary: serverBinary, siteDir, bankDir });
  killers.add(site.kill);
  let tab;
  let passed = 0;
  let failed = 0;
  let expired = false;
  const watchdog = setTimeout(() => {
    console.log(`# ${engine}: still playing after ${kEngineTimeout} ms; its browser is killed`);
    expired = true;
    tab?.kill();
  }, kEngineTimeout);
  try {
    tab = await kEngines[engine].Tab.open({ env: x.env(), ...kEngines[engine].options });
    killers.add(() => tab.kill());
    if (expired)
      tab.kill();
    console.log(`# ${engine}: ${tab.version}, the site at ${site.url}`);
    let broken = null;
    for (const [name, body] of steps(engine, tab, site)) {
      if (broken) {
        ++failed;
        console.log(`not ok - ${engine}: ${name}: not run, "${broken}" failed`);
        continue;
      }
      const from = Date.now();
      try {
        tab.errors.length = 0;
        const skipped = await body();
        await tab.poll();
        check(tab.errors.length === 0, `the page threw: ${tab.errors.join('; ')}`);
        if (typeof skipped === 'string') {
          console.log(`skip - ${engine}: ${name}: ${skipped}`);
        } else {
          ++passed;
          console.log(`ok - ${engine}: ${name} (${Date.now() - from} ms)`);
        }
      } catch (e) {
        ++failed;
        broken = name;
        const others = tab.others.slice(-8);
        console.log(`not ok - ${engine}: ${name}: ${e.message}${others.length ? `; the page also wrote ${JSON.stringify(others)}` : ''}`);
      }
    }
  } catch (e) {
    ++failed;
    console.log(`not ok - ${engine}: the browser did not start: ${e.message}`);
  } finally {
    clearTimeout(watchdog);
    await tab?.close();
    await site.close();
  }
  console.log(`# ${engine}: played in ${Date.now() - started} ms`);
  console.log(`${engine}: ${passed} passed, ${failed} failed`);
  return failed;
}

async function main() {
  check(serverBinary && servesSites(serverBinary), `no numbrook-server that serves sites given (${serverBinary})`);
  const engines = chosen.length ? chosen : Object.keys(kEngines);
  for (const e of engines)
    check(kEngines[e], `no engine "${e}"; there are ${Object.keys(kEngines).join(', ')}`);
  const x = await startXvfb().catch((e) => {
    for (const engine of engines) {
      console.log(`not ok - ${engine}: no virtual display: ${e.message}`);
      console.log(`${engine}: 0 passed, 1 failed`);
    }
    process.exit(1);
  });
  killers.add(() => x.kill());
  let failed = 0;
  try {
    for (const engine of engines)
      failed += await play(engine, x);
  } finally {
    await x.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
