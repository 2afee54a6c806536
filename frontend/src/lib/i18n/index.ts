// Message catalogues and the locale, restored from the settings.
import { addMessages, init, locale } from 'svelte-i18n';
import { getSetting } from '$lib/client/commands';
import en from './en.json';

export const LOCALE_SETTING = 'zelk-locale';
export const LOCALES = ['en'];

export function setupI18n(): void {
  addMessages('en', en);
  init({ fallbackLocale: 'en', initialLocale: 'en' });
}

export async function restoreLocale(): Promise<void> {
  try {
    const stored = await getSetting(LOCALE_SETTING);
    if (stored && LOCALES.includes(stored)) await locale.set(stored);
  } catch {
    // The default locale stays.
  }
}
