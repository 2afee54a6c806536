// Opens the real app document with the fake bridge answering from the fixture catalog.
import { FakeBridge, type Reply } from './fake-bridge';
import { baseUrl, fixtureRecords, openSession, type Session, type SessionOptions } from './browser';
import { fakeReplies } from './replies';

// A fixed day for tests with clock control.
export const CLOCK_START = Date.parse('2026-06-01T10:00:00Z');

export interface AppOptions extends SessionOptions {
  replies?: Record<string, Reply>;
  settings?: Record<string, string>;
  localStorage?: Record<string, string>;
  // Playwright's clock, installed before the page's scripts run.
  clock?: boolean;
}

export function appBridge(options: Pick<AppOptions, 'replies' | 'settings'> = {}): FakeBridge {
  // The welcome is done unless a test asks for it.
  const settings: Record<string, string> = { 'onboarding-complete': 'true', ...options.settings };
  return new FakeBridge({
    ...fakeReplies(fixtureRecords()),
    get_setting: (args: Record<string, unknown>) => settings[args.key as string] ?? null,
    set_setting: null,
    ...options.replies
  });
}

export async function openApp(options: AppOptions = {}): Promise<Session> {
  const bridge = options.bridge === undefined ? appBridge(options) : options.bridge;
  const session = await openSession({ ...options, bridge });
  if (options.localStorage) {
    await session.page.addInitScript((entries) => {
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, options.localStorage);
  }
  if (options.clock) {
    // Paused: the test moves time itself.
    await session.page.clock.install({ time: CLOCK_START });
    await session.page.clock.pauseAt(CLOCK_START + 60_000);
  }
  await session.page.goto(baseUrl() + '/');
  return session;
}

// Waits until the splash has left and the frame is idle. The splash is drawn with the frame, so
// the frame comes first: before the page's scripts have run there is no splash to leave either.
export async function settled(session: Session): Promise<void> {
  await session.page.waitForSelector('[data-indicator]', { state: 'attached' });
  await session.page.waitForSelector('[data-splash]', { state: 'detached' });
  await session.page.evaluate(() => document.fonts.ready);
}

// Without settings to read (no bridge, or one answering nothing) the welcome opens at start.
export async function finishOnboarding(session: Session): Promise<void> {
  await session.page.locator('[data-onboarding]').waitFor();
  await session.page.keyboard.press('Escape');
  await session.page.locator('[data-onboarding]').waitFor({ state: 'detached' });
}
