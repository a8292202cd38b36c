// The page's speed in headless chromium, from a loopback server: the time
// from navigation to the first frame in the canvas, and the page's busy
// time per retrace during a practice race on course 0 driven by the pilot's
// key script (each of the browser's timer callbacks that runs the machine
// is timed; on real time that is one a retrace), beside the frame it has.
//
//   node bench/web_page_speed.mjs [SITE] [PILOT_KEYS] [RACE_RETRACES]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser, serve, waitFor } from '../tests/host/web/browser.mjs';
import { lateLines, pressScriptFromStart } from '../tests/host/web/page_scripts.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] ?? path.join(here, '..', 'build-web', 'site'));
const keys = fs.readFileSync(process.argv[3] ?? path.join(here, '..', 'build', 'web', 'pilot_keys.txt'), 'utf8');
const retraces = Number(process.argv[4] ?? 1500);
const FRAME_MS = 17.724211;
// The race's start: the first tick the pilot steers or brakes at.
const raceStart = Number(keys.split('\n').find((l) => /LEFT|RIGHT|X/.test(l)).split(' ')[0]);

const server = await serve(site);
const browser = await Browser.launch();
try {
  const tab = await browser.open('about:blank');
  await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: `(() => {
    const timer = window.setTimeout.bind(window);
    window.zoltraxBusy = [];
    window.setTimeout = (f, ms, ...a) => timer(() => {
      const t = performance.now();
      f(...a);
      window.zoltraxBusy.push([window.zoltraxTick || 0, performance.now() - t]);
    }, ms);
  })()` });
  await pressScriptFromStart(tab, keys, () => tab.goto(server.url + '?l'));
  await waitFor('the first frame', () => tab.eval('window.zoltrax && window.zoltrax.firstFrameAt !== undefined'));
  const firstFrame = await tab.eval('window.zoltrax.firstFrameAt');
  await waitFor('the machine running', () => tab.eval('window.zoltrax.running'));
  await waitFor('the race', () => tab.eval(`(window.zoltraxTick || 0) >= ${raceStart + retraces}`), 120000, 500);
  const busy = (await tab.eval('window.zoltraxBusy')).filter(([tick]) => tick > raceStart && tick <= raceStart + retraces)
    .map(([, ms]) => ms).sort((a, b) => a - b);
  const at = (q) => busy[Math.min(busy.length - 1, Math.floor(q * busy.length))];
  const percent = (ms) => ((100 * ms) / FRAME_MS).toFixed(1);
  if ((await lateLines(tab)).length) throw new Error('keys went down after their ticks: the race is not the pilot\'s');
  console.log(`first frame ${firstFrame.toFixed(0)} ms after navigation`);
  console.log(`race retraces ${raceStart}-${raceStart + retraces}: ${busy.length} timed runs of the machine`);
  console.log(`busy per retrace median ${at(0.5).toFixed(2)} ms (${percent(at(0.5))} % of ${FRAME_MS} ms), ` +
    `p95 ${at(0.95).toFixed(2)} ms (${percent(at(0.95))} %)`);
} finally {
  await browser.close();
  await server.close();
}
