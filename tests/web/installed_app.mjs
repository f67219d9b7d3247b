// The site as an installed app: its manifest and icons, Chromium's installability check, the service
// worker's offline copy, and an update that arrives while a quiz runs.
import { launchProfile, Phone, kDevices, image, text, id } from './phone.mjs';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kContentNamed = /\.([0-9a-f]{8,})\.[A-Za-z0-9]+$/;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function check(condition, message) {
  if (!condition)
    throw new Error(message);
}

function pngSize(bytes) {
  check(bytes.subarray(1, 4).toString() === 'PNG', 'not a PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// Until an asynchronous check in the page holds (waitForFunction would take its promise for a true value).
async function waitInPage(phone, check, arg, what, timeout = 20000) {
  const deadline = Date.now() + timeout;
  while (!(await phone.page.evaluate(check, arg))) {
    if (Date.now() > deadline)
      throw new Error(`${what} after ${timeout} ms`);
    await phone.page.waitForTimeout(200);
  }
}

// Until the worker controls the page and keeps the page and every content-named file the page fetched.
export async function waitUntilKept(phone) {
  await waitInPage(phone, async () => {
    if (!navigator.serviceWorker.controller || !(await caches.match('index.html')))
      return false;
    const fetched = performance.getEntriesByType('resource').map((e) => e.name)
      .filter((u) => u.startsWith(location.origin + '/') && /\.[0-9a-f]{8,}\.[A-Za-z0-9]+$/.test(new URL(u).pathname));
    for (const u of fetched)
      if (!(await caches.match(u)))
        return false;
    return fetched.length >= 3;
  }, null, 'the worker has not kept what the page fetched');
}

const cacheNames = (phone) => phone.page.evaluate(() => caches.keys());
const pageBuild = (phone) => phone.page.evaluate(() => document.querySelector('meta[name="numbrook-build"]').content);

// A new build of a site folder, as a deployment brings it: the program changed (so a new content name), the
// page and the worker naming it, the old program gone.
function nextBuild(dir) {
  const indexFile = path.join(dir, 'index.html');
  const workerFile = path.join(dir, 'sw.js');
  let index = readFileSync(indexFile, 'utf8');
  const build = index.match(/<meta name="numbrook-build" content="([0-9a-f]+)">/)[1];
  const filesJson = index.match(/<script id="numbrook-files" type="application\/json">(.*?)<\/script>/)[1];
  const files = JSON.parse(filesJson);
  const oldJs = files.names['numbrook.js'];
  const js = Buffer.concat([readFileSync(path.join(dir, oldJs)), Buffer.from('\n// The next build.\n')]);
  const newJs = `numbrook.${sha256(js).slice(0, 10)}.js`;
  const newBuild = sha256(build + newJs).slice(0, 10);
  writeFileSync(path.join(dir, newJs), js);
  files.names['numbrook.js'] = newJs;
  files.sizes['numbrook.js'] = js.length;
  const swap = (t) => t.split(oldJs).join(newJs).split(build).join(newBuild);
  index = swap(index.replace(filesJson, JSON.stringify(files)));
  writeFileSync(workerFile, swap(readFileSync(workerFile, 'utf8')));
  writeFileSync(indexFile, index);
  unlinkSync(path.join(dir, oldJs));
  return { build: newBuild, js: newJs };
}

export function addInstalledAppTests(test, env) {
  test('every file of the site is named by its content, and the page and the worker name only those', async () => {
    const names = readdirSync(env.siteDir);
    const page = readFileSync(path.join(env.siteDir, 'index.html'), 'utf8');
    const worker = readFileSync(path.join(env.siteDir, 'sw.js'), 'utf8');
    for (const name of names) {
      if (name === 'index.html' || name === 'sw.js')
        continue;
      // The build's compressed copy of a file is sent under that file's name.
      const copyOf = name.replace(/\.(br|gz)$/, '');
      if (copyOf !== name) {
        check(names.includes(copyOf), `${name} is a compressed copy of nothing in the site`);
        continue;
      }
      const m = name.match(kContentNamed);
      check(m, `${name} is not named by its content`);
      check(sha256(readFileSync(path.join(env.siteDir, name))).startsWith(m[1]), `${name} does not hold what its name says`);
    }
    const named = [...`${page}\n${worker}`.matchAll(/[\w-]+\.[0-9a-f]{8,}\.[A-Za-z0-9]+/g)].map((m) => m[0]);
    check(named.length >= 6, `the page and the worker name ${JSON.stringify(named)}`);
    for (const n of named)
      check(names.includes(n), `${n} is named but not in the site`);
  });

  test('the manifest names the app, its icons have their sizes, and Chromium finds it installable', async () => {
    const profile = mkdtempSync(path.join(os.tmpdir(), 'numbrook-profile-'));
    const context = await launchProfile(profile, { viewport: { width: 412, height: 915 } });
    try {
      const page = context.pages()[0] || (await context.newPage());
      const phone = new Phone(context, page);
      await phone.goto(`${env.site.url}/?ads=off`);
      await waitUntilKept(phone);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      check(installabilityErrors.length === 0, `Chromium says: ${JSON.stringify(installabilityErrors)}`);
      const got = await cdp.send('Page.getAppManifest');
      check(got.errors.length === 0, `the manifest has errors: ${JSON.stringify(got.errors)}`);
      const manifest = JSON.parse(got.data);
      const root = new URL('/', env.site.url).href;
      const at = (u) => new URL(u, got.url).href;
      check(manifest.name === 'Numbrook' && manifest.short_name && manifest.short_name.length <= 12,
        `name ${manifest.name}, short name ${manifest.short_name}`);
      check(at(manifest.start_url) === root && at(manifest.scope) === root,
        `start_url ${manifest.start_url} and scope ${manifest.scope} are not the site (${root})`);
      check(manifest.display === 'standalone' && manifest.orientation === 'portrait',
        `display ${manifest.display}, orientation ${manifest.orientation}`);
      const theme = await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content);
      check(/^#[0-9A-Fa-f]{6}$/.test(manifest.background_color) && manifest.theme_color === theme,
        `background ${manifest.background_color}, theme ${manifest.theme_color}, the page's theme ${theme}`);
      const icons = [];
      for (const icon of manifest.icons) {
        const response = await context.request.get(at(icon.src));
        check(response.ok(), `${icon.src} answered ${response.status()}`);
        const size = pngSize(await response.body());
        check(size === icon.sizes, `${icon.src} is ${size}, not ${icon.sizes}`);
        icons.push(`${icon.sizes} ${icon.purpose || 'any'}`);
      }
      for (const want of ['192x192 any', '512x512 any', '512x512 maskable'])
        check(icons.includes(want), `no ${want} icon among ${JSON.stringify(icons)}`);
      const head = await page.evaluate(() => ({
        description: document.querySelector('meta[name="description"]')?.content || '',
        touchIcon: document.querySelector('link[rel="apple-touch-icon"]')?.href || '',
      }));
      check(head.description.includes('Numbrook'), `the description is "${head.description}"`);
      const touchIcon = await context.request.get(head.touchIcon);
      check(touchIcon.ok() && pngSize(await touchIcon.body()) === '180x180', `the Apple touch icon ${head.touchIcon}`);
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

  test('with the server gone, a fresh visit opens the app from the worker and plays the kept questions', async () => {
    const server = await env.serve(env.siteDir);
    const phone = await Phone.open(env.browser, kDevices.iPhone);
    let current = phone;
    let stopped = false;
    try {
      await phone.goto(`${server.url}/?ads=fail`);
      await phone.waitForLog(`Total Question:\t${env.bank.length}`);
      await waitUntilKept(phone);
      await server.close();
      stopped = true;

      current = await phone.freshPage();
      await current.goto(`${server.url}/?ads=fail`);
      // The question request went to the network, not to the worker's copy.
      await current.waitForLog('Network error!');
      await current.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
      const shown = (await current.waitFor(id('query_text'), 'the question')).text;
      check(env.bank.some((r) => r.question_en === shown), `offline, the exercise shows "${shown}", not a kept question`);
      await current.page.screenshot({ path: path.join(env.shotsDir, 'offline.png') });
      const kept = await current.page.evaluate(async () => {
        const urls = [];
        for (const k of await caches.keys())
          urls.push(...(await (await caches.open(k)).keys()).map((r) => r.url));
        return urls;
      });
      check(!kept.some((u) => u.includes('quizdepot')), `the worker kept a question answer: ${JSON.stringify(kept)}`);
    } finally {
      await current.close();
      if (!stopped)
        await server.close();
    }
  });

  test('a new build installs in the background while a quiz runs, and the next launch (a reload) has it', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'numbrook-site-'));
    cpSync(env.siteDir, dir, { recursive: true });
    const server = await env.serve(dir);
    const phone = await Phone.open(env.browser, kDevices.iPhone);
    try {
      await phone.goto(`${server.url}/?ads=off`);
      await phone.waitForLog(`Total Question:\t${env.bank.length}`);
      await waitUntilKept(phone);
      const firstBuild = await pageBuild(phone);
      await phone.page.evaluate(() => { window.sameDocument = true; });
      await phone.touchWhenShown(image('button/btn_exec.png'), 'the Exercise button');
      const question = (await phone.waitFor(id('query_text'), 'the question')).text;
      const record = env.bank.find((r) => r.question_en === question);
      await phone.touchWhenShown(image(`images/box_${record.answer.toLowerCase()}.png`), 'the right box');
      await phone.waitFor(id('btn_yes'), 'the tick');

      const next = nextBuild(dir);
      await phone.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await waitInPage(phone, async () => (await navigator.serviceWorker.getRegistration()).waiting !== null, null,
        'no new worker is waiting');
      const kept = await phone.page.evaluate(async (name) => {
        const cache = await caches.open(name);
        return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1));
      }, `numbrook-${next.build}`);
      check(kept.includes(next.js) && kept.includes('index.html'),
        `the new build's cache, fetched in the background, holds ${JSON.stringify(kept)}`);

      // The quiz goes on under the old build: the same document, the same question and count, and Next.
      check(await phone.page.evaluate(() => window.sameDocument === true), 'the page was reloaded under the quiz');
      check((await phone.find(id('query_text'))).text === question, 'the question changed under the pupil');
      check((await phone.find(id('rightText'))).text === '1', 'the right counter is no longer 1');
      await phone.touchWhenShown(text('Next'), 'Next');
      await phone.waitFor((o) => o.id === 'query_text' && o.text !== question, 'the second question');
      check(await pageBuild(phone) === firstBuild, 'the running page changed build');

      // A reload is a launch: the page starts again under the new build before the app runs.
      await phone.reload();
      check(await pageBuild(phone) === next.build, `the next launch has build ${await pageBuild(phone)}, not ${next.build}`);
      const scripts = await phone.page.evaluate(() => [...document.scripts].map((s) => s.src).filter(Boolean));
      check(scripts.some((s) => s.endsWith('/' + next.js)), `the next launch runs ${JSON.stringify(scripts)}`);
      await phone.waitFor(image('button/btn_exec.png'), 'the menu of the new build');
      await waitInPage(phone, async (name) => {
        const keys = await caches.keys();
        return keys.length === 1 && keys[0] === name;
      }, `numbrook-${next.build}`, 'the old caches are still there')
        .catch(async (e) => { throw new Error(`${e.message}: ${JSON.stringify(await cacheNames(phone))}`); });
    } finally {
      await phone.close();
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
