import { afterEach, describe, expect, it } from 'vitest';
import { Rejection } from '../../support/fake-bridge';
import type { Session } from '../../support/browser';
import { appBridge, openApp, settled } from '../../support/app';
import { toastTexts } from '../../support/library';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const dialog = (s: Session) => s.page.getByRole('dialog', { name: 'Welcome to ZELK' });
const stepNumber = (s: Session) => s.page.getAttribute('[data-onboarding-step]:not([inert])', 'data-onboarding-step');
const button = (s: Session, name: string) => dialog(s).getByRole('button', { name, exact: true });
const finished = (s: Session) =>
  s.bridge!.callsOf('set_setting').filter((a) => (a.input as { key: string }).key === 'onboarding-complete').map((a) => (a.input as { value: string }).value);
const readDone = (s: Session) => s.bridge!.callsOf('get_setting').some((a) => a.key === 'onboarding-complete');

async function welcome(options: Parameters<typeof openApp>[0] = {}) {
  const s = await openApp({ settings: { 'onboarding-complete': '' }, ...options });
  await settled(s);
  await dialog(s).waitFor();
  return s;
}

describe('onboarding', () => {
  it('"true" never shows it; the empty text and a failing read do', async () => {
    session = await openApp();
    await settled(session);
    await expect.poll(() => readDone(session!)).toBe(true);
    await session.page.locator('[data-font-card]').first().waitFor();
    expect(await session.page.locator('[data-onboarding]').count()).toBe(0);
    await session.close();

    session = await welcome();
    expect(await stepNumber(session)).toBe('1');
    await session.close();

    const settings: Record<string, string> = {};
    session = await openApp({
      replies: {
        get_setting: (args: Record<string, unknown>) => {
          if (args.key === 'onboarding-complete') throw new Rejection('database error: disk I/O error');
          return settings[args.key as string] ?? null;
        }
      }
    });
    await settled(session);
    await dialog(session).waitFor();
  });

  it('walks five steps by buttons and arrows, and "Get started" stores "true"', async () => {
    session = await welcome();
    expect(await dialog(session).textContent()).toContain('1 of 5');
    await session.page.keyboard.press('ArrowLeft');
    expect(await stepNumber(session)).toBe('1');
    const titles = [await dialog(session).locator('h2').last().textContent()];
    for (let i = 2; i <= 5; i++) {
      if (i % 2) await session.page.keyboard.press('ArrowRight');
      else await button(session, 'Next').click();
      await expect.poll(() => stepNumber(session!)).toBe(String(i));
      await expect.poll(() => dialog(session!).locator('h2').count()).toBe(1);
      titles.push(await dialog(session).locator('h2').textContent());
    }
    expect(titles).toEqual(['Your fonts are ready', 'Make it yours', 'Browse in the Library', 'Explore in the Studio', 'Pair and discover']);
    await button(session, 'Back').click();
    await expect.poll(() => stepNumber(session!)).toBe('4');
    await session.page.keyboard.press('ArrowRight');
    await expect.poll(() => stepNumber(session!)).toBe('5');
    expect(finished(session)).toEqual([]);
    await button(session, 'Get started').click();
    await dialog(session).waitFor({ state: 'detached' });
    await expect.poll(() => finished(session!)).toEqual(['true']);
  });

  it('adds a folder: trimmed, recursive, then the library reloads', async () => {
    session = await welcome({ replies: { 'plugin:dialog|open': '  /home/me/Fonts  ', add_source: null } });
    const loads = session.bridge!.callsOf('list_fonts').length;
    await button(session, 'Add a font folder').click();
    await expect.poll(() => toastTexts(session!)).toContainEqual(expect.stringContaining('Folder added'));
    expect(session.bridge!.callsOf('add_source')).toEqual([{ path: '/home/me/Fonts', recursive: true }]);
    expect(session.bridge!.callsOf('list_fonts').length).toBe(loads + 1);
    expect(session.bridge!.callsOf('plugin:dialog|open')[0]).toMatchObject({ title: 'Select a font folder', directory: true });
  });

  it('a blank path or a cancelled chooser sends nothing; a failing add stays on step 1', async () => {
    const bridge = appBridge({ settings: { 'onboarding-complete': '' } });
    session = await openApp({ bridge });
    await settled(session);
    await dialog(session).waitFor();
    for (const picked of ['   ', null]) {
      const before = bridge.callsOf('plugin:dialog|open').length;
      bridge.reply('plugin:dialog|open', picked);
      await button(session, 'Add a font folder').click();
      await expect.poll(() => bridge.callsOf('plugin:dialog|open').length).toBe(before + 1);
      await expect.poll(() => button(session!, 'Add a font folder').isEnabled()).toBe(true);
    }
    expect(bridge.callsOf('add_source')).toEqual([]);

    bridge.reply('plugin:dialog|open', '/nowhere');
    const adding = bridge.defer('add_source');
    await button(session, 'Add a font folder').click();
    await adding.called;
    expect(await button(session, 'Adding…').isDisabled()).toBe(true);
    adding.reject('io error: No such file or directory (os error 2)');
    await expect.poll(() => toastTexts(session!)).toContainEqual(expect.stringMatching(/^Couldn't add folder\s*io error: No such file or directory \(os error 2\)$/));
    expect(await stepNumber(session)).toBe('1');
    expect(await dialog(session).isVisible()).toBe(true);
  });

  it('in a browser step 1 has no folder button', async () => {
    session = await openApp({ bridge: null });
    await settled(session);
    await dialog(session).waitFor();
    expect(await dialog(session).locator('h2').textContent()).toBe('Thousands of fonts, ready to browse');
    expect(await button(session, 'Add a font folder').count()).toBe(0);
  });

  it('Escape finishes it and closes the palette and the guides as well', async () => {
    session = await welcome();
    await session.page.keyboard.press('?');
    await session.page.getByRole('dialog', { name: 'ZELK guides' }).waitFor();
    await session.page.keyboard.press('Control+k');
    await session.page.getByRole('dialog', { name: 'Command palette' }).waitFor();
    await session.page.keyboard.press('Escape');
    for (const name of ['Welcome to ZELK', 'Command palette', 'ZELK guides'])
      await session.page.getByRole('dialog', { name }).waitFor({ state: 'detached' });
    await expect.poll(() => finished(session!)).toEqual(['true']);
  });

  it('a theme and mode picked on step 2 stay after the backdrop closes it; Tab stays inside', async () => {
    session = await welcome({ localStorage: { 'zelk.mode': 'dark' } });
    for (let i = 0; i < 8; i++) {
      await session.page.keyboard.press('Tab');
      expect(await session.page.evaluate(() => !!document.activeElement?.closest('[aria-label="Welcome to ZELK"]'))).toBe(true);
    }
    await button(session, 'Next').click();
    await expect.poll(() => stepNumber(session!)).toBe('2');
    await dialog(session).getByRole('button', { name: /Ocean/ }).click();
    await dialog(session).getByRole('radio', { name: 'Light' }).click();
    await expect.poll(() => session!.page.evaluate(() => document.documentElement.dataset.theme)).toBe('ocean');
    await expect.poll(() => session!.page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
    await session.page.getByLabel('Close onboarding').click({ position: { x: 6, y: 6 } });
    await dialog(session).waitFor({ state: 'detached' });
    await expect.poll(() => finished(session!)).toEqual(['true']);
    expect(await session.page.evaluate(() => document.documentElement.dataset.theme)).toBe('ocean');
    expect(await session.page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
    expect(await session.page.evaluate(() => localStorage.getItem('zelk.mode'))).toBe('light');
  });
});
