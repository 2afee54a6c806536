// Processor time Chromium spends on the Library page while nobody touches it, by process kind
// (renderer, GPU/display compositor, browser), as a share of one core over IDLE_MS: right after
// the page settles, and again once the page has gone LONG_IDLE_MS without input. Beside it the
// same page with reduced motion, where nothing moves: the floor of this machine and browser.
import { afterEach, it } from 'vitest';
import type { Session } from '../frontend/tests/support/browser';
import { fixtureRecords } from '../frontend/tests/support/browser';
import { openLibrary } from '../frontend/tests/support/library';

const IDLE_MS = 10_000;
const SETTLE_MS = 2_000;
const LONG_IDLE_MS = 25_000;

let session: Session | undefined;
afterEach(() => session?.close());

async function cpuByKind(s: Session): Promise<Map<string, number>> {
  const cdp = await s.context.browser()!.newBrowserCDPSession();
  const { processInfo } = (await cdp.send('SystemInfo.getProcessInfo')) as {
    processInfo: { type: string; cpuTime: number }[];
  };
  await cdp.detach();
  const times = new Map<string, number>();
  for (const p of processInfo) times.set(p.type, (times.get(p.type) ?? 0) + p.cpuTime);
  return times;
}

// The share of one core each kind of process used over IDLE_MS from now, and all of them together.
async function idleShare(s: Session): Promise<{ total: number; text: string }> {
  const before = await cpuByKind(s);
  await s.page.waitForTimeout(IDLE_MS);
  const after = await cpuByKind(s);
  const share = (seconds: number) => `${((100 * seconds) / (IDLE_MS / 1000)).toFixed(1)}%`;
  let total = 0;
  const parts: string[] = [];
  for (const [kind, t] of after) {
    const used = t - (before.get(kind) ?? 0);
    total += used;
    if (kind === 'renderer' || kind === 'GPU' || kind === 'browser') parts.push(`${kind} ${share(used)}`);
  }
  return { total, text: `${share(total)} (${parts.join(', ')})` };
}

async function measure(reducedMotion: 'reduce' | 'no-preference', colorScheme: 'dark' | 'light') {
  session = await openLibrary({ fonts: fixtureRecords(), reducedMotion, colorScheme });
  await session.page.waitForTimeout(SETTLE_MS);
  const fresh = await idleShare(session);
  await session.page.waitForFunction((ms) => performance.now() > ms, LONG_IDLE_MS);
  const long = await idleShare(session);
  console.log(`${reducedMotion} motion, ${colorScheme}: settled ${fresh.text}; after ${LONG_IDLE_MS / 1000} s idle ${long.text}`);
  await session.close();
  session = undefined;
  return [fresh.total, long.total];
}

it('idle page processor time, share of one core', async () => {
  const [fresh, long] = await measure('no-preference', 'dark');
  await measure('no-preference', 'light');
  const [still] = await measure('reduce', 'dark');
  console.log(`over the still page: settled ${(fresh / still).toFixed(2)}x, after long idle ${(long / still).toFixed(2)}x`);
});
