// The page's sound: blocks of 16-bit samples from the page, played in turn;
// silence when none is waiting. Tells the page its queue every few blocks.
class ZoltraxSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;
    this.level = 0;
    this.received = 0;
    this.quanta = 0;
    this.port.onmessage = (e) => {
      this.blocks.push(e.data);
      this.level += e.data.length;
      this.received += e.data.length;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.offset);
      for (let k = 0; k < n; ++k) out[i + k] = block[this.offset + k] / 32768;
      i += n;
      this.offset += n;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    this.level -= i;
    if ((++this.quanta & 3) === 0) this.port.postMessage({ level: this.level, received: this.received });
    return true;
  }
}
registerProcessor('zoltrax-sound', ZoltraxSound);
