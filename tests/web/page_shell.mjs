// The page around the app: the progress bar of a slow load, the sentence for a browser that cannot run
// it, storage that is missing or refused, zoom, a phone on its side, and the bands beside the content.
import { Phone, kDevices, image, text, id } from './phone.mjs';
import { decodePng } from './png.mjs';
import path from 'node:path';

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

// The colour of one page pixel, as a screenshot shows it.
async function pixel(phone, x, y) {
  const png = await phone.page.screenshot();
  return phone.page.evaluate(async ([b64, px, py]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const scale = img.width / window.innerWidth;
    return Array.from(g.getImageData(Math.round(px * scale), Math.round(py * scale), 1, 1).data.slice(0, 3));
  }, [png.toString('base64'), x, y]);
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 3);

export function addPageTests(test, env) {
  test('a slow load shows a named progress bar in the app\'s colours that rises with the bytes', async () => {
    const phone = await Phone.open(env.browser, kDevices.iPhone);
    try {
      await phone.page.addInitScript(() => {
        window.progressSeen = [];
        new MutationObserver((changes) => {
          for (const c of changes)
            window.progressSeen.push(Number(c.target.getAttribute('aria-valuenow')));
        }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
      });
      const cdp = await phone.context.newCDPSession(phone.page);
      await cdp.send('Network.enable');
      // About 1.5 MB a second: the load takes seconds.
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 40, downloadThroughput: 0.2e6, uploadThroughput: 1e6 });
      const started = Date.now();
      await phone.page.goto(`${env.site.url}/?ads=off&server=${encodeURIComponent(env.kDeadServer)}`);
      const bar = await phone.page.evaluate(() => {
        const e = document.querySelector('[role="progressbar"]');
        const fill = e && e.firstElementChild;
        return e && { label: e.getAttribute('aria-label'), min: e.getAttribute('aria-valuemin'),
          max: e.getAttribute('aria-valuemax'), colour: getComputedStyle(fill).backgroundColor };
      });
      check(bar && bar.label === 'Loading Numbrook' && bar.min === '0' && bar.max === '100',
        `the progress bar is ${JSON.stringify(bar)}`);
      // The green of the app's buttons.
      check(bar.colour === 'rgb(47, 158, 68)', `the bar is drawn in ${bar.colour}`);
      await phone.page.waitForFunction(() => window.progressSeen.some((v) => v >= 30), null, { timeout: 30000 });
      await phone.page.screenshot({ path: path.join(env.shotsDir, 'loading.png') });
      await phone.page.waitForFunction(() => window.numbrook !== undefined, null, { timeout: 60000 });
      const seen = await phone.page.evaluate(() => window.progressSeen);
      const took = Date.now() - started;
      check(took > 1500, `the throttled load took only ${took} ms`);
      check(seen.every((v, i) => i === 0 || v >= seen[i - 1]), `the values fell: ${JSON.stringify(seen)}`);
      check(new Set(seen.filter((v) => v > 0 && v < 100)).size >= 10, `too few steps: ${JSON.stringify(seen)}`);
      // The program's script may count whole at the first look (about a seventh of the bytes).
      check(seen[0] < 20 && seen[seen.length - 1] === 100, `from ${seen[0]} to ${seen[seen.length - 1]}`);
      check(!(await phone.page.$('[role="progressbar"]')), 'the progress bar stays over the app');
    } finally {
      await phone.close();
    }
  });

  test('a browser without WebAssembly, or that cannot draw, is told so in a sentence; without WebGL the app plays', async () => {
    const cases = [
      { lacks: 'WebAssembly', said: 'it has no WebAssembly', init: () => { delete window.WebAssembly; } },
      { lacks: 'WebAssembly exceptions', said: 'its WebAssembly is too old', init: () => { WebAssembly.validate = () => false; } },
      {
        lacks: 'WebGL',
        init: () => {
          const get = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
            return /webgl/.test(type) ? null : get.call(this, type, ...rest);
          };
        },
      },
      {
        lacks: 'canvas',
        said: 'it has no WebGL and cannot draw on a canvas',
        init: () => { HTMLCanvasElement.prototype.getContext = () => null; },
      },
    ];
    for (const c of cases) {
      const phone = await Phone.open(env.browser, kDevices.iPhone);
      try {
        await phone.page.addInitScript(c.init);
        const requests = [];
        phone.page.on('request', (r) => requests.push(r.url()));
        await phone.page.goto(`${env.site.url}/?ads=off&server=${encodeURIComponent(env.kDeadServer)}`);
        if (!c.said) {
          // SDL draws on the plain canvas instead.
          await phone.page.waitForFunction(() => window.numbrook !== undefined, null, { timeout: 30000 });
          await phone.touchWhenShown(image('button/btn_exec.png'), `without ${c.lacks}, the Exercise button`);
          await phone.waitFor(id('query_text'), `without ${c.lacks}, the question`);
          await phone.page.screenshot({ path: path.join(env.shotsDir, `no-${c.lacks}.png`) });
          continue;
        }
        const said = await phone.page.waitForSelector('#stopped', { timeout: 5000 }).then((e) => e.textContent());
        check(said.includes(c.said), `without ${c.lacks} the page says "${said}"`);
        check(!(await phone.page.$('[role="progressbar"]')), `without ${c.lacks} a progress bar still shows`);
        await phone.page.waitForTimeout(300);
        const program = requests.filter((u) => /numbrook\.[0-9a-f]+\.(js|wasm|data)$/.test(u));
        check(program.length === 0, `without ${c.lacks} the page fetched ${JSON.stringify(program)}`);
        await phone.page.screenshot({ path: path.join(env.shotsDir, `no-${c.lacks}.png`) });
      } finally {
        await phone.close();
      }
    }
  });

  test('with IndexedDB missing or refused the app plays from memory, after one diagnostic', async () => {
    const cases = [
      { storage: 'missing', init: () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); } },
      {
        // As a private window may refuse it.
        storage: 'refused',
        init: () => {
          IDBFactory.prototype.open = function () { throw new DOMException('The operation is insecure.', 'SecurityError'); };
        },
      },
      {
        // Refused a moment later, by the request's error event, as Firefox's private windows did.
        storage: 'refused later',
        init: () => {
          IDBFactory.prototype.open = function () {
            const request = { error: new DOMException('A mutation operation was attempted.', 'InvalidStateError') };
            Object.defineProperty(request, 'onerror', {
              set(f) { setTimeout(() => f.call(request, { preventDefault() {} }), 20); },
            });
            return request;
          };
        },
      },
    ];
    for (const c of cases) {
      const phone = await Phone.open(env.browser, kDevices.iPhone);
      try {
        await phone.page.addInitScript(c.init);
        await phone.goto(`${env.site.url}/?ads=off`);
        await phone.waitForLog(`Total Question:\t${env.bank.length}`);
        await phone.touchWhenShown(image('button/btn_exec.png'), `${c.storage}: the Exercise button`);
        const shown = (await phone.waitFor(id('query_text'), `${c.storage}: the question`)).text;
        check(env.bank.some((r) => r.question_en === shown), `${c.storage}: "${shown}" is not a downloaded question`);
        await phone.page.waitForTimeout(300);
        const about = phone.others.filter((l) => /storage|IndexedDB|documents/i.test(l));
        check(about.length === 1 && about[0].startsWith('numbrook: no browser storage; the documents last for this visit only: '),
          `${c.storage}: the page wrote ${JSON.stringify(phone.others)}`);
      } finally {
        await phone.close();
      }
    }
  });

  test('two fingers zoom the page, and a touch on the zoomed page lands on the button under it', async () => {
    const phone = await Phone.open(env.browser, kDevices.iPhone);
    try {
      await phone.goto(`${env.site.url}/?ads=off&server=${encodeURIComponent(env.kDeadServer)}`);
      const viewport = await phone.page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
      check(!/user-scalable\s*=\s*no|maximum-scale\s*=\s*1(\D|$)/.test(viewport), `the viewport is "${viewport}"`);
      const button = await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu');
      const cdp = await phone.context.newCDPSession(phone.page);
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
      // Two fingers spread on the sky above the title.
      const at = await phone.page.evaluate(() => window.numbrook.toPage(160, 60));
      await touch('touchStart', [{ x: at.x - 15, y: at.y, id: 1 }, { x: at.x + 15, y: at.y, id: 2 }]);
      for (let i = 1; i <= 10; ++i) {
        await touch('touchMove', [{ x: at.x - 15 - 6 * i, y: at.y, id: 1 }, { x: at.x + 15 + 6 * i, y: at.y, id: 2 }]);
        await phone.page.waitForTimeout(16);
      }
      await touch('touchEnd', []);
      await phone.page.waitForTimeout(300);
      const view = await phone.page.evaluate(() => ({ scale: visualViewport.scale, x: visualViewport.offsetLeft,
        y: visualViewport.offsetTop }));
      check(view.scale > 1.2, `the page did not zoom: ${JSON.stringify(view)}`);
      check(!(await phone.find(id('query_text'))), 'the pinch opened the exercise');
      await phone.page.screenshot({ path: path.join(env.shotsDir, 'zoomed.png') });
      // Where the button's centre now shows on the screen: the protocol takes a point of the zoomed view,
      // in its CSS pixels.
      const p = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y),
        [button.x + button.width / 2, button.y + button.height / 2]);
      const onScreen = { x: p.x - view.x, y: p.y - view.y, id: 3 };
      check(view.x > 5 || view.y > 5, `the zoomed view did not move from the corner: ${JSON.stringify(view)}`);
      await touch('touchStart', [onScreen]);
      await touch('touchEnd', []);
      await phone.waitFor(id('query_text'), 'the exercise, after a touch on the zoomed button');
    } finally {
      await phone.close();
    }
  });

  test('a phone on its side asks to be turned upright, and the quiz waits under the picture, for touches and keys', async () => {
    const phone = await Phone.open(env.browser, kDevices.iPhone);
    try {
      await phone.goto(`${env.site.url}/?ads=off`);
      await phone.waitForLog(`Total Question:\t${env.bank.length}`);
      await phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
      const question = (await phone.waitFor(id('query_text'), 'the question')).text;
      const record = env.bank.find((r) => r.question_en === question);
      await phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box');
      await phone.waitFor(id('btn_yes'), 'the tick');
      const covering = () => phone.page.evaluate(() => {
        const e = document.elementFromPoint(window.innerWidth / 2, window.innerHeight / 2);
        return !!(e && e.closest('#upright')) && getComputedStyle(document.getElementById('upright')).display !== 'none';
      });
      check(!(await covering()), 'upright, the picture covers the app');

      await phone.page.setViewportSize({ width: 844, height: 390 });
      await phone.page.waitForTimeout(200);
      check(await covering(), 'on its side, nothing asks to turn the phone');
      const said = await phone.page.evaluate(() => document.getElementById('upright').innerText.trim());
      check(said === 'Turn the phone upright to play.', `the picture says "${said}"`);
      await phone.page.screenshot({ path: path.join(env.shotsDir, 'landscape-phone.png') });
      // A touch on the picture reaches nothing under it, nor do keys (Escape is Exit on a quiz).
      await phone.page.touchscreen.tap(422, 195);
      await phone.page.keyboard.press('Escape');
      await phone.page.waitForTimeout(600);

      await phone.page.setViewportSize({ width: 390, height: 844 });
      await phone.page.waitForTimeout(200);
      check(!(await covering()), 'turned back, the picture stays');
      check((await phone.find(id('query_text'))).text === question, 'the question changed on its side');
      check((await phone.find(id('rightText'))).text === '1', 'the right counter changed on its side');
      await phone.touchWhenShown(text('Next'), 'Next');
      await phone.waitFor((o) => o.id === 'query_text' && o.text !== question, 'the second question');
    } finally {
      await phone.close();
    }
  });

  test('the bands beside the content area take the colour of the screen they border', async () => {
    const sky = [183, 228, 255];
    const exercise = [164, 222, 113];
    const quiz = [247, 236, 78];
    const cases = [
      // A tablet turned on its side: the page's own bands beside the canvas.
      { what: 'a tablet on its side', device: kDevices.iPad, turn: { width: 1024, height: 768 }, band: { x: 40, y: 384 } },
      // A desktop window: the canvas is the window, and the bands are drawn in it.
      { what: 'a desktop window', device: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 }, band: { x: 60, y: 360 } },
    ];
    for (const c of cases) {
      const context = await env.browser.newContext(c.device);
      const phone = new Phone(context, await context.newPage());
      try {
        await phone.goto(`${env.site.url}/?ads=off&server=${encodeURIComponent(env.kDeadServer)}`);
        if (c.turn)
          await phone.page.setViewportSize(c.turn);
        await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, `${c.what}: the menu`);
        await phone.page.waitForTimeout(200);
        let seen = await pixel(phone, c.band.x, c.band.y);
        check(near(seen, sky), `${c.what}: beside the menu the band is ${seen}, not the sky ${sky}`);
        await phone.page.screenshot({ path: path.join(env.shotsDir, `bands-${c.turn ? 'tablet' : 'desktop'}.png`) });
        for (const [button, colour] of [['button/btn_exec.png', exercise], ['button/btn_test.png', quiz]]) {
          await phone.waitFor((o) => image(button)(o) && o.alpha === 1, `${c.what}: the menu`);
          const b = await phone.find(image(button));
          const p = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y), [b.x + b.width / 2, b.y + b.height / 2]);
          await (c.device.hasTouch ? phone.page.touchscreen.tap(p.x, p.y) : phone.page.mouse.click(p.x, p.y));
          await phone.waitFor((o) => text('Exit')(o) && o.alpha === 1, `${c.what}: the quiz`);
          seen = await pixel(phone, c.band.x, c.band.y);
          check(near(seen, colour), `${c.what}: beside ${button} 's quiz the band is ${seen}, not ${colour}`);
          const exit = await phone.find(text('Exit'));
          const q = await phone.page.evaluate(([x, y]) => window.numbrook.toPage(x, y), [exit.x + exit.width / 2, exit.y + exit.height / 2]);
          await (c.device.hasTouch ? phone.page.touchscreen.tap(q.x, q.y) : phone.page.mouse.click(q.x, q.y));
        }
      } finally {
        await phone.close();
      }
    }
  });

  test('pictures drawn straight into their textures look as those passed through memory; each file comes once', async () => {
    const shots = [];
    for (const throughMemory of [false, true]) {
      const phone = await Phone.open(env.browser, kDevices.iPhone);
      try {
        if (throughMemory)
          await phone.page.addInitScript(() => { window.numbrookTestPicturesThroughMemory = true; });
        await phone.goto(`${env.site.url}/?ads=off&server=${encodeURIComponent(env.kDeadServer)}`);
        await phone.waitFor((o) => image('button/btn_exec.png')(o) && o.alpha === 1, 'the menu');
        await phone.page.waitForTimeout(300);
        shots.push(decodePng(await phone.page.screenshot()));
        if (!throughMemory) {
          // The page decoded the pictures from the package itself, and asked for no file twice (the
          // menu's font: once ahead, once by the program).
          const { early, images, twice } = await phone.page.evaluate(() => {
            const urls = performance.getEntriesByType('resource').map((r) => r.name);
            return {
              early: Object.keys(window.Module.numbrookPictures.early).length,
              images: Object.keys(window.Module.numbrookPictures.images).length,
              twice: urls.filter((u, i) => urls.indexOf(u) !== i),
            };
          });
          check(early > 0 && early === images, `${early} pictures decoded early, ${images} decoded in all`);
          check(twice.length === 0, `fetched twice: ${twice.join(', ')}`);
        }
      } finally {
        await phone.close();
      }
    }
    const [direct, memory] = shots;
    check(direct.width === memory.width && direct.height === memory.height, 'the two screenshots differ in size');
    let off = 0;
    for (let y = 0; y < direct.height; ++y)
      for (let x = 0; x < direct.width; ++x) {
        const a = direct.at(x, y), b = memory.at(x, y);
        if (a.some((v, i) => Math.abs(v - b[i]) > 2))
          ++off;
      }
    const all = direct.width * direct.height;
    check(off <= all / 10000, `${off} of ${all} pixels differ by more than 2 in a channel`);
  });
}
