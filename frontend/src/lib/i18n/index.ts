// Message catalogues and the page's one locale: restored from the user's pick or the webview's
// language, stored only when the user picks one.
import { get } from 'svelte/store';
import { addMessages, format, getLocaleFromNavigator, init, locale } from 'svelte-i18n';
import de from './de.json';
import en from './en.json';
import es from './es.json';
import fr from './fr.json';
import ja from './ja.json';

export const LOCALE_SETTING = 'zelk-locale';
export const FALLBACK_LOCALE = 'en';

export const LANGUAGES = [
  { code: 'en', label: 'English' },
  { code: 'es', label: 'Español' },
  { code: 'fr', label: 'Français' },
  { code: 'de', label: 'Deutsch' },
  { code: 'ja', label: '日本語' }
] as const;

export type LocaleCode = (typeof LANGUAGES)[number]['code'];
export const CATALOGUES: Record<LocaleCode, Record<string, Record<string, string>>> = { en, es, fr, de, ja };

const CODES = new Set<string>(LANGUAGES.map((l) => l.code));

export function initTranslations(): void {
  for (const [code, messages] of Object.entries(CATALOGUES)) addMessages(code, messages);
  void init({
    fallbackLocale: FALLBACK_LOCALE,
    initialLocale: FALLBACK_LOCALE,
    loadingDelay: 200,
    formats: { number: { compact: { notation: 'compact' } }, date: {}, time: {} },
    handleMissingMessage: ({ locale: current, id }) => {
      console.warn(`[ZELK] no message "${id}" in ${triedLocales(current).join(', ')}`);
      return undefined;
    }
  });
}

// "de-AT" is looked up in de-AT, then de, then the fallback.
function triedLocales(tag: string): string[] {
  const parts = tag.split('-');
  const own = parts.map((_, i) => parts.slice(0, i + 1).join('-')).reverse();
  return [...new Set([...own, FALLBACK_LOCALE])];
}

export function normalizeLocale(tag: string | null | undefined): LocaleCode | null {
  if (!tag) return null;
  const lower = tag.toLowerCase();
  if (CODES.has(lower)) return lower as LocaleCode;
  const base = lower.split('-')[0];
  return CODES.has(base) ? (base as LocaleCode) : null;
}

export const currentLocale = () => get(locale);

export async function hydrateLocale(read: (key: string) => Promise<string | null>): Promise<void> {
  let stored: string | null = null;
  try {
    stored = await read(LOCALE_SETTING);
  } catch {
    // An unreadable choice counts as none.
  }
  const code = normalizeLocale(stored) ?? normalizeLocale(getLocaleFromNavigator());
  if (code && code !== currentLocale()) await locale.set(code);
}

export async function setLocale(tag: string, write: (key: string, value: string) => Promise<unknown>): Promise<void> {
  const code = normalizeLocale(tag);
  if (!code) return;
  await locale.set(code);
  try {
    await write(LOCALE_SETTING, code);
  } catch {
    // The locale applies for this run anyway.
  }
}

export function t(id: string, options: { values?: Record<string, string | number>; default?: string } = {}): string {
  return get(format)(id, options);
}
