// The browser build in Debian's Chromium, played as a phone: node run.mjs SITE_DIR [NUMBROOK_SERVER].
// numbrook-server --web serves the site with a question bank of these tests' own on one loopback
// origin; without a server that serves sites, a small server of the tests' own stands in.
import { launchBrowser, Phone, kDevices, image, text, id } from './phone.mjs';
import { startServer } from './static_server.mjs';
import { installOutputMeter, installSpeechStandIn } from './speech_stand_in.mjs';
import { servesSites, startQuestionServer } from './question_server.mjs';
import { addFetchTests } from './fetch_tests.mjs';
import { accessTests } from './access.mjs';
import { addInstalledAppTests } from './installed_app.mjs';
import { addPageTests } from './page_shell.mjs';
import { readFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '../../build-web/site'));
const shotsDir = process.env.NUMBROOK_WEB_SHOTS || path.join(siteDir, '..', 'test-shots');
mkdirSync(shotsDir, { recursive: true });
const bankFile = path.join(here, 'bank', '1-M.json');
const bank = JSON.parse(readFileSync(bankFile, 'utf8'));
const shipped = JSON.parse(readFileSync(path.join(here, '../../resources/p1maths.json'), 'utf8'));
// A port with nothing behind it: a download there fails.
const kDeadServer = 'http://127.0.0.1:9';

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

let site, refusing, huge, browser;

async function shownQuestion(phone) {
  const q = await phone.waitFor(id('query_text'), 'the question');
  return q.text;
}

async function openExercise(phone) {
  await phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
  return shownQuestion(phone);
}

test('the menu shows, the download lands, and an exercise plays to its end by touch', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await phone.goto(`${site.url}/?ads=fail`);
    await phone.waitFor(image('button/btn_exec.png'), 'the Exercise button');
    await phone.waitFor(image('button/btn_test.png'), 'the Test button');
    await phone.waitForLog(`Total Question:\t${bank.length}`);
    await phone.page.screenshot({ path: path.join(shotsDir, 'menu.png') });

    const first = await openExercise(phone);
    const record = bank.find((r) => r.question_en === first);
    check(record, `the exercise shows "${first}", which is not a downloaded question`);
    // The box of the right letter: a tick and one right answer.
    await phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box');
    await phone.waitFor(id('btn_yes'), 'the tick');
    check(!(await phone.find(id('btn_no'))), 'a cross beside the tick');
    check((await phone.find(id('rightText'))).text === '1', 'the right counter is not 1');
    await phone.page.screenshot({ path: path.join(shotsDir, 'right.png') });

    await phone.touchWhenShown(text('Next'), 'Next');
    const secondText = await phone.waitFor((o) => o.id === 'query_text' && o.text !== first, 'the second question');
    const secondRecord = bank.find((r) => r.question_en === secondText.text);
    check(secondRecord, `"${secondText.text}" is not a downloaded question`);
    const wrong = 'ABCD'.split('').find((l) => l !== secondRecord.answer);
    await phone.touchWhenShown(image(`images/box_${wrong.toLowerCase()}.png`), 'a wrong box');
    await phone.waitFor(id('btn_no'), 'the cross');
    await phone.waitFor(text(`Answer：${secondRecord.answer}`), 'the correct letter');
    check((await phone.find(id('wrongText'))).text === '1', 'the wrong counter is not 1');
    await phone.page.screenshot({ path: path.join(shotsDir, 'wrong.png') });

    // Fourteen more presses of Next: the fifteenth in all ends the exercise.
    const done = ' Exercise Complete！ \n\nCorrect：1';
    for (let i = 2; i <= 15; ++i) {
      check(!(await phone.find(text(done))), `the end dialog came after ${i - 1} presses of Next`);
      await phone.touchWhenShown(text('Next'), 'Next');
      await phone.page.waitForTimeout(60);
    }
    await phone.waitFor(text(done), 'the end dialog');
    await phone.page.screenshot({ path: path.join(shotsDir, 'end.png') });
    await phone.touchWhenShown(text('Okay'), 'Okay');
    await phone.waitForNo(text(done), 'the end dialog');
    check(phone.count('Network error!') === 0, 'a network error with the server up');
  } finally {
    await phone.close();
  }
});

test("the test's clock counts down", async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await phone.goto(`${site.url}/?ads=fail`);
    await phone.touchWhenShown(image('button/btn_test.png'), 'the Test button');
    await phone.waitFor(id('query_text'), 'the first question of the test');
    const before = await phone.waitFor(id('clock'), 'the clock');
    const seconds = (t) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3, 5));
    check(/^\d\d:\d\d$/.test(before.text) && seconds(before.text) <= 600, `the clock shows "${before.text}"`);
    await phone.page.waitForTimeout(2500);
    const after = await phone.find(id('clock'));
    const gone = seconds(before.text) - seconds(after.text);
    check(gone >= 2 && gone <= 3, `the clock went from ${before.text} to ${after.text} in 2.5 s`);
    await phone.page.screenshot({ path: path.join(shotsDir, 'test.png') });
  } finally {
    await phone.close();
  }
});

test('the working copy survives a reload and a fresh page, with no question server', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  let current = phone;
  try {
    await phone.goto(`${site.url}/?ads=fail`);
    await phone.waitForLog(`Total Question:\t${bank.length}`);
    // No server from here on: the questions can only come from the stored working copy.
    await phone.page.goto(`${site.url}/?ads=fail&server=${encodeURIComponent(kDeadServer)}`);
    await phone.page.waitForFunction(() => window.numbrook !== undefined);
    phone.logs.length = 0;
    await phone.reload();
    await phone.waitForLog('Network error!');
    let q = await openExercise(phone);
    check(bank.some((r) => r.question_en === q), `after a reload the exercise shows "${q}", not a downloaded question`);

    current = await phone.freshPage();
    await current.goto(`${site.url}/?ads=fail&server=${encodeURIComponent(kDeadServer)}`);
    await current.waitForLog('Network error!');
    q = await openExercise(current);
    check(bank.some((r) => r.question_en === q), `a fresh page shows "${q}", not a downloaded question`);
  } finally {
    await current.close();
  }
});

test('a download that fails and one that is refused write one console line and keep the list', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    // First visit, nothing reachable: the shipped questions, seeded.
    await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(kDeadServer)}`);
    await phone.waitForLog('Network error!');
    let q = await openExercise(phone);
    check(shipped.some((r) => r.question_en === q), `"${q}" is not a shipped question`);
    await phone.page.waitForTimeout(300);
    check(phone.count('Network error!') === 1, `"Network error!" ${phone.count('Network error!')} times`);
    check(!phone.logs.some((l) => l.startsWith('Total Question:')), 'a list was taken from nowhere');

    // A server that answers with an error page: refused, one line, the shipped list kept.
    await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(refusing.url)}`);
    const refusal = await phone.waitForLog(/^Question list refused: /);
    q = await openExercise(phone);
    check(shipped.some((r) => r.question_en === q), `after a refusal "${q}" is not a shipped question`);
    const about = () => phone.logs.filter((l) => l.startsWith('Question list refused: ') || l === 'Network error!' ||
      l.startsWith('Total Question:'));
    check(about().length === 1, `the download wrote ${JSON.stringify(about())}, not one line (${refusal})`);

    // A body past the cap is dropped as it streams in.
    await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(huge.url)}`);
    await phone.waitForLog('Question list refused: the answer is larger than 8 MiB', 30000);
    q = await openExercise(phone);
    check(shipped.some((r) => r.question_en === q), `after a body over 8 MiB "${q}" is not a shipped question`);
    check(about().length === 1, `the download of a body over 8 MiB wrote ${JSON.stringify(about())}`);
  } finally {
    await phone.close();
  }
});

test('the display configuration of an iPhone, an iPad and an Android phone', async () => {
  const cases = [
    { device: kDevices.iPhone, pixel: '1170x2532', content: '320x568', model: 'iPhone', platform: 'iOS' },
    { device: kDevices.iPad, pixel: '1536x2048', content: '360x480', model: 'iPad', platform: 'iOS' },
    { device: kDevices.Android, pixel: '1082x2402', content: '320x570', model: 'Pixel 8', platform: 'Android' },
    // A built-in profile instead of the browser's.
    { device: kDevices.iPhone, query: '&device=android-800x1280', pixel: '800x1280', content: '320x512',
      model: 'Nexus 7', platform: 'Android' },
  ];
  for (const c of cases) {
    const phone = await Phone.open(browser, c.device);
    try {
      await phone.goto(`${site.url}/?ads=off&system-info&server=${encodeURIComponent(kDeadServer)}${c.query || ''}`);
      const want = [`pixel: ${c.pixel}`, `content: ${c.content}`, `model: ${c.model}`, `platform: ${c.platform}`];
      for (const line of want) {
        const found = await phone.waitForLog(new RegExp('^' + line.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '(,|$)'))
          .catch(() => null);
        check(found, `${c.model}: no "${line}" in ${JSON.stringify(phone.logs.slice(0, 12))}`);
      }
      if (!c.query)
        await phone.page.screenshot({ path: path.join(shotsDir, `menu-${c.model.replace(/ /g, '-')}.png`) });
    } finally {
      await phone.close();
    }
  }
});

test('a mouse acts as the finger, and a desktop browser gets a portrait content area', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const phone = new Phone(context, await context.newPage());
  try {
    await phone.goto(`${site.url}/?ads=off&system-info&server=${encodeURIComponent(kDeadServer)}`);
    await phone.waitForLog(/^content: 320x570,/);
    await phone.waitForLog('platform: Web');
    const button = await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the Exercise button');
    const p = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y),
      [button.x + button.width / 2, button.y + button.height / 2]);
    await phone.page.mouse.click(p.x, p.y);
    await phone.waitFor(id('query_text'), 'the exercise');
    await phone.page.screenshot({ path: path.join(shotsDir, 'desktop.png') });
  } finally {
    await phone.close();
  }
});

test('a tablet turned to landscape refits the canvas into the window, and touches still land', async () => {
  const phone = await Phone.open(browser, kDevices.iPad);
  try {
    await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(kDeadServer)}`);
    await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu');
    await phone.page.setViewportSize({ width: 1024, height: 768 });
    await phone.page.waitForTimeout(200);
    const box = await phone.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    // The portrait canvas, as high as the window and centred across it.
    check(Math.abs(box.height - 768) < 1 && Math.abs(box.top) < 1, `the canvas box is ${JSON.stringify(box)}`);
    check(Math.abs(box.left + box.width / 2 - 512) < 1, `the canvas is not centred: ${JSON.stringify(box)}`);
    check(Math.abs(box.width / box.height - 1536 / 2048) < 0.01, `the canvas lost its shape: ${JSON.stringify(box)}`);
    await phone.page.screenshot({ path: path.join(shotsDir, 'landscape-tablet.png') });
    await openExercise(phone);
  } finally {
    await phone.close();
  }
});

test('a second finger resting on the page leaves the first finger\'s touch as it is', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await phone.goto(`${site.url}/?ads=off&server=${encodeURIComponent(kDeadServer)}`);
    const button = await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu');
    const on = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y),
      [button.x + button.width / 2, button.y + button.height / 2]);
    const beside = await phone.page.evaluate(() => window.numbrook.toPage(160, 60));
    const cdp = await phone.context.newCDPSession(phone.page);
    const finger = (id, p) => ({ x: p.x, y: p.y, id });
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [finger(1, on)]);
    await touch('touchStart', [finger(1, on), finger(2, beside)]);
    await phone.page.waitForTimeout(100);
    // Both lift together: the first finger's release on the button is still its tap.
    await touch('touchEnd', []);
    await phone.waitFor(id('query_text'), 'the exercise');
  } finally {
    await phone.close();
  }
});

const speechCalls = (phone) => phone.page.evaluate(() => window.speechRecord.calls.slice());
const speechEvents = (phone) => phone.page.evaluate(() => window.speechRecord.events.slice());

async function waitForSpeech(phone, count, what) {
  await phone.page.waitForFunction((n) => window.speechRecord.calls.length >= n, count, { timeout: 5000 })
    .catch(async () => { throw new Error(`${what}: the synthesis was asked ${JSON.stringify(await speechCalls(phone))}`); });
  return speechCalls(phone);
}

test('the speaker reads the question and its choices with the browser\'s English voice, again on a second press, and Next stops it', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await installSpeechStandIn(phone.page, 'voices');
    await installOutputMeter(phone.page);
    await phone.goto(`${site.url}/?ads=off`);
    await phone.waitForLog(`Total Question:\t${bank.length}`);
    const question = await openExercise(phone);
    const speaker = await phone.waitFor((o) => id('speaker')(o) && o.alpha === 1, 'the speaker button');
    // Showing a question says nothing.
    check((await speechCalls(phone)).length === 0, `the synthesis was asked ${JSON.stringify(await speechCalls(phone))} unpressed`);

    await phone.touch(speaker);
    let calls = await waitForSpeech(phone, 2, 'the first press');
    check(calls[0].call === 'cancel' && calls[1].call === 'speak', `the first press asked ${JSON.stringify(calls)}`);
    const said = calls[1].text;
    // The speech form: the words of the question, its signs and digits said as words, then the choices.
    const words = question.match(/[A-Za-z]+/g);
    const [spokenQuestion] = said.split(' A: ');
    check(words.every((w) => spokenQuestion.includes(w)) && !/[+=\d]/.test(said),
      `"${question}" was read as "${said}"`);
    check(/ A: [^.]+\. B: [^.]+\. C: [^.]+\. D: [^.]+\.$/.test(said), `the choices were read as "${said}"`);
    check(calls[1].lang === 'en-US' && calls[1].voice === 'Samantha',
      `read in ${calls[1].lang} by ${calls[1].voice}, not by the English voice`);
    await phone.page.waitForFunction((t) => window.speechRecord.events.some((e) => e.type === 'start' && e.text === t), said);

    // Again from the beginning: the speech under way is cut and the same text spoken anew.
    await phone.touch(speaker);
    calls = await waitForSpeech(phone, 4, 'the second press');
    check(calls.length === 4 && calls[2].call === 'cancel' && calls[3].call === 'speak' && calls[3].text === said,
      `the second press asked ${JSON.stringify(calls.slice(2))}`);
    await phone.page.waitForFunction(() => window.speechRecord.events.filter((e) => e.type === 'start').length === 2);
    // The first utterance's late "interrupted" has come; the second still speaks, and Next cuts it.
    await phone.page.waitForFunction(() => window.speechRecord.events.some((e) => e.type === 'interrupted'));
    check(!(await speechEvents(phone)).some((e) => e.type === 'end'), 'an utterance ended before Next');
    await phone.touchWhenShown(text('Next'), 'Next');
    await phone.waitFor((o) => o.id === 'query_text' && o.text !== question, 'the second question');
    calls = await waitForSpeech(phone, 5, 'Next');
    await phone.page.waitForTimeout(200);
    calls = await speechCalls(phone);
    check(calls.length === 5 && calls[4].call === 'cancel', `Next asked ${JSON.stringify(calls.slice(4))}`);

    // Speech wins: the chime of a right answer sounds well under speech, and not silenced.
    const chimePeak = async (question) => {
      const from = await phone.page.evaluate(() => performance.now());
      const record = bank.find((r) => r.question_en === question);
      await phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box');
      await phone.waitFor(id('btn_yes'), 'the tick');
      await phone.page.waitForTimeout(900);
      return phone.page.evaluate((t) => Math.max(0, ...window.audioBlocks.filter((b) => b.t >= t).map((b) => b.peak)), from);
    };
    const second = (await phone.find(id('query_text'))).text;
    const alone = await chimePeak(second);
    await phone.touchWhenShown(text('Next'), 'Next');
    const third = (await phone.waitFor((o) => o.id === 'query_text' && o.text !== second, 'the third question')).text;
    // The praise of the right answer was spoken too: the reading is the utterance that starts after this press.
    const startsBefore = await phone.page.evaluate(() => window.speechRecord.events.filter((e) => e.type === 'start').length);
    await phone.touch(await phone.waitFor((o) => id('speaker')(o) && o.alpha === 1, 'the speaker button'));
    await phone.page.waitForFunction((n) => window.speechRecord.events.filter((e) => e.type === 'start').length > n,
      startsBefore);
    const underSpeech = await chimePeak(third);
    check(alone > 0.05 && underSpeech > 0.1 * alone && underSpeech < 0.5 * alone,
      `the chime peaked at ${alone.toFixed(3)} alone and at ${underSpeech.toFixed(3)} under speech`);
  } finally {
    await phone.close();
  }
});

test('with no speech synthesis, or no voice in it, or no Web Audio, the quiz plays on after one diagnostic each', async () => {
  const cases = [
    { mode: 'missing', line: /^numbrook: speech: no voice, reading aloud stays silent \(the browser has no speech synthesis\)$/ },
    // The empty list of voices and the failed utterances: one line between them.
    { mode: 'silent', line: /^numbrook: speech: no voice, reading aloud stays silent \((the browser lists no voice|the browser could not speak: synthesis-failed)\)$/ },
    // Neither speech nor sounds: a line for each, the first chime's and no other.
    { mode: 'missing', noWebAudio: true, line: /^numbrook: speech: no voice, reading aloud stays silent \(the browser has no speech synthesis\)$/ },
  ];
  for (const c of cases) {
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await installSpeechStandIn(phone.page, c.mode);
      if (c.noWebAudio)
        await phone.page.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
      await phone.goto(`${site.url}/?ads=off`);
      await phone.waitForLog(`Total Question:\t${bank.length}`);
      const question = await openExercise(phone);
      const speaker = await phone.waitFor((o) => id('speaker')(o) && o.alpha === 1, `${c.mode}: the speaker button`);
      await phone.touch(speaker);
      await phone.page.waitForTimeout(150);
      await phone.touch(speaker);
      const record = bank.find((r) => r.question_en === question);
      await phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), `${c.mode}: the right box`);
      await phone.waitFor(id('btn_yes'), `${c.mode}: the tick`);
      check((await phone.find(id('rightText'))).text === '1', `${c.mode}: the right counter is not 1`);
      await phone.page.waitForTimeout(300);
      const about = phone.others.filter((l) => /speech|voice/i.test(l));
      check(about.length === 1 && c.line.test(about[0]), `${c.mode}: the page wrote ${JSON.stringify(phone.others)}`);
      // A second answer plays a second sound, which must not say it again.
      await phone.touchWhenShown(text('Next'), `${c.mode}: Next`);
      const next = await phone.waitFor((o) => o.id === 'query_text' && o.text !== question, `${c.mode}: the second question`);
      const again = bank.find((r) => r.question_en === next.text);
      await phone.touchWhenShown(image(`images/box_${again.answer.toLowerCase()}.png`), `${c.mode}: the second right box`);
      await phone.waitFor((o) => o.id === 'rightText' && o.text === '2', `${c.mode}: the right counter at 2`);
      await phone.page.waitForTimeout(300);
      const audio = phone.others.filter((l) => /^numbrook: audio:/.test(l));
      const audioWanted = c.noWebAudio ? ['numbrook: audio: no sound device, carrying on silently (the browser has no Web Audio)'] : [];
      check(JSON.stringify(audio) === JSON.stringify(audioWanted), `${c.mode}: the page wrote ${JSON.stringify(audio)} of its sounds`);
    } finally {
      await phone.close();
    }
  }
});

addFetchTests(test, () => ({ site, browser }));
accessTests(test, () => ({ site, browser }));
// The letter of the answer box whose centre is nearest an object's.
async function nearestBox(phone, o) {
  const boxes = (await phone.dump()).filter((b) => /^images\/box_[a-d]\.png$/.test(b.image || ''));
  let best = null, distance = Infinity;
  for (const b of boxes) {
    const d = Math.hypot(b.x + b.width / 2 - (o.x + o.width / 2), b.y + b.height / 2 - (o.y + o.height / 2));
    if (d < distance)
      [best, distance] = [b.image[11].toUpperCase(), d];
  }
  return distance < 1 ? best : null;
}

const lastSpoken = async (phone) => (await speechCalls(phone)).filter((c) => c.call === 'speak').map((c) => c.text).pop();

async function waitForSaid(phone, match, what) {
  await phone.page.waitForFunction((m) => window.speechRecord.calls.some((c) => c.call === 'speak' && new RegExp(m).test(c.text)),
    match.source, { timeout: 5000 })
    .catch(async () => { throw new Error(`${what}: the synthesis was asked ${JSON.stringify(await speechCalls(phone))}`); });
}

// The loudest sample the page plays from now until `ms` later.
async function peakOver(phone, ms, action) {
  const from = await phone.page.evaluate(() => performance.now());
  await action();
  await phone.page.waitForTimeout(ms);
  return phone.page.evaluate((t) => Math.max(0, ...window.audioBlocks.filter((b) => b.t >= t).map((b) => b.peak)), from);
}

test('a pupil hears a praise, the right answer and the score, sees the right box ringed and the box being read lit', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await installSpeechStandIn(phone.page, 'voices');
    await phone.goto(`${site.url}/?ads=off`);
    await phone.waitForLog(`Total Question:\t${bank.length}`);
    const firstText = await openExercise(phone);
    const first = bank.find((r) => r.question_en === firstText);
    await phone.touchWhenShown(image(`images/box_${first.answer.toLowerCase()}.png`), 'the right box');
    await waitForSaid(phone, /^Well done!$/, 'a right answer');
    check(!(await phone.find(id('right_box'))), 'a ring after a right answer');

    await phone.touchWhenShown(text('Next'), 'Next');
    const secondText = (await phone.waitFor((o) => o.id === 'query_text' && o.text !== first.question_en, 'the second question')).text;
    const record = bank.find((r) => r.question_en === secondText);
    check(record, `"${secondText}" is not a downloaded question`);
    const wrong = 'ABCD'.split('').find((l) => l !== record.answer);
    await phone.touchWhenShown(image(`images/box_${wrong.toLowerCase()}.png`), 'a wrong box');
    await waitForSaid(phone, new RegExp(`^The answer is ${record.answer}: [^.]+\\.$`), 'a wrong answer');
    const ring = await phone.waitFor(id('right_box'), 'the ring around the right box');
    check(await nearestBox(phone, ring) === record.answer, `the ring is around box ${await nearestBox(phone, ring)}`);
    await phone.page.screenshot({ path: path.join(shotsDir, 'right-box.png') });

    // The reading: the light follows the browser's boundary events from box to box, and goes at the end.
    await phone.touch(await phone.waitFor(id('speaker'), 'the speaker button'));
    const lit = [];
    await waitForSaid(phone, / A: [^.]+\. B: [^.]+\. C: [^.]+\. D: [^.]+\.$/, 'the press');
    const reading = await lastSpoken(phone);
    const deadline = Date.now() + 60 * reading.length + 3000;
    let shot = false;
    while (Date.now() < deadline) {
      const light = await phone.find(id('reading_box'));
      if (light) {
        const letter = await nearestBox(phone, light);
        if (lit[lit.length - 1] !== letter)
          lit.push(letter);
        if (letter === 'B' && !shot) {
          await phone.page.screenshot({ path: path.join(shotsDir, 'reading.png') });
          shot = true;
        }
      } else if (lit.length > 0 && (await speechEvents(phone)).some((e) => e.type === 'end' && e.text === reading)) {
        break;
      }
      await phone.page.waitForTimeout(40);
    }
    check(lit.join('') === 'ABCD', `the light went ${JSON.stringify(lit)} while "${reading}" was read`);
    await phone.page.waitForTimeout(200);
    check(!(await phone.find(id('reading_box'))), 'the light stayed after the reading ended');

    await phone.touchWhenShown(text('Next'), 'Next');
    await phone.waitFor((o) => o.id === 'query_text' && o.text !== secondText, 'the third question');
    check(!(await phone.find(id('right_box'))), 'the ring stayed on the next question');
    for (let i = 3; i <= 15; ++i) {
      await phone.touchWhenShown(text('Next'), 'Next');
      await phone.page.waitForTimeout(60);
    }
    await phone.waitFor(text(' Exercise Complete！ \n\nCorrect：1'), 'the end dialog');
    await waitForSaid(phone, /^You got 1 right out of 15\.$/, 'the end');
  } finally {
    await phone.close();
  }
});

test('read=off says nothing and shows no speaker, the sounds stay; read=auto reads each question as it is shown', async () => {
  for (const mode of ['off', 'auto']) {
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await installSpeechStandIn(phone.page, 'voices');
      await installOutputMeter(phone.page);
      await phone.goto(`${site.url}/?ads=off&read=${mode}`);
      await phone.waitForLog(`Total Question:\t${bank.length}`);
      const question = await openExercise(phone);
      const record = bank.find((r) => r.question_en === question);
      if (mode === 'auto') {
        await waitForSaid(phone, / A: [^.]+\. B: [^.]+\. C: [^.]+\. D: [^.]+\.$/, 'read=auto');
        check(!!(await phone.find(id('speaker'))), 'read=auto: no speaker');
        continue;
      }
      check(!(await phone.find(id('speaker'))), 'read=off: a speaker');
      const peak = await peakOver(phone, 900, () =>
        phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box'));
      await phone.waitFor(id('btn_yes'), 'the tick');
      check(peak > 0.05, `read=off: the chime peaked at ${peak.toFixed(3)}`);
      check((await speechCalls(phone)).every((c) => c.call !== 'speak'), `read=off: ${JSON.stringify(await speechCalls(phone))}`);
    } finally {
      await phone.close();
    }
  }
});

test('the first chime of a fresh page sounds: the audio context is made inside the first touch, and resumed by a touch once stopped', async () => {
  const phone = await Phone.open(browser, kDevices.iPhone);
  try {
    await installOutputMeter(phone.page);
    await phone.goto(`${site.url}/?ads=off&read=off`);
    await phone.waitForLog(`Total Question:\t${bank.length}`);
    check(await phone.page.evaluate(() => window.audioContexts.length === 0), 'an audio context before any touch');
    const question = await openExercise(phone);
    const state = await phone.page.evaluate(() => window.audioContexts.length === 1 ? window.audioContexts[0].state : `${window.audioContexts.length} contexts`);
    check(state === 'running', `after the first touch the audio context is ${state}`);
    const record = bank.find((r) => r.question_en === question);
    const peak = await peakOver(phone, 900, () =>
      phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box'));
    check(peak > 0.05, `the first chime peaked at ${peak.toFixed(3)}`);
    // The system stops the context (a call, the app sent to the background): the next touch resumes it.
    await phone.page.evaluate(() => window.audioContexts[0].suspend());
    await phone.touchWhenShown(text('Next'), 'Next');
    const next = await phone.waitFor((o) => o.id === 'query_text' && o.text !== question, 'the second question');
    const again = bank.find((r) => r.question_en === next.text);
    const resumed = await peakOver(phone, 900, () =>
      phone.touchWhenShown(image(`images/box_${again.answer.toLowerCase()}.png`), 'the second right box'));
    check(resumed > 0.05, `the chime after the context was stopped peaked at ${resumed.toFixed(3)}`);
  } finally {
    await phone.close();
  }
});

test('a browser that never starts speaking says so once and ducks nothing; an error with no code says what is known', async () => {
  {
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await installSpeechStandIn(phone.page, 'voiceless');
      await installOutputMeter(phone.page);
      await phone.goto(`${site.url}/?ads=off`);
      await phone.waitForLog(`Total Question:\t${bank.length}`);
      const question = await openExercise(phone);
      await phone.touch(await phone.waitFor((o) => id('speaker')(o) && o.alpha === 1, 'the speaker button'));
      const record = bank.find((r) => r.question_en === question);
      const peak = await peakOver(phone, 900, () =>
        phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box'));
      check(peak > 0.1, `the chime under a speech that never started peaked at ${peak.toFixed(3)}: ducked`);
      await phone.page.waitForTimeout(3500);
      await phone.touch(await phone.find(id('speaker')));
      await phone.page.waitForTimeout(300);
      const about = phone.others.filter((l) => /speech|voice/i.test(l));
      check(about.length === 1 && /^numbrook: speech: no voice, reading aloud stays silent \(the browser lists no voice and never started speaking\)$/.test(about[0]),
        `the page wrote ${JSON.stringify(phone.others)}`);
      const speaks = (await speechCalls(phone)).filter((c) => c.call === 'speak').length;
      check(speaks === 2, `${speaks} utterances were asked of a browser that cannot speak`);
    } finally {
      await phone.close();
    }
  }
  {
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await installSpeechStandIn(phone.page, 'codeless');
      await phone.goto(`${site.url}/?ads=off`);
      await phone.waitForLog(`Total Question:\t${bank.length}`);
      await openExercise(phone);
      await phone.touch(await phone.waitFor((o) => id('speaker')(o) && o.alpha === 1, 'the speaker button'));
      await phone.page.waitForTimeout(500);
      const about = phone.others.filter((l) => /speech|voice/i.test(l));
      check(about.length === 1 && /the browser could not speak: an error with no code, after it had started, \d+ ms after it was asked, voice Samantha \(en-US\), 2 voices listed\)$/.test(about[0]),
        `the page wrote ${JSON.stringify(phone.others)}`);
    } finally {
      await phone.close();
    }
  }
});

const serverBinary = process.argv[3];
// A site folder served on a port of its own, for the tests that stop the server or change the site.
const serve = (dir) => (serverBinary && servesSites(serverBinary)
  ? startQuestionServer({ binary: serverBinary, siteDir: dir, bankDir: path.dirname(bankFile) })
  : startServer({ siteDir: dir, bankFile }));
const env = {
  siteDir, shotsDir, bank, shipped, kDeadServer, serve,
  get site() { return site; },
  get browser() { return browser; },
};
addInstalledAppTests(test, env);
addPageTests(test, env);

async function main() {
  if (serverBinary && servesSites(serverBinary)) {
    site = await startQuestionServer({ binary: serverBinary, siteDir, bankDir: path.dirname(bankFile) });
    console.log(`# the site and the bank from ${serverBinary} at ${site.url}`);
  } else {
    site = await startServer({ siteDir, bankFile });
    console.log(`# ${serverBinary ? serverBinary + ' serves no site' : 'no numbrook-server given'}: ` +
      `the tests' own server at ${site.url}`);
  }
  refusing = await startServer({ siteDir: null, bankFile, answer: 'refuse' });
  huge = await startServer({ siteDir: null, bankFile, answer: 'huge' });
  browser = await launchBrowser();
  let failed = 0;
  // NUMBROOK_WEB_ONLY=TEXT runs only the tests whose names contain TEXT.
  const only = process.env.NUMBROOK_WEB_ONLY;
  for (const t of tests.filter((t) => !only || t.name.includes(only))) {
    const started = Date.now();
    Phone.pageErrors.length = 0;
    try {
      await t.body();
      check(Phone.pageErrors.length === 0, `the page threw: ${Phone.pageErrors.join('; ')}`);
      console.log(`ok - ${t.name} (${Date.now() - started} ms)`);
    } catch (e) {
      ++failed;
      console.log(`not ok - ${t.name}: ${e.message}`);
    }
  }
  await browser.close();
  await site.close();
  await refusing.close();
  await huge.close();
  console.log(`browser: ${tests.filter((t) => !only || t.name.includes(only)).length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
