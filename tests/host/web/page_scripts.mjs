// Key scripts played in the page, tick for tick: as key events or as
// anything else a test presses keys with.
// The page's key events for the key script's names (the built-in key map).
const DOM_KEYS = { Z: ['KeyZ', 'z'], X: ['KeyX', 'x'], UP: ['ArrowUp', 'ArrowUp'], DOWN: ['ArrowDown', 'ArrowDown'],
  LEFT: ['ArrowLeft', 'ArrowLeft'], RIGHT: ['ArrowRight', 'ArrowRight'], ESC: ['Escape', 'Escape'], Q: ['KeyQ', 'q'] };

// Plays a key script in the page: from the page's retrace of each line's
// tick on, exactly that line's keys are held, each put down and let go by
// `press`, the source of a function (down, name) run in the page.
export async function playScript(tab, script, press) {
  const lines = script.trim().split('\n').map((l) => l.split(/\s+/)).map(([t, ...k]) => [Number(t), k]);
  await tab.eval(`(() => {
    const lines = ${JSON.stringify(lines)}, press = ${press};
    let next = 0, held = [];
    window.addEventListener('zoltrax-retrace', (e) => {
      while (next < lines.length && lines[next][0] <= e.detail.tick) {
        const keys = lines[next++][1];
        for (const k of held) if (!keys.includes(k)) press(false, k);
        for (const k of keys) if (!held.includes(k)) press(true, k);
        held = keys;
      }
      window.zoltraxTick = e.detail.tick;
    });
  })()`);
}

// A key script as the page's key events.
export function pressScript(tab, script) {
  return playScript(tab, script, `(down, name) => { const [code, key] = ${JSON.stringify(DOM_KEYS)}[name];
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code, key })); }`);
}

