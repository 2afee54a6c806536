// The colour theme: one of seven ids on the root element's data-theme, kept in the settings.
import { settingsStore } from '$lib/stores/settings.svelte';
import { withViewTransition } from './motion';

export interface ThemeInfo {
  id: string;
  label: string;
  description: string;
  light: { bg: string; card: string; primary: string };
  dark: { bg: string; card: string; primary: string };
}

const theme = (id: string, label: string, description: string, light: string[], dark: string[]): ThemeInfo => ({
  id,
  label,
  description,
  light: { bg: light[0], card: light[1], primary: light[2] },
  dark: { bg: dark[0], card: dark[1], primary: dark[2] }
});

export const THEMES: ThemeInfo[] = [
  theme('rose', 'Rose', 'Bold rose on cool neutrals — the ZELK default.',
    ['hsl(240 10% 98%)', 'hsl(0 0% 100%)', 'hsl(347 77% 50%)'], ['hsl(240 10% 5.5%)', 'hsl(240 8% 8%)', 'hsl(347 80% 65%)']),
  theme('ocean', 'Ocean', 'Deep blue and teal on cool slate. Calm and professional.',
    ['hsl(210 25% 97%)', 'hsl(0 0% 100%)', 'hsl(205 85% 45%)'], ['hsl(215 30% 7%)', 'hsl(215 25% 10%)', 'hsl(200 90% 60%)']),
  theme('emerald', 'Emerald', 'Fresh green on warm neutrals. Natural and grounded.',
    ['hsl(90 15% 97%)', 'hsl(0 0% 100%)', 'hsl(155 65% 38%)'], ['hsl(150 20% 6%)', 'hsl(150 18% 9%)', 'hsl(155 65% 52%)']),
  theme('amber', 'Amber', 'Warm gold and orange on foundry-inspired neutrals.',
    ['hsl(40 30% 97%)', 'hsl(0 0% 100%)', 'hsl(38 92% 50%)'], ['hsl(30 22% 6.5%)', 'hsl(30 20% 9.5%)', 'hsl(38 92% 58%)']),
  theme('violet', 'Violet', 'Purple and indigo on cool neutrals. Creative, premium.',
    ['hsl(255 20% 97.5%)', 'hsl(0 0% 100%)', 'hsl(265 70% 55%)'], ['hsl(260 28% 7%)', 'hsl(260 24% 10%)', 'hsl(265 78% 68%)']),
  theme('slate', 'Slate', 'Near-monochrome graphite. Quiet, minimal, focused.',
    ['hsl(220 10% 97.5%)', 'hsl(0 0% 100%)', 'hsl(222 20% 32%)'], ['hsl(222 16% 6.5%)', 'hsl(222 14% 9.5%)', 'hsl(220 15% 68%)']),
  theme('crimson', 'Crimson', 'Deep red on near-black darks. Bold and editorial.',
    ['hsl(0 15% 97%)', 'hsl(0 0% 100%)', 'hsl(355 78% 42%)'], ['hsl(0 12% 4%)', 'hsl(0 14% 6.5%)', 'hsl(355 85% 58%)'])
];

const DEFAULT_THEME = 'rose';

export class ThemeStore {
  themeId = $state(DEFAULT_THEME);

  apply() {
    if (typeof document !== 'undefined') document.documentElement.dataset.theme = this.themeId;
  }

  setTheme(id: string) {
    withViewTransition(() => {
      this.themeId = id;
      this.apply();
    });
    settingsStore.themeId = id;
    void settingsStore.save('themeId', id);
  }

  // An unknown stored id shows the default and leaves the stored value alone.
  hydrate(id: string) {
    this.themeId = THEMES.some((t) => t.id === id) ? id : DEFAULT_THEME;
    this.apply();
  }
}

export const themeStore = new ThemeStore();
