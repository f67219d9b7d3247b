// WebKitGTK driven through WebKitWebDriver: a small W3C WebDriver client (JSON over HTTP on loopback)
// and a tab of the smoke play's shape over it. The driver starts MiniBrowser, WebKitGTK's own browser.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { writeFileSync } from 'node:fs';

// WebKitWebDriver: NUMBROOK_WEBKIT_DRIVER, else the one on the PATH. The browser: NUMBROOK_WEBKIT_BROWSER,
// else the MiniBrowser the driver was built with (Debian's sits beside its WebKitGTK library).
export function webkitPaths() {
  const driver = process.env.NUMBROOK_WEBKIT_DRIVER ||
    execFileSync('sh', ['-c', 'command -v WebKitWebDriver || true'], { encoding: 'utf8' }).trim();
  return { driver, browser: process.env.NUMBROOK_WEBKIT_BROWSER };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One driver process and one session on it. The driver leads a process group of its own, so that the
// browser it started goes with it even when the session cannot be closed politely.
export class WebDriverSession {
  static async start({ driver, capabilities, env }) {
    const port = await freePort();
    const child = spawn(driver, [`--port=${port}`, '--host=127.0.0.1'],
      { stdio: ['ignore', 'pipe', 'pipe'], env, detached: true });
    const session = new WebDriverSession(child, `http://127.0.0.1:${port}`);
    // The driver's and the browser's own messages, the latest of them, for a failure's report.
    const keep = (chunk) => { session.output = (session.output + chunk).slice(-4000); };
    child.stdout.on('data', keep);
    child.stderr.on('data', keep);
    let failure = null;
    child.on('error', (e) => { failure = e; });
    try {
      const deadline = Date.now() + 10000;
      for (;;) {
        if (failure)
          throw new Error(`${driver} could not start: ${failure.message}`);
        if (child.exitCode !== null || child.signalCode !== null)
          throw new Error(`${driver} exited at start with ${child.exitCode ?? child.signalCode}: ${session.output}`);
        const ready = await session.raw('GET', '/status', undefined, 1000).then((s) => s.ready).catch(() => false);
        if (ready)
          break;
        if (Date.now() > deadline)
          throw new Error(`${driver} did not answer on port ${port} in 10 s`);
        await sleep(100);
      }
      const created = await session.raw('POST', '/session', { capabilities: { alwaysMatch: capabilities } }, 30000);
      session.id = created.sessionId;
      session.capabilities = created.capabilities;
      return session;
    } catch (e) {
      session.kill();
      throw e;
    }
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.id = null;
    this.output = '';
  }

  // One command; a WebDriver error becomes an exception that names it.
  async raw(method, path, body, timeout = 30000) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    }).catch((e) => { throw new Error(`WebDriver ${method} ${path}: ${e.name === 'TimeoutError' ? `no answer in ${timeout} ms` : e.message}`); });
    const answer = await response.json().catch(() => ({}));
    if (!response.ok) {
      const v = answer.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error || response.status}: ${v.message || ''}`);
    }
    return answer.value;
  }

  command(method, path, body, timeout) {
    return this.raw(method, `/session/${this.id}${path}`, body, timeout);
  }

  // Runs fn(...args) in the page; a promise it returns is awaited by the driver.
  execute(fn, ...args) {
    return this.command('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args });
  }

  // A left click at a point of the viewport, in CSS pixels.
  async click(x, y) {
    await this.command('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 },
          { type: 'pause', duration: 50 },
          { type: 'pointerUp', button: 0 },
        ],
      }],
    });
    await this.command('DELETE', '/actions');
  }

  // Closes the session (and with it the browser), then the driver; whatever is left is killed.
  async close() {
    if (this.id)
      await this.command('DELETE', '', undefined, 10000).catch(() => {});
    this.id = null;
    if (this.child.exitCode === null && this.child.signalCode === null) {
      const gone = new Promise((resolve) => this.child.once('exit', resolve));
      this.child.kill('SIGTERM');
      await Promise.race([gone, sleep(3000)]);
    }
    this.kill();
  }

  // The driver's whole process group, at once.
  kill() {
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}

// Classic WebDriver reads no console, so the page's is copied into window.numbrookConsole by a hook
// installed right after each load: before the hook only start-up's own lines come, which the smoke play
// does not read (the download's line needs a round trip to the server first).
function installConsoleHook() {
  if (window.numbrookConsole)
    return;
  const record = { logs: [], others: [], errors: [] };
  window.numbrookConsole = record;
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      (level === 'log' ? record.logs : record.others).push((level === 'log' ? '' : level + ': ') + args.join(' '));
      original(...args);
    };
  }
  window.addEventListener('error', (e) => record.errors.push(e.message));
  window.addEventListener('unhandledrejection', (e) => record.errors.push(String(e.reason)));
}

// Moves the page's new console lines into the tab's lists.
function drainConsole() {
  const record = window.numbrookConsole;
  if (!record)
    return null;
  const taken = { logs: record.logs.splice(0), others: record.others.splice(0), errors: record.errors.splice(0) };
  return taken;
}

// The smoke play's view of a WebKit page: what it shows, its console, clicks and screenshots.
export class WebKitTab {
  static async open({ env, width = 390, height = 844, userAgent }) {
    const { driver, browser } = webkitPaths();
    if (!driver)
      throw new Error('no WebKitWebDriver on the PATH (Debian: webkit2gtk-driver), nor NUMBROOK_WEBKIT_DRIVER');
    const tab = new WebKitTab();
    tab.session = await WebDriverSession.start({
      driver, env,
      capabilities: {
        'webkitgtk:browserOptions': {
          ...(browser ? { binary: browser } : {}),
          // MiniBrowser takes WebKit's settings as options, also for the automation's windows.
          args: ['--automation', ...(userAgent ? [`--user-agent=${userAgent}`] : [])],
        },
        timeouts: { script: 15000, pageLoad: 30000, implicit: 0 },
      },
    });
    // A phone's shape, as near as the window allows (its toolbar keeps it wider); any size plays.
    await tab.session.command('POST', '/window/rect', { width, height }).catch(() => {});
    return tab;
  }

  constructor() {
    this.logs = [];
    this.others = [];
    this.errors = [];
  }

  get version() {
    return `${this.session.capabilities.browserName} ${this.session.capabilities.browserVersion}`;
  }

  // The page's console lines so far, after the last load; the app's own are console.log.
  async poll() {
    const taken = await this.session.execute(drainConsole);
    if (taken) {
      this.logs.push(...taken.logs);
      this.others.push(...taken.others);
      this.errors.push(...taken.errors);
    }
  }

  async goto(url) {
    this.logs.length = 0;
    await this.session.command('POST', '/url', { url }, 45000);
    await this.session.execute(installConsoleHook);
  }

  async reload() {
    this.logs.length = 0;
    await this.session.command('POST', '/refresh', {}, 45000);
    await this.session.execute(installConsoleHook);
  }

  evaluate(fn, ...args) {
    return this.session.execute(fn, ...args);
  }

  click(x, y) {
    return this.session.click(x, y);
  }

  async screenshot(file) {
    const png = Buffer.from(await this.session.command('GET', '/screenshot', undefined, 15000), 'base64');
    writeFileSync(file, png);
    return png;
  }

  close() {
    return this.session.close();
  }

  kill() {
    this.session?.kill();
  }
}
