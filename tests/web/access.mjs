// The page as a screen reader reads it: axe-core on each kind of screen, the accessibility tree Chromium builds
// from the mirror, a whole exercise played through the mirror's elements alone, the focus going both ways, and
// what the live region says.
import { AxeBuilder } from '@axe-core/playwright';
import { Phone, kDevices, image, text, id } from './phone.mjs';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const bank = JSON.parse(readFileSync(path.join(here, 'bank', '1-M.json'), 'utf8'));
const kTitle = 'Numbrook Practice Questions and Test';
const kGrownups = 'Progress for grown-ups (hold for two seconds)';

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

// As assistive technology activates an element: a click event on the element itself, nowhere on the canvas.
async function activate(phone, name) {
  const element = phone.page.locator('#numbrook-access button').filter({ hasText: new RegExp(`^${escape(name)}$`) });
  await element.first().waitFor({ state: 'attached', timeout: 10000 });
  await element.first().evaluate((e) => e.click());
}
const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

const ariaOfMain = (phone) => phone.page.locator('#numbrook-access').ariaSnapshot();

async function liveText(phone) {
  return phone.page.evaluate(() => document.getElementById('numbrook-live').textContent);
}

async function axeViolations(phone) {
  const result = await new AxeBuilder({ page: phone.page }).analyze();
  return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

async function shownQuestion(phone) {
  await phone.page.locator('#numbrook-access h1').filter({ hasNotText: kTitle }).waitFor({ timeout: 10000 });
  return (await phone.waitFor(id('query_text'), 'the question')).text;
}

const recordOf = (question) => {
  const record = bank.find((r) => r.question_en === question);
  check(record, `"${question}" is not a downloaded question`);
  return record;
};

// The pupil's plan, whatever the shuffle: the first question right, the second wrong, then Next to the end,
// Okay and Exit. `act` is a finger or the elements. Returns the console lines, with the letter of each box
// tapped put as what it was to the plan, since each page shuffles on its own.
async function playExercise(phone, act) {
  await act.exercise();
  const first = recordOf(await shownQuestion(phone));
  await act.box(first.answer);
  await act.next();
  await phone.waitFor((o) => o.id === 'query_text' && o.text !== first.question_en, 'the second question');
  const second = recordOf(await shownQuestion(phone));
  const wrong = 'ABCD'.split('').find((l) => l !== second.answer);
  await act.box(wrong);
  for (let i = 2; i <= 15; ++i) {
    await act.next();
    await phone.page.waitForTimeout(60);
  }
  await phone.waitFor(text(' Exercise Complete！ \n\nCorrect：1'), 'the end dialog');
  await act.okay();
  await act.exit();
  await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu again');
  const tapped = [`Object tapped: ${first.answer}`, `Object tapped: ${wrong}`];
  const as = ['Object tapped: (the right box)', 'Object tapped: (a wrong box)'];
  let taps = 0;
  return phone.logs.map((l) => (l.startsWith('Object tapped: ') && l === tapped[taps] ? as[taps++] : l));
}

const byFinger = (phone) => ({
  exercise: () => phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button'),
  box: (letter) => phone.touchWhenShown(image(`images/box_${letter.toLowerCase()}.png`), `box ${letter}`),
  next: () => phone.touchWhenShown(text('Next'), 'Next'),
  okay: () => phone.touchWhenShown(text('Okay'), 'Okay'),
  exit: () => phone.touchWhenShown(text('Exit'), 'Exit'),
});

const byElements = (phone) => ({
  exercise: () => activate(phone, 'Exercise'),
  box: async (letter) => {
    const box = phone.page.locator('#numbrook-access button').filter({ hasText: new RegExp(`^${letter}: `) });
    await box.first().evaluate((e) => e.click());
  },
  next: () => activate(phone, 'Next'),
  okay: () => activate(phone, 'Okay'),
  exit: () => activate(phone, 'Exit'),
});

export function accessTests(test, env) {
  test('axe-core finds no violation on the menu, a question or the open dialog', async () => {
    const { site, browser } = env();
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await phone.goto(`${site.url}/?ads=off`);
      await phone.page.locator('#numbrook-access button', { hasText: 'Exercise' }).waitFor();
      const found = { menu: await axeViolations(phone) };
      await activate(phone, 'Exercise');
      await shownQuestion(phone);
      found.question = await axeViolations(phone);
      for (let i = 1; i <= 15; ++i)
        await activate(phone, 'Next');
      await phone.page.locator('#numbrook-access [role=alertdialog]').waitFor({ timeout: 10000 });
      found.dialog = await axeViolations(phone);
      for (const [where, violations] of Object.entries(found))
        check(violations.length === 0, `${where}: ${violations.join('; ')}`);
    } finally {
      await phone.close();
    }
  });

  test("Chromium's tree names the question, its four answers, the buttons and the counters", async () => {
    const { site, browser } = env();
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await phone.goto(`${site.url}/?ads=off`);
      await phone.page.locator('#numbrook-access button', { hasText: 'Test' }).waitFor();
      const menu = await ariaOfMain(phone);
      const expectedMenu = `- main "Numbrook":\n  - button "${kGrownups}"\n  - heading "${kTitle}" [level=1]\n` +
        '  - button "Exercise"\n  - button "Test"\n  - status';
      check(menu === expectedMenu, `the menu reads\n${menu}`);

      await activate(phone, 'Test');
      const record = recordOf(await shownQuestion(phone));
      const quoted = (s) => (/[:"']/.test(s) ? `'${s.replace(/'/g, "''")}'` : s);
      const tree = await ariaOfMain(phone);
      const lines = tree.split('\n');
      const expected = [
        '- main "Numbrook":',
        '  - paragraph: "Right: 0"',
        /^ {2}- timer: (10 minutes|9 minutes \d+ seconds?) left$/,
        '  - paragraph: "Wrong: 0"',
        `  - ${quoted(`heading "${record.question_en}" [level=1]`)}`,
        '  - button "Read aloud"',
        ...'ABCD'.split('').map((l, i) => `  - ${quoted(`button "${l}: ${record[`choice${'abcd'[i]}`]}"`)}`),
        '  - button "Exit"',
        '  - button "Previous"',
        '  - button "Next"',
        // The live region, saying the clock as the test begins.
        /^ {2}- status: (10 minutes|9 minutes \d+ seconds?) left$/,
      ];
      check(lines.length === expected.length, `the question reads\n${tree}`);
      expected.forEach((e, i) => {
        const ok = typeof e === 'string' ? lines[i] === e : e.test(lines[i]);
        check(ok, `line ${i + 1} is ${JSON.stringify(lines[i])}, not ${e}; the question reads\n${tree}`);
      });

      // Each element lies over what the canvas draws for it.
      const box = await phone.find(image('images/box_b.png'));
      const corner = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y), [box.x, box.y]);
      const far = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y), [box.x + box.width, box.y + box.height]);
      const element = await phone.page.locator('#numbrook-access button').filter({ hasText: /^B: / }).boundingBox();
      const near = (a, b) => Math.abs(a - b) < 1;
      check(near(element.x, corner.x) && near(element.y, corner.y) && near(element.x + element.width, far.x) &&
        near(element.y + element.height, far.y),
        `box B's element is at ${JSON.stringify(element)}, the box from ${JSON.stringify(corner)} to ${JSON.stringify(far)}`);
    } finally {
      await phone.close();
    }
  });

  test('an exercise played through the elements alone logs what a finger logs, to the end dialog and back', async () => {
    const { site, browser } = env();
    const finger = await Phone.open(browser, kDevices.iPhone);
    const reader = await Phone.open(browser, kDevices.iPhone);
    try {
      await finger.goto(`${site.url}/?ads=off`);
      await finger.waitForLog(`Total Question:\t${bank.length}`);
      const fingerLogs = await playExercise(finger, byFinger(finger));
      await reader.goto(`${site.url}/?ads=off`);
      await reader.waitForLog(`Total Question:\t${bank.length}`);
      const readerLogs = await playExercise(reader, {
        ...byElements(reader),
        okay: async () => {
          // The dialog came with the focus on its button, and the app's ring around it.
          const focused = await reader.page.evaluate(() => document.activeElement.textContent);
          check(focused === 'Okay', `the focus is on "${focused}" under the dialog`);
          await reader.waitFor(id('focus-ring'), 'the ring on Okay');
          const said = await liveText(reader);
          check(said === ' Exercise Complete！ \n\nCorrect：1', `at the end the live region says ${JSON.stringify(said)}`);
          await activate(reader, 'Okay');
        },
      });
      check(readerLogs.filter((l) => l.startsWith('query_no: ')).length === 16, 'the elements did not play 16 steps');
      check(JSON.stringify(readerLogs) === JSON.stringify(fingerLogs),
        `the elements logged\n${readerLogs.join('\n')}\nand the finger\n${fingerLogs.join('\n')}`);
      await reader.page.locator('#numbrook-access h1', { hasText: kTitle }).waitFor({ timeout: 10000 });
      // The reader's focus went with each screen it was on, and carried on at the top of the next: the menu's title.
      await reader.page.waitForFunction((t) => document.activeElement.textContent === t, kTitle, { timeout: 5000 })
        .catch(async () => {
          throw new Error(`back on the menu the focus is on "${await reader.page.evaluate(() => document.activeElement.textContent)}"`);
        });
    } finally {
      await finger.close();
      await reader.close();
    }
  });

  test('the focus goes from the page to the ring and back, and the live region says each answer', async () => {
    const { site, browser } = env();
    const phone = await Phone.open(browser, kDevices.iPhone);
    try {
      await phone.goto(`${site.url}/?ads=off`);
      // The grown-ups' gate through its element: Return held on it for the hold time, as on the canvas.
      const gate = phone.page.locator('#numbrook-access button', { hasText: kGrownups });
      await gate.focus();
      await phone.page.keyboard.down('Enter');
      await phone.page.waitForTimeout(2400);
      await phone.page.keyboard.up('Enter');
      await phone.page.locator('#numbrook-access button', { hasText: /^Back$/ }).waitFor({ timeout: 5000 });
      await activate(phone, 'Back');

      await activate(phone, 'Exercise');
      const first = recordOf(await shownQuestion(phone));
      const next = phone.page.locator('#numbrook-access button', { hasText: /^Next$/ });
      await next.focus();
      const ring = await phone.waitFor(id('focus-ring'), 'the ring after the page focused Next');
      const label = await phone.find(text('Next'));
      check(ring.x < label.x && ring.x + ring.width > label.x + label.width, 'the ring is not around Next');
      // An arrow is the app's: its ring moves, and the page's focus follows it.
      await phone.page.keyboard.press('ArrowLeft');
      await phone.page.waitForFunction(() => document.activeElement.textContent === 'Previous', null, { timeout: 5000 });

      check((await liveText(phone)) === '', `the live region says "${await liveText(phone)}" before an answer`);
      const wrong = 'ABCD'.split('').find((l) => l !== first.answer);
      await byElements(phone).box(wrong);
      await phone.page.waitForFunction((t) => document.getElementById('numbrook-live').textContent === t,
        `Wrong, the answer is ${first.answer}`, { timeout: 5000 }).catch(async () => {
        throw new Error(`after a wrong answer the live region says "${await liveText(phone)}"`);
      });
      await activate(phone, 'Next');
      await phone.waitFor((o) => o.id === 'query_text' && o.text !== first.question_en, 'the second question');
      const second = recordOf(await shownQuestion(phone));
      await byElements(phone).box(second.answer);
      await phone.page.waitForFunction(() => document.getElementById('numbrook-live').textContent === 'Right', null,
        { timeout: 5000 }).catch(async () => {
        throw new Error(`after a right answer the live region says "${await liveText(phone)}"`);
      });
      const counters = await phone.page.locator('#numbrook-access p').allTextContents();
      check(counters.includes('Right: 1') && counters.includes('Wrong: 1'), `the counters read ${counters}`);

      // Return on a focused element presses it once: the page's activation, not the app's key as well.
      const steps = () => phone.logs.filter((l) => l.startsWith('query_no: ')).length;
      const before = steps();
      await next.focus();
      await phone.page.keyboard.press('Enter');
      await phone.waitFor((o) => o.id === 'query_text' && o.text !== second.question_en, 'the third question');
      await phone.page.waitForTimeout(300);
      check(steps() === before + 1, `Return on Next made ${steps() - before} steps`);
    } finally {
      await phone.close();
    }
  });
}
