// The page in headless chromium: its picture, its records and how it shares
// them, its sound and its pause. Run by ctest with the site folder, the
// native program and the folder the native tests left their files in.
//   node --test page_test.mjs   (ZOLTRAX_SITE, ZOLTRAX_PROGRAM, ZOLTRAX_PAGE_FILES)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { Browser, serve, waitFor } from './browser.mjs';
import { lateLines, playScriptFromStart, pressScript, pressScriptFromStart } from './page_scripts.mjs';

const SITE = process.env.ZOLTRAX_SITE;
const PROGRAM = process.env.ZOLTRAX_PROGRAM;
const FILES = process.env.ZOLTRAX_PAGE_FILES;
const RECORDS = '/data/zoltrax';
const PRISTINE_BOOK = path.join(path.dirname(PROGRAM ?? '.'), 'data', 'zolt.dat');
// What the native program's practice race on course 0 left (the key
// script, its record book and its replay; tests/host/web/tools/pilot_keys.cpp).
const PILOT_KEYS = path.join(FILES ?? '.', 'pilot_keys.txt');
const PILOT_BOOK = path.join(FILES ?? '.', 'pilot_book.dat');
const PILOT_REPLAY = path.join(FILES ?? '.', 'pilot_replay.000');
// The page's clock in the race tests: as fast as the page can run it.
const RACE_SPEED = 8;
// From the main menu with a replay kept: down past REPLAY to RECORD, chosen.
const RECORD_LIST_KEYS = '40 DOWN\n48\n60 DOWN\n68\n80 Z\n88\n';
const RECORD_LIST_TICK = 300;
// The native program's playback of a replay (tests/shell/golden_playback.h):
// REPLAY, its course, from car 0.
const PLAYBACK_KEYS = '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n';
// The tick of its last line: past it, the replay is chosen.
const PLAYBACK_CHOSEN_TICK = Number(PLAYBACK_KEYS.trim().split('\n').at(-1));
// The last digit of a replay header's version ("083", after the magic).
const REPLAY_VERSION_LAST_BYTE = 13;
const GOLDEN = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'shell', 'golden');

// A headless run of the native program with `words`, `keys` as its key
// script and `files` ({ name: bytes }) beside the built record book in its
// folder, for `ticks` retraces; gives what `read` takes from the folder.
function nativeRun(words, keys, files, ticks, read) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zoltrax-native-'));
  fs.copyFileSync(PROGRAM, path.join(dir, 'zoltrax'));
  fs.chmodSync(path.join(dir, 'zoltrax'), 0o755);
  fs.copyFileSync(PRISTINE_BOOK, path.join(dir, 'zolt.dat'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  fs.writeFileSync(path.join(dir, 'keys.txt'), keys);
  try {
    execFileSync('./zoltrax', ['--headless', ...words, '--keys=keys.txt', `--max-ticks=${ticks}`], { cwd: dir, stdio: 'ignore' });
  } catch (e) { assert.equal(e.status, 3); }
  try {
    return read(dir);
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
}

// The native program's trace of `keys` with `files`, up to and with the
// race's "end" line.
function nativeTrace(words, keys, files, ticks) {
  return untilEnd(nativeRun([...words, '--trace=trace.txt'], keys, files, ticks,
    (dir) => fs.readFileSync(path.join(dir, 'trace.txt'), 'utf8')));
}

function untilEnd(trace) {
  const lines = trace.split('\n');
  const end = lines.findIndex((l) => l.startsWith('end '));
  return end < 0 ? null : lines.slice(0, end + 1);
}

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

function readRecord(tab, name) {
  return tab.eval(`(() => { const p = '${RECORDS}/${name}';
    const fs = window.zoltrax.module.FS; return fs.analyzePath(p).exists ? Array.from(fs.readFile(p)) : null; })()`);
}

function recordNames(tab) {
  return tab.eval(`window.zoltrax.module.FS.readdir('${RECORDS}').filter((n) => n[0] !== '.')`);
}

// The native program's picture at `tick` of a run (nativeRun), as RGBA in
// the page (decoded there as the canvas's pixels are).
async function nativePicture(tab, tick, words, keys, files) {
  const png = nativeRun([...words, `--shot=${tick}:shot.png`], keys, files, tick + 1,
    (dir) => fs.readFileSync(path.join(dir, 'shot.png')).toString('base64'));
  return tab.eval(`(async () => {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,${png}')).blob(),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = new OffscreenCanvas(640, 400), x = c.getContext('2d');
    x.drawImage(bitmap, 0, 0);
    return Array.from(x.getImageData(0, 0, 640, 400).data); })()`);
}

// The canvas once the page has passed `tick`, and the tick it shows.
async function canvasAfter(tab, tick) {
  await waitFor('tick ' + tick, () => tab.eval(`(window.zoltraxTick || 0) >= ${tick}`));
  return tab.eval(`(() => { const c = document.getElementById('screen');
    return [window.zoltraxTick, Array.from(c.getContext('2d').getImageData(0, 0, 640, 400).data)]; })()`);
}

function differingBytes(a, b) {
  let differing = 0;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) ++differing;
  return differing;
}

test('the main menu in the canvas is the native program\'s picture of the same tick', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await pressScript(tab, '0');
  const [tick, pixels] = await canvasAfter(tab, 300);
  const native = await nativePicture(tab, tick, ['-l'], '0\n', {});
  assert.equal(differingBytes(pixels, native), 0, `tick ${tick}: bytes differ`);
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

// Every folder the page stores in IndexedDB from now on, as { name: bytes }.
function keepStores(tab) {
  return tab.eval(`(() => {
    const m = window.zoltrax.module, store = m.pageStoreRecords, dir = window.zoltrax.recordsDir;
    window.zoltraxStores = [];
    m.pageStoreRecords = (done) => store(() => {
      const files = {};
      for (const n of m.FS.readdir(dir)) if (n !== '.' && n !== '..') files[n] = Array.from(m.FS.readFile(dir + '/' + n));
      window.zoltraxStores.push(files);
      done();
    });
  })()`);
}

// The records folder made `files` ({ name: bytes }) and stored in IndexedDB.
function storeFolder(tab, files) {
  return tab.eval(`new Promise((resolve, reject) => {
    const FS = window.zoltrax.module.FS, dir = '${RECORDS}', files = ${JSON.stringify(files)};
    for (const n of FS.readdir(dir)) if (n !== '.' && n !== '..') FS.unlink(dir + '/' + n);
    for (const [n, bytes] of Object.entries(files)) FS.writeFile(dir + '/' + n, new Uint8Array(bytes));
    FS.syncfs(false, (err) => (err ? reject(err) : resolve(true)));
  })`);
}

test('a practice race on course 0 driven by keys in the page', async (t) => withBrowser(async (b) => {
  const script = fs.readFileSync(PILOT_KEYS, 'utf8');
  const newBook = Array.from(fs.readFileSync(PILOT_BOOK));
  const newReplay = Array.from(fs.readFileSync(PILOT_REPLAY));
  const tab = await b.open('about:blank');
  await pressScriptFromStart(tab, script, () => tab.goto(site.url + `?l&speed=${RACE_SPEED}`));
  await running(tab);
  await waitFor('the book stored', async () => (await recordNames(tab)).includes('zolt.dat'));
  const oldBook = await readRecord(tab, 'zolt.dat');
  await keepStores(tab);
  let stores = [];

  await t.test('finishes with the native program\'s record and replay', async () => {
    await waitFor('the record saved', async () => differingBytes(await readRecord(tab, 'zolt.dat') ?? [], newBook) === 0 &&
      (await readRecord(tab, 'zoltvtr.000'))?.length === newReplay.length, 300000, 500);
    assert.deepEqual(await readRecord(tab, 'zoltvtr.000'), newReplay);
    assert.deepEqual(await lateLines(tab), [], 'every key went down at its tick');
    // The saves' last steps done: the game is past them by some retraces.
    const saved = await tab.eval('window.zoltraxTick');
    await waitFor('the saves over', () => tab.eval(`window.zoltraxTick >= ${saved + 200}`));
    stores = await tab.eval('window.zoltraxStores');
  });

  await t.test('after a reload the record list shows the new record', async () => {
    await pressScriptFromStart(tab, RECORD_LIST_KEYS, () => tab.reload());
    await running(tab);
    const [tick, pixels] = await canvasAfter(tab, RECORD_LIST_TICK);
    const native = await nativePicture(tab, tick, ['-l'], RECORD_LIST_KEYS,
      { 'zolt.dat': Buffer.from(newBook), 'zoltvtr.000': Buffer.from(newReplay) });
    assert.equal(differingBytes(pixels, native), 0, `tick ${tick}: bytes differ`);
  });

  await t.test('shared as a link, it plays the same race in a fresh profile and touches no records', async () => {
    await tab.eval("document.getElementById('share-replay').click()");
    const link = await waitFor('the link', () => tab.eval('window.zoltrax.raceLink'));
    t.diagnostic(`link of the race: ${link.length} characters`);
    const expected = nativeTrace(['-l'], PLAYBACK_KEYS, { 'zoltvtr.000': Buffer.from(newReplay) }, 8000);
    await withBrowser(async (viewer) => {
      const own = await viewer.open(site.url + '?l');
      await running(own);
      await waitFor('the viewer\'s book stored', async () => (await recordNames(own)).includes('zolt.dat'));
      const ownBook = await readRecord(own, 'zolt.dat');
      await own.close();
      const watch = await viewer.open('about:blank');
      await pressScriptFromStart(watch, PLAYBACK_KEYS,
        () => watch.goto(link.replace(site.url, site.url + `?l&trace&speed=${RACE_SPEED}`)));
      await running(watch);
      assert.match(await watch.eval("document.getElementById('message').textContent"), /course 01 with 3 program-driven cars/);
      await waitFor('the replay chosen', () => watch.eval(`(window.zoltraxTick || 0) >= ${PLAYBACK_CHOSEN_TICK}`));
      assert.deepEqual(await lateLines(watch), [], 'every key went down at its tick');
      const trace = await waitFor('the race played', () => watch.eval(`(() => { const FS = window.zoltrax.module.FS;
        return FS.analyzePath('/trace.txt').exists ? FS.readFile('/trace.txt', { encoding: 'utf8' }) : ''; })()`)
        .then((text) => untilEnd(text)), 300000, 500);
      assert.deepEqual(trace, expected);
      await watch.close();
      const again = await viewer.open(site.url + '?l');
      await running(again);
      assert.deepEqual(await readRecord(again, 'zolt.dat'), ownBook);
      assert.deepEqual(await recordNames(again), ['zolt.dat']);
    });
  });

  await t.test('a reload between any two file operations of its saves leaves a complete book', async () => {
    assert.ok(stores.length >= 4, `the saves were stored after each file operation (${stores.length} stores)`);
    for (const [i, files] of stores.entries()) {
      await storeFolder(tab, files);
      await tab.reload();
      await running(tab);
      await pressScript(tab, '0');
      await waitFor('the game started', () => tab.eval('(window.zoltraxTick || 0) >= 100'));
      const book = await readRecord(tab, 'zolt.dat');
      assert.ok(differingBytes(book, oldBook) === 0 || differingBytes(book, newBook) === 0,
        `after store ${i + 1} of ${stores.length} (${Object.keys(files).join(' ')}) the book is neither the old one nor the new one`);
      const replay = await readRecord(tab, 'zoltvtr.000');
      assert.ok(replay === null || differingBytes(replay, newReplay) === 0, `after store ${i + 1} the replay is incomplete`);
    }
  });
}));

// The page's own paths for going away: the document hidden (as when another
// tab comes to the front) and the window losing the focus.
test('a hidden tab or a page without the focus pauses the machine', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await pressScript(tab, '0');
  await waitFor('tick 60', () => tab.eval('(window.zoltraxTick || 0) >= 60'));
  const away = {
    hidden: `Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'))`,
    blurred: "window.dispatchEvent(new Event('focus')); window.dispatchEvent(new Event('blur'))",
  };
  const back = {
    hidden: `delete document.hidden; delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'))`,
    blurred: "window.dispatchEvent(new Event('focus'))",
  };
  for (const how of Object.keys(away)) {
    await tab.eval(away[how]);
    assert.match(await tab.eval('document.title'), /paused/, how);
    assert.equal(await tab.eval('window.zoltrax.module._page_clock_paused()'), 1, how);
    // The machine takes no retrace while the browser draws 30 frames.
    const [before, after] = await tab.eval(`new Promise((resolve) => {
      const before = window.zoltraxTick;
      let frames = 0;
      const frame = () => (++frames < 30 ? requestAnimationFrame(frame) : resolve([before, window.zoltraxTick]));
      requestAnimationFrame(frame);
    })`);
    assert.equal(after, before, how + ': the machine ran while paused');
    await tab.eval(back[how]);
    assert.doesNotMatch(await tab.eval('document.title'), /paused/, how);
    await waitFor('the machine running again', () => tab.eval(`window.zoltraxTick > ${after}`));
  }
}));

// Each golden replay's link, and links that are refused.
test('a race link is refused when it does not decode or its replay fails the checks', (t) => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  for (const name of fs.readdirSync(GOLDEN).filter((n) => n.startsWith('zoltvtr.')).sort()) {
    const bytes = Array.from(fs.readFileSync(path.join(GOLDEN, name)));
    const link = await tab.eval(`zoltraxRaceLink.make('${site.url}', new Uint8Array(${JSON.stringify(bytes)}),
      ${Number(name.slice(-3))}, 3)`);
    t.diagnostic(`link of ${name} (${bytes.length} bytes): ${link.length - site.url.length} characters after the address`);
  }
  const golden = Array.from(fs.readFileSync(path.join(GOLDEN, 'zoltvtr.000')));
  const noReplay = golden.slice();
  noReplay[0] = 0;
  // Passes the page's own look at the header; the game's loader refuses it.
  const otherVersion = golden.slice();
  otherVersion[REPLAY_VERSION_LAST_BYTE] = '9'.charCodeAt(0);
  const linkOf = (bytes, course) => tab.eval(`zoltraxRaceLink.make('${site.url}?l', new Uint8Array(${JSON.stringify(bytes)}),
    ${course}, 3)`);
  // Each link and the reason it is refused for.
  const cases = {
    'cut short': [site.url + '?l#course=0&cars=3&race=q1Y', /does not decode/],
    'no replay': [await linkOf(noReplay, 0), /holds no replay/],
    'another version': [await linkOf(otherVersion, 0), /cannot play it as a replay of course 0/],
    'another course': [await linkOf(golden, 4), /is of course 01, not of 05/],
  };
  for (const [why, [link, reason]] of Object.entries(cases)) {
    const viewer = await b.open(link);
    await waitFor('the refusal: ' + why, () => viewer.eval(
      "document.getElementById('message').textContent.includes('refused')"));
    assert.match(await viewer.eval("document.getElementById('message').textContent"), reason, why);
    assert.equal(await viewer.eval('window.zoltrax.module'), null, why);
    await viewer.close();
  }
}));

// A phone: touch only, three device pixels to a CSS pixel.
async function phone(tab, width, height) {
  await tab.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 3, mobile: true });
  await tab.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// The centre of an element, in CSS pixels.
function centre(tab, id) {
  return tab.eval(`(() => { const r = document.getElementById('${id}').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
}

function touches(tab, type, points) {
  return tab.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, id) => ({ ...p, id })) });
}

function keyDown(tab, name) { return tab.eval(`window.zoltrax.keyDown('${name}')`); }

// The touch control of each key script name.
const TOUCH_CONTROLS = { Z: 'touch-accelerate', X: 'touch-brake', LEFT: 'touch-left', RIGHT: 'touch-right',
  UP: 'touch-up', DOWN: 'touch-down', ESC: 'touch-pause', Q: 'touch-quit' };

// A key script as touches of the controls, one finger each, where they are
// shown, from the first retrace of the page `load` brings.
function touchScriptFromStart(tab, script, load) {
  return playScriptFromStart(tab, script, `(down, name) => {
    const controls = ${JSON.stringify(TOUCH_CONTROLS)};
    const r = document.getElementById(controls[name]).getBoundingClientRect();
    const at = { clientX: r.x + r.width / 2, clientY: r.y + r.height / 2 };
    document.elementFromPoint(at.clientX, at.clientY).dispatchEvent(new PointerEvent(down ? 'pointerdown' : 'pointerup',
      { ...at, pointerId: 10 + Object.keys(controls).indexOf(name), pointerType: 'touch', bubbles: true, cancelable: true }));
  }`, load);
}

test('a practice race on course 0 driven by the touch controls alone saves its record', () => withBrowser(async (b) => {
  const newBook = Array.from(fs.readFileSync(PILOT_BOOK));
  const tab = await b.open('about:blank');
  await phone(tab, 844, 390);
  await touchScriptFromStart(tab, fs.readFileSync(PILOT_KEYS, 'utf8'), () => tab.goto(site.url + `?l&speed=${RACE_SPEED}`));
  await running(tab);
  assert.equal(await tab.eval("document.body.classList.contains('touching')"), true, 'the controls show on a touch device');
  await waitFor('the record saved', async () => differingBytes(await readRecord(tab, 'zolt.dat') ?? [], newBook) === 0,
    300000, 500);
  assert.deepEqual(await lateLines(tab), [], 'every touch went down at its tick');
}));

test('the touch controls on a phone', async (t) => withBrowser(async (b) => {
  const tab = await b.open('about:blank');
  await phone(tab, 390, 844);
  await tab.goto(site.url + '?l');
  await running(tab);
  await pressScript(tab, '0');

  await t.test('two fingers at once steer and accelerate, a finger sliding off lets go', async () => {
    const [left, right, accelerate] = await Promise.all(['touch-left', 'touch-right', 'touch-accelerate'].map((id) => centre(tab, id)));
    await touches(tab, 'touchStart', [left, accelerate]);
    await waitFor('LEFT and Z down', async () => (await keyDown(tab, 'LEFT')) && (await keyDown(tab, 'Z')));
    await touches(tab, 'touchMove', [right, accelerate]);
    await waitFor('RIGHT down, LEFT up', async () => (await keyDown(tab, 'RIGHT')) && !(await keyDown(tab, 'LEFT')));
    assert.equal(await keyDown(tab, 'Z'), 1);
    await touches(tab, 'touchEnd', []);
    await waitFor('every key up', async () => !(await keyDown(tab, 'RIGHT')) && !(await keyDown(tab, 'Z')));
  });

  await t.test('a swipe or a pinch neither scrolls nor zooms the page', async () => {
    const s = await centre(tab, 'screen');
    await touches(tab, 'touchStart', [{ x: s.x, y: s.y + 100 }]);
    for (let i = 1; i <= 10; ++i) await touches(tab, 'touchMove', [{ x: s.x, y: s.y + 100 - 30 * i }]);
    await touches(tab, 'touchEnd', []);
    await touches(tab, 'touchStart', [{ x: s.x - 10, y: s.y }, { x: s.x + 10, y: s.y }]);
    for (let i = 1; i <= 10; ++i) await touches(tab, 'touchMove', [{ x: s.x - 10 - 15 * i, y: s.y }, { x: s.x + 10 + 15 * i, y: s.y }]);
    await touches(tab, 'touchEnd', []);
    assert.deepEqual(await tab.eval('[window.scrollX, window.scrollY, visualViewport.scale, document.getSelection().toString()]'),
      [0, 0, 1, '']);
  });

  await t.test('the controls hide on a key press and come back on a touch', async () => {
    await tab.key('ArrowUp', 'ArrowUp', true);
    await tab.key('ArrowUp', 'ArrowUp', false);
    assert.equal(await tab.eval("document.body.classList.contains('touching')"), false);
    const s = await centre(tab, 'screen');
    await touches(tab, 'touchStart', [s]);
    await touches(tab, 'touchEnd', []);
    await waitFor('the controls back', () => tab.eval("document.body.classList.contains('touching')"));
  });

  for (const [width, height] of [[390, 844], [844, 390]]) {
    await t.test(`at ${width} x ${height} the whole picture and every control are on the screen, apart`, async () => {
      await phone(tab, width, height);
      await waitFor('the layout', () => tab.eval(`innerWidth === ${width} && innerHeight === ${height}`));
      const boxes = await tab.eval(`(() => { const box = (e) => { const r = e.getBoundingClientRect();
        return { id: e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
        window.dispatchEvent(new Event('resize'));
        return [box(document.getElementById('screen')), ...[...document.querySelectorAll('.touch button')].map(box)]; })()`);
      const [picture, ...controls] = boxes;
      assert.ok(picture.right - picture.left >= 200, `the picture is ${picture.right - picture.left} pixels wide`);
      for (const box of boxes) {
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, `${box.id} is off the screen`);
      }
      for (const c of controls) {
        const apart = c.right <= picture.left || c.left >= picture.right || c.bottom <= picture.top || c.top >= picture.bottom;
        assert.ok(apart, `${c.id} covers the picture`);
      }
    });
  }
}));

// The key map saved while the game runs takes effect at once, and its bad
// lines are said as the program says them.
test('a key map saved while the game runs binds at once and says its bad lines', () => withBrowser(async (b) => {
  const tab = await b.open(site.url + '?l');
  await running(tab);
  await pressScript(tab, '0');
  await waitFor('tick 30', () => tab.eval('(window.zoltraxTick || 0) >= 30'));
  await tab.eval(`(() => { document.getElementById('keys-text').value = 'A = ESC\\nNo Such Key = Z\\n';
    document.getElementById('keys-save').click(); })()`);
  assert.match(await tab.eval("document.getElementById('keys-problems').textContent"),
    /^line 2: unknown host key or controller button 'No Such Key'; the built-in binding stays\n$/);
  await tab.key('KeyA', 'a', true);
  await waitFor('A pressing ESC', async () => (await tab.eval("window.zoltrax.keyDown('ESC')")) === 1);
  await tab.key('KeyA', 'a', false);
}));
