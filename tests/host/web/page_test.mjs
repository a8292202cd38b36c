// The page in headless chromium: its picture, its records and how it shares
// them, its sound and its pause. Run by ctest with the site folder, the
// native program and the folder the native tests left their files in.
//   node --test page_test.mjs   (ZOLTRAX_SITE, ZOLTRAX_PROGRAM, ZOLTRAX_PAGE_FILES)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { Browser, serve, waitFor } from './browser.mjs';

const SITE = process.env.ZOLTRAX_SITE;
const PROGRAM = process.env.ZOLTRAX_PROGRAM;
const FILES = process.env.ZOLTRAX_PAGE_FILES;
const RECORDS = '/data/zoltrax';
// The page's key events for the key script's names (the built-in key map).
const DOM_KEYS = { Z: ['KeyZ', 'z'], X: ['KeyX', 'x'], UP: ['ArrowUp', 'ArrowUp'], DOWN: ['ArrowDown', 'ArrowDown'],
  LEFT: ['ArrowLeft', 'ArrowLeft'], RIGHT: ['ArrowRight', 'ArrowRight'], ESC: ['Escape', 'Escape'], Q: ['KeyQ', 'q'] };

let site;
before(async () => { site = await serve(SITE); });
after(async () => { await site.close(); });

async function withBrowser(body) {
  const browser = await Browser.launch();
  try {
    await body(browser);
  } finally {
    await browser.close();
  }
}

async function running(tab) {
  await waitFor('the machine running', () => tab.eval('!!(window.zoltrax && window.zoltrax.running)'));
}

// Presses, from the page's retrace of each line's tick on, exactly the
// keys of a key script's line, as key events.
async function pressScript(tab, script) {
  const lines = script.trim().split('\n').map((l) => l.split(/\s+/)).map(([t, ...k]) => [Number(t), k]);
  await tab.eval(`(() => {
    const lines = ${JSON.stringify(lines)}, names = ${JSON.stringify(DOM_KEYS)};
    let next = 0, held = [];
    const send = (type, name) => window.dispatchEvent(new KeyboardEvent(type, { code: names[name][0], key: names[name][1] }));
    window.addEventListener('zoltrax-retrace', (e) => {
      while (next < lines.length && lines[next][0] <= e.detail.tick) {
        const keys = lines[next++][1];
        for (const k of held) if (!keys.includes(k)) send('keyup', k);
        for (const k of keys) if (!held.includes(k)) send('keydown', k);
        held = keys;
      }
      window.zoltraxTick = e.detail.tick;
    });
  })()`);
}

function readRecord(tab, name) {
  return tab.eval(`(() => { const p = '${RECORDS}/${name}';
    const fs = window.zoltrax.module.FS; return fs.analyzePath(p).exists ? Array.from(fs.readFile(p)) : null; })()`);
}

function recordNames(tab) {
  return tab.eval(`window.zoltrax.module.FS.readdir('${RECORDS}').filter((n) => n[0] !== '.')`);
}

test('the main menu in the canvas is the native program\'s picture of the same tick', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await pressScript(tab, '0');
  await waitFor('tick 300', () => tab.eval('(window.zoltraxTick || 0) >= 300'));
  const [tick, pixels] = await tab.eval(`(() => { const c = document.getElementById('screen');
    return [window.zoltraxTick, Array.from(c.getContext('2d').getImageData(0, 0, 640, 400).data)]; })()`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zoltrax-shot-'));
  fs.copyFileSync(PROGRAM, path.join(dir, 'zoltrax'));
  fs.chmodSync(path.join(dir, 'zoltrax'), 0o755);
  fs.copyFileSync(path.join(path.dirname(PROGRAM), 'data', 'zolt.dat'), path.join(dir, 'zolt.dat'));
  try {
    execFileSync('./zoltrax', ['--headless', '-l', `--shot=${tick}:menu.png`, `--max-ticks=${tick + 1}`], { cwd: dir, stdio: 'ignore' });
  } catch (e) { assert.equal(e.status, 3); }
  const png = fs.readFileSync(path.join(dir, 'menu.png')).toString('base64');
  const native = await tab.eval(`(async () => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,${png}')).blob(),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = new OffscreenCanvas(640, 400), x = c.getContext('2d');
    x.drawImage(bitmap, 0, 0);
    return Array.from(x.getImageData(0, 0, 640, 400).data); })()`);
  fs.rmSync(dir, { recursive: true });
  let differing = 0;
  for (let i = 0; i < pixels.length; ++i) if (pixels[i] !== native[i]) ++differing;
  assert.equal(differing, 0, `tick ${tick}: ${differing} bytes differ`);
}));

test('a second tab on the same records is refused and touches nothing', () => withBrowser(async (b) => {
  const first = await b.open(site.url + '?l');
  await running(first);
  const second = await b.open(site.url + '?l');
  await waitFor('the refusal', () => second.eval("document.getElementById('message').textContent.includes('in use')"));
  assert.equal(await second.eval('window.zoltrax.module'), null);
  assert.match(await second.eval('document.title'), /in use/);
}));

test('the main menu is not silent once a click lets the page play', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await tab.eval('window.zoltraxSound = []; window.zoltrax.onSound = (s) => window.zoltraxSound.push(...s);');
  await tab.click();
  await waitFor('the hint gone', () => tab.eval("document.getElementById('hint').hidden"));
  await waitFor('a second of sound', () => tab.eval('window.zoltraxSound.length >= 48000'));
  const loudest = await tab.eval('window.zoltraxSound.reduce((m, v) => Math.max(m, Math.abs(v)), 0)');
  assert.ok(loudest > 1000, 'the title tune plays: loudest sample ' + loudest);
}));

test('a damaged record book offered for import is refused and the stored book stays', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await waitFor('the book stored', async () => (await recordNames(tab)).includes('zolt.dat'));
  const before = await readRecord(tab, 'zolt.dat');
  const damaged = Buffer.from(before);
  damaged.fill(0xff, 21696 - 244 * 8, 21696);  // every car past what can race
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zoltrax-import-')), 'zolt.dat');
  fs.writeFileSync(file, damaged);
  const { root } = await tab.send('DOM.getDocument');
  const { nodeId } = await tab.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#import' });
  await tab.send('DOM.setFileInputFiles', { nodeId, files: [file] });
  await waitFor('the refusal', () => tab.eval("document.getElementById('message').textContent.includes('refused')"));
  assert.match(await tab.eval("document.getElementById('message').textContent"), /nothing was changed/);
  assert.deepEqual(await readRecord(tab, 'zolt.dat'), before);
  assert.equal(await tab.eval('window.zoltrax.running'), true);
  fs.rmSync(path.dirname(file), { recursive: true });
}));
