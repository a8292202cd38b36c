// The on-screen controls for touch screens: every finger holds the control
// it is on, for as long as it stays there, and lets it go when it slides
// off (onto another, which it then holds); several fingers at once. They
// show on the first touch (at once on a device that only has touch) and
// hide when a key or a game controller is used.
'use strict';
window.zoltraxTouch = (() => {
  const SHOWN = 'touching';

  // `onKey(name, down)` for each control's key, `onShown()` after the
  // controls appear or go.
  function attach(onKey, onShown) {
    const body = document.body;
    const fingers = new Map();  // pointer id -> the control under it, or null
    const holding = new Map();  // control -> the fingers on it

    function hold(control, down) {
      const n = (holding.get(control) || 0) + (down ? 1 : -1);
      holding.set(control, n);
      if (n === (down ? 1 : 0)) {
        control.classList.toggle('held', down);
        onKey(control.dataset.key, down);
      }
    }

    function controlAt(x, y) {
      const at = document.elementFromPoint(x, y);
      return (at && at.closest('.touch button[data-key]')) || null;
    }

    function show(shown) {
      if (body.classList.contains(SHOWN) === shown) return;
      body.classList.toggle(SHOWN, shown);
      onShown();
    }

    function lift(e) {
      if (!fingers.has(e.pointerId)) return;
      const control = fingers.get(e.pointerId);
      fingers.delete(e.pointerId);
      if (control) hold(control, false);
    }

    document.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch') return;
      show(true);
      const control = controlAt(e.clientX, e.clientY);
      fingers.set(e.pointerId, control);
      if (control) e.preventDefault(), hold(control, true);
    }, { passive: false });
    document.addEventListener('pointermove', (e) => {
      if (!fingers.has(e.pointerId)) return;
      const was = fingers.get(e.pointerId), now = controlAt(e.clientX, e.clientY);
      if (was === now) return;
      fingers.set(e.pointerId, now);
      if (was) hold(was, false);
      if (now) hold(now, true);
    });
    document.addEventListener('pointerup', lift);
    document.addEventListener('pointercancel', lift);
    // No scrolling, zooming or long-press menu while the controls are there.
    for (const type of ['touchmove', 'gesturestart', 'contextmenu'])
      document.addEventListener(type, (e) => body.classList.contains(SHOWN) && e.preventDefault(), { passive: false });
    if (navigator.maxTouchPoints > 0 && matchMedia('(hover: none)').matches) show(true);

    return {
      // A key or a game controller is in use: every control let go, hidden.
      hide() {
        for (const [control, n] of holding) if (n > 0) holding.set(control, 1), hold(control, false);
        fingers.clear();
        show(false);
      },
    };
  }

  return { attach };
})();
