// The command palette's list: the actions, the views, then up to eight catalog fonts.
import type { FontRecord } from '$lib/client/types';
import { pillars, type PillarId } from '$lib/stores/ui.svelte';

export type PaletteEntry =
  | { kind: 'nav'; id: PillarId; label: string; hint: string }
  | { kind: 'action'; id: string; label: string; hint: string; run: () => void }
  | { kind: 'font'; id: string; label: string; hint: string; font: FontRecord };

export interface PaletteActions {
  rescan(): void;
  mode(choice: 'light' | 'dark' | 'system'): void;
}

export const MAX_FONT_MATCHES = 8;

export const entryKey = (entry: PaletteEntry) => `${entry.kind}-${entry.id}`;

export function fixedEntries(actions: PaletteActions): { nav: PaletteEntry[]; action: PaletteEntry[] } {
  const nav: PaletteEntry[] = [
    ...pillars.map((p) => ({ kind: 'nav' as const, id: p.id, label: `Go to ${p.label}`, hint: 'Navigate' })),
    { kind: 'nav', id: 'settings', label: 'Open Settings', hint: 'Navigate' }
  ];
  const action = (id: string, label: string, run: () => void): PaletteEntry => ({ kind: 'action', id, label, hint: 'Action', run });
  return {
    nav,
    action: [
      action('rescan', 'Rescan library', actions.rescan),
      action('theme-light', 'Switch to light theme', () => actions.mode('light')),
      action('theme-dark', 'Switch to dark theme', () => actions.mode('dark')),
      action('theme-system', 'Follow system theme', () => actions.mode('system'))
    ]
  };
}

// Labels are matched as typed (spaces kept), fonts against the trimmed query.
export function paletteResults(
  query: string,
  fixed: { nav: PaletteEntry[]; action: PaletteEntry[] },
  fonts: readonly FontRecord[]
): PaletteEntry[] {
  const q = query.toLowerCase();
  const labelled = (e: PaletteEntry) => e.label.toLowerCase().includes(q);
  const results = [...fixed.action.filter(labelled), ...fixed.nav.filter(labelled)];
  const needle = q.trim();
  if (!needle) return results;
  let found = 0;
  for (const font of fonts) {
    if (found === MAX_FONT_MATCHES) break;
    const text = `${font.familyName} ${font.fullName} ${font.postscriptName}`.toLowerCase();
    if (!text.includes(needle)) continue;
    found++;
    results.push({ kind: 'font', id: font.id, label: font.fullName, hint: `${font.familyName} · ${font.category}`, font });
  }
  return results;
}
