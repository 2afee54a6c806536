import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const lang = (s: Session) => s.page.evaluate(() => document.documentElement.lang);
const storedLocales = (s: Session) =>
  s.bridge!.callsOf('set_setting').filter((a) => (a.input as { key: string }).key === 'zelk-locale').map((a) => (a.input as { value: string }).value);

describe('interface language', () => {
  it('picking Deutsch stores "de" and sets lang; a reload restores it at mount', async () => {
    // A catalog that keeps what is written, across the reload.
    const settings: Record<string, string> = { 'onboarding-complete': 'true' };
    session = await openApp({
      replies: {
        get_setting: (args: Record<string, unknown>) => settings[args.key as string] ?? null,
        set_setting: (args: Record<string, unknown>) => {
          const { key, value } = args.input as { key: string; value: string };
          settings[key] = value;
          return null;
        }
      }
    });
    await settled(session);
    expect(await lang(session)).toBe('en');
    await session.page.locator('[data-pillar="settings"]').click();
    const select = session.page.getByRole('combobox', { name: 'Language' });
    await select.selectOption({ label: 'Deutsch' });
    await expect.poll(() => lang(session!)).toBe('de');
    expect(await session.page.locator('[data-language-line]').textContent()).toBe('Deutsch');
    expect(storedLocales(session)).toEqual(['de']);

    await session.page.reload();
    await session.page.waitForFunction(() => document.documentElement.lang === 'de');
    await settled(session);
    expect(storedLocales(session)).toEqual(['de']);
  });

  it('a webview in fr-CA with nothing stored shows French and stores nothing', async () => {
    session = await openApp({ locale: 'fr-CA' });
    await settled(session);
    await expect.poll(() => lang(session!)).toBe('fr');
    expect(storedLocales(session)).toEqual([]);
  });

  it('a stored choice beats the webview language', async () => {
    session = await openApp({ locale: 'de-DE', settings: { 'zelk-locale': 'ja' } });
    await settled(session);
    await expect.poll(() => lang(session!)).toBe('ja');
  });
});
