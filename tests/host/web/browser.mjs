// Headless chromium for the page tests, driven over its DevTools pipe, and
// the site served from a loopback port. Every wait has a time-out.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const CHROMIUM = process.env.ZOLTRAX_CHROMIUM || '/usr/bin/chromium';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// The site folder on http://127.0.0.1:PORT/; gives { url, close }.
export async function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

// Resolves when `probe` gives a true value, tried every `every` ms; fails
// after `ms` with `what`.
export async function waitFor(what, probe, ms = 30000, every = 50) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, every));
  }
}

export class Browser {
  // A fresh profile each time: nothing kept from another test.
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zoltrax-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--remote-debugging-pipe', '--user-data-dir=' + profile,
      '--autoplay-policy=user-gesture-required', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    // A process group of its own, so that closing ends every process it started.
    const child = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    child.stdio[2].resume();
    return new Browser(child, profile);
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 0;
    this.calls = new Map();
    this.listeners = new Set();
    let buffer = '';
    child.stdio[4].on('data', (d) => {
      buffer += d.toString();
      for (let end; (end = buffer.indexOf('\0')) >= 0; buffer = buffer.slice(end + 1)) {
        const m = JSON.parse(buffer.slice(0, end));
        const call = m.id !== undefined && this.calls.get(m.id);
        if (call) {
          this.calls.delete(m.id);
          m.error ? call.reject(new Error(m.error.message)) : call.resolve(m.result);
        } else {
          for (const l of this.listeners) l(m);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = ++this.next;
    this.child.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.calls.set(id, { resolve, reject }));
  }

  // A new tab on `url`, loaded.
  async open(url) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(this, targetId, sessionId);
    await tab.send('Page.enable');
    await tab.send('Runtime.enable');
    await tab.goto(url);
    return tab;
  }

  async close() {
    const exited = new Promise((r) => (this.child.exitCode !== null ? r() : this.child.once('exit', r)));
    process.kill(-this.child.pid, 'SIGKILL');
    await exited;
    // The browser's last writes may still land as it goes.
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10 });
  }
}

export class Tab {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  event(name, ms = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => (this.browser.listeners.delete(l), reject(new Error('no ' + name))), ms);
      const l = (m) => {
        if (m.sessionId !== this.sessionId || m.method !== name) return;
        clearTimeout(timer);
        this.browser.listeners.delete(l);
        resolve(m.params);
      };
      this.browser.listeners.add(l);
    });
  }

  async goto(url) {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.reload');
    await loaded;
  }

  // The value of `expression` in the page (promises awaited).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression + ': ' + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  async key(code, key, down) {
    await this.send('Input.dispatchKeyEvent', { type: down ? 'keyDown' : 'keyUp', code, key });
  }

  async click(x = 10, y = 10) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async close() { await this.browser.send('Target.closeTarget', { targetId: this.targetId }); }
}
