// Library search over 50,000 generated records in Chromium: from the debounced filter running
// to the frame that shows the new cards, per keystroke, against one 60 Hz frame; and the number
// of card elements while scrolling the whole list. Beside it, a one-word change on the same page
// timed the same way: what this machine's browser needs for any change to reach a frame.
import { afterAll, it } from 'vitest';
import type { Session } from '../frontend/tests/support/browser';
import { openLibrary } from '../frontend/tests/support/library';

const FRAME_MS = 1000 / 60;
const KEYS = [...'aster sans 1', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace'];
// The keys typed this many times, the box cleared between rounds (itself one more sample).
const ROUNDS = 6;
const FLOOR_SAMPLES = 120;

let session: Session | undefined;
afterAll(() => session?.close());

it('filter to frame, and cards while scrolling', async () => {
  session = await openLibrary({ fonts: [], generated: 50_000 });
  const page = session.page;
  await page.waitForFunction(() => document.querySelector('[data-library-count]')?.textContent === '· 50,000 fonts');
  // The search's debounce timer is the start; a task queued after the next frame's paint is the end.
  // Apart, the page's own part: the filter and the DOM update, which end before any rendering.
  await page.evaluate(() => {
    const w = window as unknown as { zelkSamples: number[]; zelkUpdates: number[] };
    w.zelkSamples = [];
    w.zelkUpdates = [];
    const original = window.setTimeout;
    window.setTimeout = ((fn: () => void, ms?: number, ...rest: unknown[]) =>
      original(
        ms === 120
          ? () => {
              const start = performance.now();
              fn();
              // The UI framework applies the change in a microtask queued during fn.
              queueMicrotask(() => w.zelkUpdates.push(performance.now() - start));
              requestAnimationFrame(() => {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => w.zelkSamples.push(performance.now() - start);
                channel.port2.postMessage(null);
              });
            }
          : fn,
        ms,
        ...rest
      )) as typeof window.setTimeout;
  });
  const box = page.getByPlaceholder('Search fonts…');
  await box.click();
  const sampled = (n: number) =>
    page.waitForFunction((k) => (window as unknown as { zelkSamples: number[] }).zelkSamples.length >= k, n);
  let expected = 0;
  for (let round = 0; round < ROUNDS; round++) {
    if (round > 0) {
      await box.fill('');
      await sampled(++expected);
    }
    for (const key of KEYS) {
      await page.keyboard.press(key === ' ' ? 'Space' : key);
      await sampled(++expected);
    }
  }
  const samples: number[] = await page.evaluate(() => (window as unknown as { zelkSamples: number[] }).zelkSamples);
  const updates: number[] = await page.evaluate(() => (window as unknown as { zelkUpdates: number[] }).zelkUpdates);
  const medianAndWorst = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b);
    return [sorted[Math.floor(sorted.length / 2)], sorted[sorted.length - 1]];
  };
  // The floor of this machine and browser: one text change on the same page, timed the same way.
  const floorSamples: number[] = await page.evaluate(async (count) => {
    const el = document.createElement('div');
    document.body.append(el);
    const out: number[] = [];
    for (let i = 0; i < count; i++) {
      await new Promise((r) => setTimeout(r, 120));
      const start = performance.now();
      el.textContent = String(i);
      await new Promise<void>((r) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => r();
          channel.port2.postMessage(null);
        })
      );
      out.push(performance.now() - start);
    }
    el.remove();
    return out;
  }, FLOOR_SAMPLES);
  const [median, worst] = medianAndWorst(samples);
  const p90 = [...samples].sort((a, b) => a - b)[Math.floor(samples.length * 0.9)];
  const [floorMedian] = medianAndWorst(floorSamples);
  const [updateMedian, updateWorst] = medianAndWorst(updates);

  await box.fill('');
  await page.waitForFunction(() => document.querySelector('[data-library-count]')?.textContent === '· 50,000 fonts');
  const grid = page.getByRole('grid', { name: 'Font library' });
  const scroll = await grid.evaluate(async (el) => {
    let most = 0;
    const counts: number[] = [];
    for (let i = 0; i <= 40; i++) {
      el.scrollTop = ((el.scrollHeight - el.clientHeight) * i) / 40;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const n = el.querySelectorAll('[data-font-card]').length;
      counts.push(n);
      most = Math.max(most, n);
    }
    return { most, columns: Number(el.getAttribute('data-columns')), height: el.clientHeight, positions: counts.length };
  });

  console.log(`library filter, 50,000 records, ${samples.length} keystrokes`);
  console.log(`  median ${median.toFixed(2)} ms   90th percentile ${p90.toFixed(2)} ms   worst ${worst.toFixed(2)} ms   one 60 Hz frame ${FRAME_MS.toFixed(2)} ms`);
  console.log(`  ratio to one frame: median ${(median / FRAME_MS).toFixed(2)}   worst ${(worst / FRAME_MS).toFixed(2)}   (goal <= 1)`);
  console.log(`  one text change on the same page (${floorSamples.length} samples): median ${floorMedian.toFixed(2)} ms; the filter's median is ${(median / floorMedian).toFixed(2)}x that`);
  console.log(`  of which filter and DOM update: median ${updateMedian.toFixed(2)} ms   worst ${updateWorst.toFixed(2)} ms; the rest is the browser's style, layout, paint and compositing`);
  console.log(`  cards while scrolling ${scroll.positions} positions: at most ${scroll.most} (${scroll.columns} columns, ${scroll.height} px high)`);
}, 600_000);
