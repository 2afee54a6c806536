// The drifting backdrop in the real page: the shell's steps reach the layer the user sees, and
// stop while the window is hidden, unfocused or untouched. The page's clock is paused, so only
// the test moves time.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { AURORA_IDLE_MS, AURORA_STEP_MS } from '../../../src/lib/shell/aurora-motion';
import type { Session } from '../../support/browser';
import { openApp } from '../../support/app';

let session: Session;
beforeEach(async () => {
  session = await openApp({ clock: true });
  await expect.poll(() => session.bridge!.callsOf('get_setting').some((a) => a.key === 'themeId'), { timeout: 15_000 }).toBe(true);
  await session.page.clock.runFor(1000);
  await session.page.waitForSelector('[data-splash]', { state: 'detached' });
});
afterEach(async () => {
  session.assertClean();
  await session.close();
});

// The transform of the drifting layer as the browser computes it.
const layer = () => session.page.evaluate(() => getComputedStyle(document.querySelector('.zelk-aurora')!, '::before').transform);
// Whether the layer moves within the next `steps` steps.
async function moves(steps = 1): Promise<boolean> {
  const before = await layer();
  await session.page.clock.runFor(steps * AURORA_STEP_MS);
  return (await layer()) !== before;
}
const setHidden = (hidden: boolean) =>
  session.page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);

it('drifts while shown, keeps still while hidden, and drifts on once shown again', async () => {
  expect(await moves()).toBe(true);
  expect(await layer()).toMatch(/^matrix\(/);
  await setHidden(true);
  expect(await moves(4)).toBe(false);
  await setHidden(false);
  expect(await moves()).toBe(true);
});

it('keeps still while another window has the focus, and after a while untouched until the pointer moves', async () => {
  await session.page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  expect(await moves(4)).toBe(false);
  await session.page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
  expect(await moves()).toBe(true);
  await session.page.clock.runFor(AURORA_IDLE_MS);
  expect(await moves(4)).toBe(false);
  await session.page.mouse.move(700, 400);
  expect(await moves()).toBe(true);
});
