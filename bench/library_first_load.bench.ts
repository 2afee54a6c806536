// The Library's first load of 50,000 records in Chromium, answered as the window answers them:
// each list_fonts reply crosses as JSON text, and one of a megabyte or more is fetched from a
// one-time address and parsed by `response.json()`. Prints, as medians over fresh pages: the first
// card and the whole catalog shown (from the navigation's start), the longest main-thread task
// the browser reports (Long Tasks API) and the longest time between two frames until then.
import { afterAll, it } from 'vitest';
import type { Session } from '../frontend/tests/support/browser';
import { openApp } from '../frontend/tests/support/app';
import { libraryBridge } from '../frontend/tests/support/library';
import { makeFontRecords } from '../frontend/tests/support/records';

const FACES = 50_000;
const ROUNDS = 5;

// Runs before the page's own scripts: every long task and every frame from the start.
const WATCH = `
  window.__benchLoad = { tasks: [], frames: [], card: null, full: null };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__benchLoad.tasks.push(e.duration);
  }).observe({ type: 'longtask', buffered: true });
  const tick = (t) => {
    const w = window.__benchLoad;
    w.frames.push(t);
    if (w.card === null && document.querySelector('[data-font-card]')) w.card = t;
    const count = document.querySelector('[data-library-count]')?.textContent ?? '';
    if (w.full === null && !count.includes('+') && count.replace(/\\D/g, '') === '${FACES}') w.full = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
`;

type Load = { card: number; full: number; task: number; gap: number };

let session: Session | undefined;
afterAll(() => session?.close());

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

it('first load of 50,000 faces', async () => {
  const all = makeFontRecords(FACES);
  const loads: Load[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const bridge = libraryBridge([], {
      list_fonts: (args: Record<string, unknown>) => {
        const offset = Number(args.offset ?? 0);
        return all.slice(offset, offset + Number(args.limit ?? 500));
      }
    });
    // The watch rides in as the prelude of a page-side answer nobody asks for.
    bridge.replyInPage('bench_never_called', '() => null', WATCH);
    session = await openApp({ bridge });
    await session.page.waitForFunction(() => (window as unknown as { __benchLoad: { full: number | null } }).__benchLoad.full !== null, null, {
      timeout: 120_000
    });
    // A second later every task of the load has ended and been reported.
    await session.page.waitForTimeout(1000);
    loads.push(
      await session.page.evaluate(() => {
        const w = (window as unknown as { __benchLoad: { tasks: number[]; frames: number[]; card: number; full: number } }).__benchLoad;
        const until = w.frames.filter((t) => t <= w.full);
        const gaps = until.slice(1).map((t, i) => t - until[i]);
        return { card: w.card, full: w.full, task: Math.max(0, ...w.tasks), gap: Math.max(0, ...gaps) };
      })
    );
    await session.close();
    session = undefined;
  }
  const [load1, load5, load15] = (await import('node:os')).loadavg();
  console.log(`Library first load of ${FACES.toLocaleString('en')} faces in Chromium, medians of ${ROUNDS} fresh pages:`);
  console.log(`  first card ${median(loads.map((l) => l.card)).toFixed(0)} ms   whole catalog shown ${median(loads.map((l) => l.full)).toFixed(0)} ms (goal 1500 ms)`);
  console.log(`  longest main-thread task ${median(loads.map((l) => l.task)).toFixed(0)} ms (goal 100 ms), worst ${Math.max(...loads.map((l) => l.task)).toFixed(0)} ms`);
  console.log(`  longest time between frames ${median(loads.map((l) => l.gap)).toFixed(0)} ms`);
  console.log(`load average ${load1.toFixed(1)} ${load5.toFixed(1)} ${load15.toFixed(1)}`);
});
