// Key scripts played in the page, tick for tick: as key events or as
// anything else a test presses keys with.
// The page's key events for the key script's names (the built-in key map).
const DOM_KEYS = { Z: ['KeyZ', 'z'], X: ['KeyX', 'x'], UP: ['ArrowUp', 'ArrowUp'], DOWN: ['ArrowDown', 'ArrowDown'],
  LEFT: ['ArrowLeft', 'ArrowLeft'], RIGHT: ['ArrowRight', 'ArrowRight'], ESC: ['Escape', 'Escape'], Q: ['KeyQ', 'q'] };

const DOM_PRESS = `(down, name) => { const [code, key] = ${JSON.stringify(DOM_KEYS)}[name];
  window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code, key })); }`;

// The page's source that plays a key script: at the page's retrace of each
// line's tick, exactly that line's keys are held, each put down and let go
// by `press`, the source of a function (down, name) run in the page. A line
// whose tick had passed when the feed saw its first retrace goes into
// window.zoltraxLateLines.
function feed(script, press) {
  const lines = script.trim().split('\n').map((l) => l.split(/\s+/)).map(([t, ...k]) => [Number(t), k]);
  return `(() => {
    const lines = ${JSON.stringify(lines)}, press = ${press};
    let next = 0, held = [];
    window.zoltraxLateLines = [];
    window.addEventListener('zoltrax-retrace', (e) => {
      while (next < lines.length && lines[next][0] <= e.detail.tick) {
        const [tick, keys] = lines[next++];
        if (tick < e.detail.tick) window.zoltraxLateLines.push(tick);
        for (const k of held) if (!keys.includes(k)) press(false, k);
        for (const k of keys) if (!held.includes(k)) press(true, k);
        held = keys;
      }
      window.zoltraxTick = e.detail.tick;
    });
  })()`;
}

// Plays a key script in the running page from its next retrace on.
export async function playScript(tab, script, press) {
  await tab.eval(feed(script, press));
}

// Plays a key script from the first retrace of the page that `load` (a
// function giving a promise) brings into the tab: the feed is there before
// the page's own scripts run, so it sees every retrace of the machine.
export async function playScriptFromStart(tab, script, press, load) {
  const { identifier } = await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: feed(script, press) });
  try {
    await load();
  } finally {
    await tab.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
  }
}

// A key script as the page's key events.
export function pressScript(tab, script) {
  return playScript(tab, script, DOM_PRESS);
}

export function pressScriptFromStart(tab, script, load) {
  return playScriptFromStart(tab, script, DOM_PRESS, load);
}

// The ticks of the lines that were pressed after their tick (none when
// the feed went in lockstep with the machine).
export function lateLines(tab) {
  return tab.eval('window.zoltraxLateLines');
}
