// The page around the machine: the canvas at a whole scale, the keys, the
// game controllers, the sound, the pause when the page is away, the
// records in IndexedDB for one tab at a time, their export and import, and
// a race shared as a link (watched from memory, touching no records).
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d');
  const RATE = 48000;
  const LOCK = 'zoltrax-records';
  const KEY_MAP = 'zoltrax.keys';
  const ASPECT = 'zoltrax.aspect';
  const SOUND = 'zoltrax.sound';
  const NOTICE = 'zoltrax.notice';
  const KEEP = 'zoltrax.keep';
  // The host's trace, for the page's address option `trace`.
  const TRACE_FILE = '/trace.txt';
  const BOOK = 'zolt.dat';
  const BOOK_BYTES = 21696;
  const REPLAY_MAGIC = 'ZOLTRAXVTR\x1a';
  const REPLAY_HEADER_BYTES = 32;
  const COURSES = 16;
  const DEFAULT_CARS = 3;
  // Header word 8 (bytes 16, 17): the race's program-driven cars + 1; 0 unknown.
  const REPLAY_CARS_BYTE = 16;
  // The keys the page keeps for itself, as the window does.
  const FULLSCREEN_KEY = 'F11', SHOT_KEY = 'F12', MUTE_KEY = 'End';

  const state = {
    module: null, recordsDir: null, running: false, paused: false,
    hidden: document.hidden, focused: document.hasFocus(), hadFocus: document.hasFocus(),
    muted: false, volume: null, aspect43: localStorage.getItem(ASPECT) === '4:3',
    audio: null, image: null,
    watch: null,  // { course, cars, bytes } of a race watched from a link
  };

  function say(text) {
    const m = $('message');
    m.textContent = text;
    m.hidden = !text;
  }

  // The program's words from the address: ?c=1&l gives -c1 -l, trace the
  // host's --trace; a watched race brings its own number of cars.
  function programWords() {
    const words = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (name === 'c' && !state.watch) words.push('-c' + value);
      else if ('rdl'.includes(name) && name.length === 1) words.push('-' + name);
      else if (name === 'trace') words.push('--trace=' + TRACE_FILE);
    }
    if (state.watch) words.push('-c' + state.watch.cars);
    return words;
  }

  // The number of program-driven cars the page races with now.
  function racingCars() {
    const c = Number(new URLSearchParams(location.search).get('c'));
    return Number.isInteger(c) && c >= 0 && c <= 3 ? c : DEFAULT_CARS;
  }

  function showTitle() {
    document.title = 'ZOLTRAX' + (state.paused ? ' - paused' : '') + (state.muted ? ' (muted)' : '');
    $('mute').textContent = state.muted ? 'Unmute' : 'Mute';
    $('aspect').textContent = state.aspect43 ? '16:10' : '4:3';
  }

  // The largest whole scale of the picture that fits, in device pixels (on
  // a screen too small for one, the most that fits).
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const stage = $('stage');
    const full = document.fullscreenElement === stage;
    const width = full ? screen.width : stage.clientWidth;
    const height = full ? screen.height : stage.clientHeight;
    const shownHeight = state.aspect43 ? 480 : 400;
    const most = Math.min((width * ratio) / 640, (height * ratio) / shownHeight);
    const scale = most >= 1 ? Math.floor(most) : most;
    canvas.style.width = (640 * scale) / ratio + 'px';
    canvas.style.height = (shownHeight * scale) / ratio + 'px';
  }

  // The machine's picture: rows of RGBA into the canvas.
  function show(rgba, width, height, first, count) {
    if (state.firstFrameAt === undefined) state.firstFrameAt = performance.now();
    if (!state.image || state.image.data.buffer !== rgba.buffer || state.image.data.byteOffset !== rgba.byteOffset)
      state.image = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height);
    context.putImageData(state.image, 0, 0, 0, first, width, count);
  }

  // The machine is paused while the page is hidden or, once it has had the
  // focus, has lost it.
  function updatePause() {
    const paused = state.hidden || (state.hadFocus && !state.focused);
    if (paused === state.paused) return;
    state.paused = paused;
    if (state.running) state.module._page_pause(paused ? 1 : 0);
    showTitle();
  }

  function pollPads() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    let slot = 0;
    for (const pad of pads) {
      if (!pad || pad.mapping !== 'standard' || slot > 1) continue;
      let buttons = 0;
      pad.buttons.forEach((b, i) => { if (b.pressed) buttons |= 1 << i; });
      if (buttons) touch.hide();
      state.module._page_pad(slot++, 1, buttons >>> 0, pad.axes[0] || 0, pad.axes[1] || 0);
    }
    for (; slot < 2; ++slot) state.module._page_pad(slot, 0, 0, 0, 0);
  }

  function retrace(tick) {
    pollPads();
    window.dispatchEvent(new CustomEvent('zoltrax-retrace', { detail: { tick } }));
  }

  // Sound starts with the first key or click, as browsers want it.
  async function startSound() {
    if (state.audio) return;
    const ctx = new AudioContext({ sampleRate: RATE });
    state.audio = { ctx };
    await ctx.audioWorklet.addModule('audio.js');
    const node = new AudioWorkletNode(ctx, 'zoltrax-sound', { outputChannelCount: [1] });
    node.connect(ctx.destination);
    let report = { level: 0, received: 0, at: ctx.currentTime }, pushed = 0;
    node.port.onmessage = (e) => { report = { level: e.data.level, received: e.data.received, at: ctx.currentTime }; };
    state.module.pageAudio = {
      queued() {
        const played = Math.round((ctx.currentTime - report.at) * RATE);
        return Math.max(0, report.level + (pushed - report.received) - played);
      },
      push(samples) {
        pushed += samples.length;
        node.port.postMessage(Int16Array.from(samples));
        if (state.onSound) state.onSound(samples);
      },
    };
    if (ctx.state !== 'running') await ctx.resume();
    $('hint').hidden = true;
  }

  function setSound() {
    localStorage.setItem(SOUND, JSON.stringify({ muted: state.muted, volume: state.volume }));
    if (state.running) state.module._page_sound(state.muted ? 1 : 0, state.volume);
    showTitle();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().catch((e) => say('Fullscreen is not allowed here: ' + e.message));
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  function screenshot() {
    let n = Number(localStorage.getItem('zoltrax.shots') || 0) + 1;
    localStorage.setItem('zoltrax.shots', String(n));
    canvas.toBlob((blob) => download('zoltrax-' + String(n).padStart(4, '0') + '.png', blob), 'image/png');
  }

  function keyEvent(e, down) {
    if (e.target && (e.target.tagName === 'TEXTAREA' || e.target.tagName === 'INPUT')) return;
    startSound();
    touch.hide();
    if (down && !e.repeat) {
      if (e.code === FULLSCREEN_KEY || (e.code === 'Enter' && e.altKey)) return e.preventDefault(), toggleFullscreen();
      if (e.code === SHOT_KEY) return e.preventDefault(), screenshot();
      if (e.code === MUTE_KEY) return e.preventDefault(), (state.muted = !state.muted), setSound();
    }
    if (!state.running) return;
    e.preventDefault();
    if (down && e.repeat) return;
    state.module.ccall('page_key', null, ['string', 'string', 'number', 'number'],
      [e.code, e.key, down ? 1 : 0, e.shiftKey ? 1 : 0]);
  }

  // `call` with `text` as a C string. While the game sleeps, ccall would
  // hand back its answer only once the game has ended: calls that answer
  // go straight to the export.
  function withText(text, call) {
    const m = state.module, p = m.allocateUTF8(text);
    try {
      return call(p);
    } finally {
      m._free(p);
    }
  }

  // The key map: the player's own from this browser, else the built-in one.
  function applyKeyMap(text) {
    const problems = state.module.UTF8ToString(withText(text, (p) => state.module._page_key_map(p)));
    $('keys-problems').textContent = problems;
    if (problems) say('Key map: ' + problems.trim().split('\n').join('\n'));
    return problems;
  }

  function recordsPath(name) { return state.recordsDir + '/' + name; }

  function replayName(course) { return 'zoltvtr.' + String(course).padStart(3, '0'); }

  // A replay file's course, or -1 when the bytes are no replay of a course.
  function replayCourse(bytes) {
    const head = new TextDecoder('latin1').decode(bytes.subarray(0, REPLAY_MAGIC.length));
    if (head !== REPLAY_MAGIC || bytes.length < REPLAY_HEADER_BYTES) return -1;
    const course = bytes[14] | (bytes[15] << 8);
    return course < COURSES ? course : -1;
  }

  // The cars a replay says it was raced with, or null when it does not say.
  function replayCars(bytes) {
    const v = bytes[REPLAY_CARS_BYTE] | (bytes[REPLAY_CARS_BYTE + 1] << 8);
    return v > 0 ? v - 1 : null;
  }

  // The game's numbering of a course in its lists: 01 for course 0.
  function courseLabel(course) { return String(course + 1).padStart(2, '0'); }

  function listReplays() {
    const select = $('replay-course');
    select.textContent = '';
    for (let c = 0; c < COURSES; ++c) {
      if (!state.module.FS.analyzePath(recordsPath(replayName(c))).exists) continue;
      const o = document.createElement('option');
      o.value = String(c);
      o.textContent = 'Course ' + c;
      select.appendChild(o);
    }
    $('export-replay').disabled = $('share-replay').disabled = select.options.length === 0;
  }

  // A file to import runs, in a module of its own and on its own files, the
  // checks the game makes when it loads it: a book that the game starts
  // with, a replay that its REPLAY menu plays. Gives null or what is wrong.
  const checkTicks = { book: 400, replay: 1200 };
  async function check(kind, bytes, course) {
    const m = await createZoltrax(moduleOptions({ print() {}, printErr() {} }));
    m.FS.mkdirTree('/app/bin');
    m.FS.writeFile('/app/bin/zoltrax', state.pack);
    const args = ['--headless', '-l', '--max-ticks=' + checkTicks[kind]];
    if (kind === 'book') {
      m.FS.writeFile(BOOK, bytes);
      const code = m.callMain(args);
      return code === 3 ? null : 'the game refuses it as a record book (damaged or of another kind)';
    }
    m.FS.writeFile(BOOK, state.book);
    m.FS.writeFile(replayName(course), bytes);
    m.FS.writeFile('keys.txt', '10 DOWN\n16\n22 Z\n28\n50 Z\n56\n80 Z\n86\n');
    m.callMain([...args, '--keys=keys.txt', '--trace=trace.txt']);
    const trace = m.FS.analyzePath('trace.txt').exists ? m.FS.readFile('trace.txt', { encoding: 'utf8' }) : '';
    return trace.includes('race course=' + course + ' ') ? null : 'the game cannot play it as a replay of course ' + course;
  }

  async function importFile(file) {
    if (state.watch) return say('A race from a link is playing: keep it, or open the page without the link to import.');
    const bytes = new Uint8Array(await file.arrayBuffer());
    let kind, course = replayCourse(bytes), name;
    if (course >= 0) {
      kind = 'replay';
      name = replayName(course);
    } else if (bytes.length === BOOK_BYTES) {
      kind = 'book';
      name = BOOK;
    } else {
      return say(file.name + ' is refused: it is neither a record book (' + BOOK_BYTES +
        ' bytes) nor a replay; nothing was changed');
    }
    const wrong = await check(kind, bytes, course);
    if (wrong) return say(file.name + ' is refused: ' + wrong + '; nothing was changed');
    // The running game keeps its book in memory: it stops first, so that
    // no save of its own comes after the import.
    state.importing = { name, bytes, notice: kind === 'book' ? 'Record book imported.' :
      'Replay of course ' + course + ' imported: REPLAY in the main menu plays it.' };
    state.module._page_stop();
  }

  async function finishImport() {
    const { name, bytes, notice } = state.importing;
    await state.module.ccall('page_import', 'number', ['string', 'array', 'number'], [name, bytes, bytes.length],
      { async: true });
    sessionStorage.setItem(NOTICE, notice);
    location.reload();
  }

  function moduleOptions(extra) {
    return Object.assign({
      instantiateWasm(imports, done) {
        state.wasm.then((mod) => WebAssembly.instantiate(mod, imports)).then((inst) => done(inst, state.wasm));
        return {};
      },
      locateFile: (path) => path,
    }, extra);
  }

  // The page's files: the program, the data pack and the pristine book.
  async function load() {
    state.wasm = WebAssembly.compileStreaming(fetch('zoltrax.wasm'));
    [state.pack, state.book] = await Promise.all(['zoltrax.pak', BOOK].map(async (f) => {
      const r = await fetch(f);
      if (!r.ok) throw new Error('cannot load ' + f + ' (' + r.status + ')');
      return new Uint8Array(await r.arrayBuffer());
    }));
  }

  // The race of the address's link, checked as an imported replay is;
  // null when the address has none, false (said) when it is refused.
  async function raceFromLink() {
    let race;
    try {
      race = await zoltraxRaceLink.read(location.hash);
    } catch (e) {
      say('The race of this link is refused: ' + e.message + '. Nothing is played.');
      return false;
    }
    if (!race) return null;
    const course = replayCourse(race.bytes), cars = replayCars(race.bytes);
    let wrong = null;
    if (course < 0) wrong = 'it holds no replay of a course';
    else if (course !== race.course) wrong = 'its replay is of course ' + courseLabel(course) + ', not of ' + courseLabel(race.course);
    else if (cars !== null && cars !== race.cars) wrong = 'its replay was raced with ' + cars + ' cars, not ' + race.cars;
    else wrong = await check('replay', race.bytes, course);
    if (wrong) {
      say('The race of this link is refused: ' + wrong + '. Nothing is played.');
      return false;
    }
    return race;
  }

  async function start() {
    const { pack, book } = state;
    const m = await createZoltrax(moduleOptions({
      printErr: (text) => console.warn(text),
      pageShow: show,
      pageRetrace: retrace,
      pagePrepare(image, pristine, dataHome, done) {
        const FS = m.FS;
        FS.mkdirTree(image.slice(0, image.lastIndexOf('/')));
        FS.writeFile(image, pack);
        FS.mkdirTree(pristine.slice(0, pristine.lastIndexOf('/')));
        FS.writeFile(pristine, book);
        FS.mkdirTree(dataHome);
        if (state.watch) return done();  // the watched race's folder lives in memory alone
        FS.mount(FS.filesystems.IDBFS, {}, dataHome);
        FS.syncfs(true, (err) => {
          if (err) say('The records in this browser cannot be read (' + err + '); they are not kept.');
          done();
        });
      },
      pageSeed(dir) {
        if (state.watch) m.FS.writeFile(dir + '/' + replayName(state.watch.course), state.watch.bytes);
      },
      pageStoreRecords(done) {
        if (state.watch) return done();
        m.FS.syncfs(false, (err) => {
          if (err) say('The records could not be stored in this browser: ' + err);
          done();
        });
      },
      pageRunning(dir) {
        state.recordsDir = dir;
        state.running = true;
        m._page_pause(state.paused ? 1 : 0);
        setSound();
        listReplays();
        const kept = sessionStorage.getItem(KEEP);
        if (kept !== null) {
          sessionStorage.removeItem(KEEP);
          const bytes = Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
          importFile(new File([bytes], replayName(replayCourse(bytes))));
        }
      },
      pageEnded(code) {
        state.running = false;
        if (state.importing) return finishImport();
        say('The game has ended' + (code ? ' (code ' + code + ')' : '') + '. Reload the page to play again.');
      },
    }));
    state.module = m;
    const sound = JSON.parse(localStorage.getItem(SOUND) || 'null');
    state.volume = sound ? sound.volume : m._page_default_volume();
    state.muted = sound ? sound.muted : false;
    $('volume').value = state.volume;
    const own = localStorage.getItem(KEY_MAP);
    $('keys-text').value = own !== null ? own : m.UTF8ToString(m._page_default_key_map());
    applyKeyMap($('keys-text').value);
    m._page_clock_speed(Number(new URLSearchParams(location.search).get('speed')) || 1);
    m.callMain(programWords());
  }

  // A race from a link plays at once (it touches no records); else one tab
  // at a time on the records.
  async function begin() {
    await load();
    const race = await raceFromLink();
    if (race === false) return;
    if (race) {
      state.watch = race;
      say('A race of course ' + courseLabel(race.course) + ' with ' + race.cars + ' program-driven cars, from a link: ' +
        'choose REPLAY to watch it. Your own records are not touched.');
      $('keep-replay').hidden = false;
      return start();
    }
    startWithLock();
  }

  function startWithLock() {
    if (!navigator.locks) return start();
    navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
      if (!lock) {
        say('The records are in use in another tab or window of this browser: ZOLTRAX runs in one at a time. ' +
          'Close the other one and reload this page.');
        document.title = 'ZOLTRAX - records in use';
        return null;
      }
      start().catch((e) => say('ZOLTRAX cannot start: ' + e.message));
      return new Promise(() => {});  // held as long as the page lives
    });
  }

  const touch = zoltraxTouch.attach((key, down) => {
    startSound();
    if (state.running) state.module.ccall('page_touch', null, ['string', 'number'], [key, down ? 1 : 0]);
  }, fit);
  window.addEventListener('keydown', (e) => keyEvent(e, true));
  window.addEventListener('keyup', (e) => keyEvent(e, false));
  window.addEventListener('pointerdown', () => startSound());
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  document.addEventListener('visibilitychange', () => { state.hidden = document.hidden; updatePause(); });
  window.addEventListener('focus', () => { state.focused = state.hadFocus = true; updatePause(); });
  window.addEventListener('blur', () => { state.focused = false; updatePause(); });
  $('fullscreen').onclick = toggleFullscreen;
  $('aspect').onclick = () => {
    state.aspect43 = !state.aspect43;
    localStorage.setItem(ASPECT, state.aspect43 ? '4:3' : '16:10');
    showTitle();
    fit();
  };
  $('mute').onclick = () => { state.muted = !state.muted; setSound(); };
  $('volume').oninput = () => { state.volume = Number($('volume').value); setSound(); };
  $('shot').onclick = screenshot;
  $('export-book').onclick = () => state.running &&
    download(BOOK, new Blob([state.module.FS.readFile(recordsPath(BOOK))]));
  $('export-replay').onclick = () => {
    const name = replayName(Number($('replay-course').value));
    if (state.running) download(name, new Blob([state.module.FS.readFile(recordsPath(name))]));
  };
  // The chosen course's replay as a link: shared where the browser can
  // share, else copied, and shown to copy by hand.
  $('share-replay').onclick = async () => {
    if (!state.running) return;
    const course = Number($('replay-course').value);
    const bytes = state.module.FS.readFile(recordsPath(replayName(course)));
    const link = await zoltraxRaceLink.make(location.origin + location.pathname, bytes, course,
      replayCars(bytes) ?? racingCars());
    state.raceLink = link;
    $('race-link').value = link;
    $('race-link').hidden = false;
    $('race-link').select();
    if (navigator.share) return navigator.share({ title: 'ZOLTRAX: a race of course ' + courseLabel(course), url: link })
      .catch(() => {});
    navigator.clipboard?.writeText(link).then(() => say('The link to the race is copied: it holds the whole race.'),
      () => say('The link to the race is below: copy it.'));
  };
  // The watched race kept as the viewer's replay of its course: the page
  // without the link imports it (checked, as any import).
  $('keep-replay').onclick = () => {
    let text = '';
    for (const b of state.watch.bytes) text += String.fromCharCode(b);
    sessionStorage.setItem(KEEP, btoa(text));
    history.replaceState(null, '', location.pathname + location.search);
    location.reload();
  };
  $('replay-course').onfocus = () => state.running && listReplays();
  $('import').onchange = (e) => e.target.files[0] && importFile(e.target.files[0]);
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer.files[0]) importFile(e.dataTransfer.files[0]);
  });
  $('keys-open').onclick = () => $('keys').showModal();
  $('keys-close').onclick = () => $('keys').close();
  $('keys-save').onclick = () => {
    localStorage.setItem(KEY_MAP, $('keys-text').value);
    if (!applyKeyMap($('keys-text').value)) say('');
  };
  $('keys-reset').onclick = () => {
    localStorage.removeItem(KEY_MAP);
    $('keys-text').value = state.module.UTF8ToString(state.module._page_default_key_map());
    applyKeyMap($('keys-text').value);
  };

  const notice = sessionStorage.getItem(NOTICE);
  if (notice) sessionStorage.removeItem(NOTICE), say(notice);
  state.paused = false;
  updatePause();
  showTitle();
  fit();
  state.keyDown = (name) => withText(name, (p) => state.module._page_key_down(p));
  window.zoltrax = state;
  begin().catch((e) => say('ZOLTRAX cannot start: ' + e.message));
})();
