// The Library's first load of 50,000 records in Chromium: from the navigation's start to the
// first card and to the whole catalog counted, the longest main-thread task meanwhile (goal: none
// over 100 ms) and, for every long animation frame, the scripts it ran, so the cause is named.
// list_fonts is answered inside the page, each slice made, written as JSON text and parsed back
// in a task of its own, the way a reply arrives from the shell; making and writing the slices is
// the fake's own work, printed apart.
import { it } from 'vitest';
import { appBridge } from '../frontend/tests/support/app';
import { baseUrl, openSession, type Session } from '../frontend/tests/support/browser';
import { recordsScript } from '../frontend/tests/support/page-catalog';

const COUNT = 50_000;
const TASK_GOAL_MS = 100;
const WHOLE_GOAL_MS = 1500;
const ROUNDS = 3;

// Installed before the page's own scripts: every long task and long animation frame from the start.
function watch() {
  const w = window as unknown as Record<string, unknown>;
  const tasks: { start: number; duration: number }[] = [];
  const frames: { start: number; duration: number; layout: number; scripts: string[] }[] = [];
  w.zelkLoad = { tasks, frames, card: null, whole: null };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) tasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: 'longtask', buffered: true });
  new PerformanceObserver((list) => {
    for (const e of list.getEntries() as unknown as {
      startTime: number;
      duration: number;
      styleAndLayoutStart: number;
      renderStart: number;
      scripts: { duration: number; invoker: string; sourceFunctionName: string; sourceURL: string; sourceCharPosition: number }[];
    }[])
      frames.push({
        start: e.startTime,
        duration: e.duration,
        layout: e.styleAndLayoutStart ? e.startTime + e.duration - e.styleAndLayoutStart : 0,
        scripts: e.scripts
          .filter((s) => s.duration > 10)
          .map((s) => `${s.duration.toFixed(0)} ms ${s.invoker} ${s.sourceFunctionName || '?'} ${s.sourceURL.split('/').pop()}:${s.sourceCharPosition}`)
      });
  }).observe({ type: 'long-animation-frame', buffered: true });
  const load = w.zelkLoad as { card: number | null; whole: number | null };
  const tick = (t: number) => {
    if (load.card === null && document.querySelector('[data-font-card]')) load.card = t;
    const count = document.querySelector('[data-library-count]')?.textContent ?? '';
    if (load.whole === null && !count.includes('+') && count.replace(/\D/g, '') === String(50000)) load.whole = t;
    if (load.whole === null || t - load.whole < 1500) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Each slice its own records (ids are random hex, so unique); the fake's time is summed apart.
const ANSWER = `(args) => new Promise((resolve) => setTimeout(() => {
  const start = performance.now();
  const offset = args.offset ?? 0;
  const count = Math.max(0, Math.min(args.limit ?? 500, ${COUNT} - offset));
  const text = JSON.stringify(zelkRecords.makeFontRecords(count, 1 + offset));
  window.zelkFakeMs = (window.zelkFakeMs ?? 0) + performance.now() - start;
  setTimeout(() => resolve(JSON.parse(text)), 0);
}, 0))`;

interface Load {
  fake: number;
  card: number;
  whole: number;
  tasks: { start: number; duration: number }[];
  frames: { start: number; duration: number; layout: number; scripts: string[] }[];
}

async function oneLoad(prelude: string): Promise<Load> {
  const bridge = appBridge({
    replies: {
      list_families: [],
      list_collections: [],
      list_tags: [],
      list_favorites: [],
      list_active_fonts: [],
      list_collection_fonts: []
    }
  }).replyInPage('list_fonts', ANSWER, prelude);
  const session: Session = await openSession({ bridge });
  try {
    await session.page.addInitScript(watch);
    await session.page.goto(baseUrl() + '/');
    await session.page.waitForFunction(
      () => {
        const l = (window as unknown as { zelkLoad: { whole: number | null } }).zelkLoad;
        return l.whole !== null && performance.now() - l.whole > 1500;
      },
      null,
      { timeout: Number(process.env.ZELK_LOAD_TIMEOUT ?? 300_000), polling: 200 }
    );
    return (await session.page.evaluate(() => {
      const w = window as unknown as { zelkLoad: object; zelkFakeMs: number };
      return { ...w.zelkLoad, fake: w.zelkFakeMs };
    })) as Load;
  } catch (err) {
    const count = await session.page.locator('[data-library-count]').textContent().catch(() => null);
    throw new Error(`the page never showed the whole catalog (count ${count}; page errors ${session.errors.join('; ')})`, { cause: err });
  } finally {
    await session.close();
  }
}

it('first load of 50,000 records', async () => {
  const prelude = await recordsScript();
  const loads: Load[] = [];
  for (let i = 0; i < ROUNDS; i++) loads.push(await oneLoad(prelude));
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const longest = (l: Load) => Math.max(0, ...l.tasks.filter((t) => t.start <= l.whole).map((t) => t.duration));
  console.log(`library first load in Chromium, ${COUNT.toLocaleString('en')} records, medians of ${ROUNDS} loads from the navigation's start`);
  console.log(`  first card ${median(loads.map((l) => l.card)).toFixed(0)} ms`);
  console.log(`  whole catalog shown ${median(loads.map((l) => l.whole)).toFixed(0)} ms   (goal <= ${WHOLE_GOAL_MS} ms: ratio ${(median(loads.map((l) => l.whole)) / WHOLE_GOAL_MS).toFixed(2)})`);
  console.log(`  longest main-thread task until then ${median(loads.map(longest)).toFixed(0)} ms   (goal <= ${TASK_GOAL_MS} ms: ratio ${(median(loads.map(longest)) / TASK_GOAL_MS).toFixed(2)})`);
  console.log(`  of the page's time, the fake bridge making and writing the slices: ${median(loads.map((l) => l.fake)).toFixed(0)} ms in all`);
  console.log(`  tasks over 50 ms until then: ${median(loads.map((l) => l.tasks.filter((t) => t.start <= l.whole).length))}`);
  const last = loads[loads.length - 1];
  console.log('  long animation frames of the last load (start, length, style and layout, scripts over 10 ms):');
  for (const f of last.frames.filter((f) => f.start <= last.whole + 500 && f.duration > 50))
    console.log(`    ${f.start.toFixed(0)} ms  ${f.duration.toFixed(0)} ms  layout ${f.layout.toFixed(0)} ms  ${f.scripts.join(' | ')}`);
}, 900_000);
