// A race as a link: the replay file packed into the page address's
// fragment (raw deflate, then base64 in the address-safe alphabet), beside
// the course and the number of program-driven cars it was raced with. The
// fragment never leaves the browser: nothing is sent anywhere.
'use strict';
window.zoltraxRaceLink = (() => {
  const FIELD = 'race';
  // A replay's header and its buffer's most bytes: what a link may unpack to.
  const MOST_BYTES = 32 + 32768;

  async function through(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }

  function toBase64Url(bytes) {
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));
  }

  // The link to the page at `base` that plays the replay `bytes`.
  async function make(base, bytes, course, cars) {
    const packed = toBase64Url(await through(bytes, new CompressionStream('deflate-raw')));
    return `${base}#course=${course}&cars=${cars}&${FIELD}=${packed}`;
  }

  // The race a fragment holds, { course, cars, bytes }; null when it holds
  // none; throws, saying why, when it does not decode.
  async function read(fragment) {
    const fields = new URLSearchParams(fragment.replace(/^#/, ''));
    if (!fields.has(FIELD)) return null;
    const course = Number(fields.get('course')), cars = Number(fields.get('cars'));
    if (!Number.isInteger(course) || !Number.isInteger(cars) || cars < 0 || cars > 3)
      throw new Error('its course or its number of cars is missing or wrong');
    let bytes;
    try {
      bytes = await through(fromBase64Url(fields.get(FIELD)), new DecompressionStream('deflate-raw'));
    } catch {
      throw new Error('its race does not decode (the link may be cut short)');
    }
    if (bytes.length > MOST_BYTES) throw new Error('its race is longer than any replay');
    return { course, cars, bytes };
  }

  return { make, read };
})();
