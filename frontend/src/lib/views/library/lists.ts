// The Library's list logic kept apart from its components: scoped search, advanced filters,
// the table's sort, smart-collection rules and the menu's targets.
import { hayMatches, searchHay, searchKey } from '$lib/client/font-search';
import type { FontRecord } from '$lib/client/types';

export const CATEGORY_CHIPS = [
  { id: 'all', label: 'All' },
  { id: 'serif', label: 'Serif' },
  { id: 'sans-serif', label: 'Sans' },
  { id: 'monospace', label: 'Mono' },
  { id: 'display', label: 'Display' },
  { id: 'handwriting', label: 'Script' }
] as const;

export function scopedFilter(fonts: FontRecord[], query: string, category: string): FontRecord[] {
  const q = searchKey(query);
  if (!q && category === 'all') return fonts;
  return fonts.filter(
    (f) =>
      (category === 'all' || f.category === category) &&
      (!q || hayMatches(searchHay(f), q))
  );
}

export interface AdvancedFilters {
  variableOnly: boolean;
  favoritesOnly: boolean;
  activeOnly: boolean;
  minWeight: number;
  minXHeight: number;
}

export const NO_FILTERS: AdvancedFilters = {
  variableOnly: false,
  favoritesOnly: false,
  activeOnly: false,
  minWeight: 0,
  minXHeight: 0
};

export function advancedFilter(
  fonts: FontRecord[],
  f: AdvancedFilters,
  favorites: ReadonlySet<string>,
  active: ReadonlySet<string>
): FontRecord[] {
  if (!f.variableOnly && !f.favoritesOnly && !f.activeOnly && f.minWeight <= 0 && f.minXHeight <= 0) return fonts;
  return fonts.filter(
    (font) =>
      (!f.variableOnly || font.isVariable) &&
      (!f.favoritesOnly || favorites.has(font.id)) &&
      (!f.activeOnly || active.has(font.id)) &&
      (f.minWeight <= 0 || font.weightClass >= f.minWeight) &&
      // Rounded to the per-mille step first: 0.5 × 1000 must not read as 499.99…
      (f.minXHeight <= 0 || Math.round((font.xHeightEm ?? 0) * 1e6) / 1e3 >= f.minXHeight)
  );
}

// Fonts of the catalog whose ids are listed, in the order of the list.
export function fontsInIdOrder(all: FontRecord[], ids: string[]): FontRecord[] {
  const rank = new Map(ids.map((id, i) => [id, i]));
  return all.filter((f) => rank.has(f.id)).sort((a, b) => rank.get(a.id)! - rank.get(b.id)!);
}

export type SortKey =
  | 'familyName'
  | 'subfamilyName'
  | 'category'
  | 'weightClass'
  | 'widthClass'
  | 'xHeightEm'
  | 'numGlyphs'
  | 'fileSize'
  | 'format';

const TEXT_KEYS = new Set<SortKey>(['familyName', 'subfamilyName', 'category', 'format']);

// Array sort is stable, so equal keys keep the store's order.
export function sortFonts(fonts: FontRecord[], key: SortKey, ascending: boolean): FontRecord[] {
  const sign = ascending ? 1 : -1;
  const rows = [...fonts];
  if (TEXT_KEYS.has(key)) {
    const collator = new Intl.Collator();
    const text = (f: FontRecord) => String(f[key] ?? '').toLowerCase();
    return rows.sort((a, b) => sign * collator.compare(text(a), text(b)));
  }
  const num = (f: FontRecord) => Number(f[key] ?? 0);
  return rows.sort((a, b) => sign * (num(a) - num(b)));
}

export const TABLE_LIMIT = 1000;

export const RULE_FIELDS = [
  { id: 'category', label: 'Category', control: 'select', options: ['serif', 'sans-serif', 'monospace', 'display', 'handwriting'] },
  { id: 'familyName', label: 'Family', control: 'text' },
  { id: 'weightClass', label: 'Weight', control: 'number' },
  { id: 'isVariable', label: 'Variable', control: 'bool' },
  { id: 'isItalic', label: 'Italic', control: 'bool' },
  { id: 'isMono', label: 'Monospace', control: 'bool' },
  { id: 'isSerif', label: 'Serif', control: 'bool' },
  { id: 'vendorId', label: 'Vendor ID', control: 'text' },
  { id: 'format', label: 'Format', control: 'select', options: ['ttf', 'otf', 'woff', 'woff2', 'ttc'] }
] as const;

export const RULE_OPS = [
  { id: 'eq', label: '=' },
  { id: 'ne', label: '≠' },
  { id: 'gt', label: '>' },
  { id: 'lt', label: '<' },
  { id: 'contains', label: 'contains' }
] as const;

const BOOL_FIELDS = new Set(['isVariable', 'isItalic', 'isMono', 'isSerif']);

export function smartRuleJson(field: string, op: string, value: string): string {
  let typed: string | number | boolean = value;
  if (field === 'weightClass') {
    const n = parseInt(value, 10);
    typed = Number.isNaN(n) ? 0 : n;
  } else if (BOOL_FIELDS.has(field)) {
    typed = value === '1';
  }
  return JSON.stringify({ rules: [{ field, op, value: typed }] });
}

// The ids an action on `id` covers: the whole selection when the font is part of a larger one.
export function targetsOf(id: string, selection: ReadonlySet<string>): string[] {
  return selection.has(id) && selection.size > 1 ? [...selection] : [id];
}

export const MENU_WIDTH_ROOM = 260;
export const MENU_HEIGHT_ROOM = 440;

export function menuPosition(clientX: number, clientY: number, innerWidth: number, innerHeight: number) {
  return { x: Math.min(clientX, innerWidth - MENU_WIDTH_ROOM), y: Math.min(clientY, innerHeight - MENU_HEIGHT_ROOM) };
}

export function variationSettings(font: FontRecord): string | undefined {
  if (!font.isVariable || font.axes.length === 0) return undefined;
  const parts = font.axes
    .filter((a) => a.defaultValue !== null && a.defaultValue !== undefined)
    .map((a) => `'${a.tag}' ${a.defaultValue}`);
  return parts.length ? parts.join(', ') : undefined;
}
