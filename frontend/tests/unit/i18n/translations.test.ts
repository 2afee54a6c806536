import { locale } from 'svelte-i18n';
import { get } from 'svelte/store';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { CATALOGUES, LOCALE_SETTING, hydrateLocale, initTranslations, normalizeLocale, setLocale, t } from '$lib/i18n';

const idsOf = (catalogue: Record<string, Record<string, string>>) =>
  Object.entries(catalogue).flatMap(([section, keys]) => Object.keys(keys).map((key) => `${section}.${key}`)).sort();

beforeAll(() => initTranslations());
beforeEach(async () => {
  await locale.set('en');
  document.documentElement.lang = 'en';
});
afterEach(() => vi.restoreAllMocks());

describe('catalogues', () => {
  it('all five hold the same 84 ids, none of them empty', () => {
    const english = idsOf(CATALOGUES.en);
    expect(english).toHaveLength(84);
    for (const [code, catalogue] of Object.entries(CATALOGUES)) {
      expect(idsOf(catalogue), code).toEqual(english);
      for (const keys of Object.values(catalogue))
        for (const [key, text] of Object.entries(keys)) expect(text.trim(), `${code} ${key}`).not.toBe('');
    }
  });

  it.each([
    ['pillar.pairer', ['Pairer', 'Emparejador', 'Associeur', 'Pairer', 'ペアラー']],
    ['settings.backupSync', ['Backup & Sync', 'Copia de seguridad y sincronización', 'Sauvegarde et synchronisation', 'Backup & Sync', 'バックアップと同期']],
    ['guides.pressAnytime', ['Press ? anytime', 'Pulsa ? en cualquier momento', 'Appuyez sur ? à tout moment', 'Drücke ? jederzeit', 'いつでも ? を押す']],
    ['viewer.title', ['ZELK — Library', 'ZELK — Biblioteca', 'ZELK — Bibliothèque', 'ZELK — Bibliothek', 'ZELK — ライブラリ']]
  ])('%s reads as given in every language', async (id, texts) => {
    for (const [i, code] of ['en', 'es', 'fr', 'de', 'ja'].entries()) {
      await locale.set(code);
      expect(t(id)).toBe(texts[i]);
    }
  });
});

describe('normalizeLocale', () => {
  it.each([
    ['DE', 'de'],
    ['de-AT', 'de'],
    ['ja', 'ja'],
    ['pt-BR', null],
    ['zh', null],
    ['', null],
    [null, null],
    [undefined, null]
  ])('%s → %s', (tag, code) => expect(normalizeLocale(tag)).toBe(code));
});

describe('hydrateLocale', () => {
  it.each([
    // stored, webview language, resulting lang
    [null, 'fr-CA', 'fr'],
    ['ja', 'de-DE', 'ja'],
    ['it', 'it-IT', 'en'],
    ['', 'es-MX', 'es'],
    [new Error('database error: locked'), 'de-DE', 'de']
  ])('stored %s, webview %s → %s, storing nothing', async (stored, language, code) => {
    vi.spyOn(window.navigator, 'language', 'get').mockReturnValue(language);
    const read = vi.fn(async () => {
      if (stored instanceof Error) throw stored;
      return stored;
    });
    await hydrateLocale(read);
    expect(read).toHaveBeenCalledWith(LOCALE_SETTING);
    expect(get(locale)).toBe(code);
    expect(document.documentElement.lang).toBe(code);
  });
});

describe('setLocale', () => {
  it('stores a picked language under its code and ignores one it does not know', async () => {
    const write = vi.fn(async () => null);
    await setLocale('de-AT', write);
    expect(get(locale)).toBe('de');
    expect(document.documentElement.lang).toBe('de');
    await setLocale('pt-BR', write);
    expect(get(locale)).toBe('de');
    expect(write.mock.calls).toEqual([[LOCALE_SETTING, 'de']]);
  });

  it('a failing write still switches the page', async () => {
    await setLocale('fr', async () => Promise.reject('database error: read-only'));
    expect(get(locale)).toBe('fr');
  });
});

describe('lookup', () => {
  it('settings.language in Spanish is "Idioma"', async () => {
    await locale.set('es');
    expect(t('settings.language')).toBe('Idioma');
  });

  it('a regional locale falls back to its language, then English', async () => {
    await locale.set('de-AT');
    expect(t('settings.language')).toBe('Sprache');
  });

  it("an unknown id gives the caller's default, else the id, with one warning naming the id and the locales tried", async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await locale.set('de-AT');
    expect(t('settings.nothing')).toBe('settings.nothing');
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0][0]).toBe('[ZELK] no message "settings.nothing" in de-AT, de, en');
    expect(t('settings.nothing', { default: 'Nothing' })).toBe('Nothing');
  });

  it('formats compact numbers', async () => {
    const { number } = await import('svelte-i18n');
    expect(get(number)(1234, { format: 'compact' })).toBe('1.2K');
  });
});
