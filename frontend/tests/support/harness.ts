// Opens the harness page, where the client modules answer direct calls.
import type { Harness } from './harness-entry';
import { baseUrl, openSession, type Session, type SessionOptions } from './browser';
import { HARNESS_PATH } from './static-server';

declare global {
  interface Window {
    zelkHarness: Harness;
  }
}

export async function openHarness(options: SessionOptions = {}): Promise<Session> {
  const session = await openSession(options);
  await session.page.goto(baseUrl() + HARNESS_PATH);
  await session.page.waitForFunction(() => 'zelkHarness' in window);
  return session;
}
