// The Market's client-side filters and sorts, its source tables and the keys of its entries.
import { cssString } from '$lib/client/css-string';
import type { MarketplaceEntry } from '$lib/client/types';

export const PAGE_SIZE = 300;
export const NEXT_PAGE_MARGIN = 800;
export const SEARCH_DEBOUNCE_MS = 300;
export const GRID_GAP = 12;
export const MAX_LANGUAGES = 12;

export type Hue = 'emerald' | 'blue' | 'red' | 'pink' | 'cyan' | 'amber' | 'purple';

export const SOURCES: { id: string; badge: string; hue: Hue; button: string | null }[] = [
  { id: 'fontsource', badge: 'Fontsource', hue: 'emerald', button: 'Fontsource' },
  { id: 'fontshare', badge: 'Fontshare', hue: 'blue', button: 'Fontshare' },
  { id: 'google', badge: 'Google', hue: 'red', button: 'Google' },
  { id: 'velvetyne', badge: 'Velvetyne', hue: 'pink', button: 'Velvetyne' },
  { id: 'openfoundry', badge: 'Open Foundry', hue: 'cyan', button: 'Open Source' },
  { id: 'commercial', badge: 'Commercial', hue: 'amber', button: 'Pro' },
  { id: 'iconify', badge: 'Iconify', hue: 'purple', button: null }
];

export const sourceInfo = (source: string) => SOURCES.find((s) => s.id === source);

export const SORTS = [
  { label: 'A–Z', value: 'alpha' },
  { label: 'Most popular', value: 'popular' },
  { label: 'Most weights', value: 'weights' },
  { label: 'Variable first', value: 'variable' },
  { label: 'Free first', value: 'free' }
] as const;
export type SortValue = (typeof SORTS)[number]['value'];

export const MIN_WEIGHTS = [
  { label: 'Any', value: 0 },
  { label: '2+', value: 2 },
  { label: '4+', value: 4 },
  { label: '6+', value: 6 },
  { label: '9+', value: 9 }
];

export const wishlistKey = (entry: Pick<MarketplaceEntry, 'source' | 'id'>) => `${entry.source}:${entry.id}`;

// Library font ids never hold ":"; entry keys always do.
export const wishlistFromFavorites = (ids: readonly string[]) => new Set(ids.filter((id) => id.includes(':')));

export const weightsLabel = (count: number) => `${count} ${count === 1 ? 'weight' : 'weights'}`;

const byFamily = (a: MarketplaceEntry, b: MarketplaceEntry) => a.family.localeCompare(b.family);
const weightCount = (e: MarketplaceEntry) => e.weights?.length ?? 0;

// A sorted copy; "weights" keeps loaded order on ties (the sort is stable).
export function sortEntries(entries: readonly MarketplaceEntry[], sort: SortValue): MarketplaceEntry[] {
  const order: Record<SortValue, (a: MarketplaceEntry, b: MarketplaceEntry) => number> = {
    alpha: byFamily,
    popular: (a, b) => b.popularity - a.popularity || byFamily(a, b),
    weights: (a, b) => weightCount(b) - weightCount(a),
    variable: (a, b) => Number(b.isVariable) - Number(a.isVariable) || byFamily(a, b),
    free: (a, b) => Number(b.free) - Number(a.free) || byFamily(a, b)
  };
  return [...entries].sort(order[sort]);
}

export interface EntryFilters {
  wishlist: ReadonlySet<string> | null;
  category: string | null;
  variableOnly: boolean;
  license: string | null;
  language: string | null;
  minWeights: number;
}

export function filterEntries(entries: readonly MarketplaceEntry[], f: EntryFilters): MarketplaceEntry[] {
  return entries.filter(
    (e) =>
      (!f.wishlist || f.wishlist.has(wishlistKey(e))) &&
      (!f.category || e.category === f.category) &&
      (!f.variableOnly || e.isVariable) &&
      (!f.license || e.license === f.license) &&
      (!f.language || (e.subsets ?? []).includes(f.language)) &&
      weightCount(e) >= f.minWeights
  );
}

const distinctSorted = (values: Iterable<string | null | undefined>) =>
  [...new Set([...values].filter((v): v is string => !!v))].sort();

export function filterLists(entries: readonly MarketplaceEntry[]) {
  return {
    categories: distinctSorted(entries.map((e) => e.category)),
    licenses: distinctSorted(entries.map((e) => e.license)),
    languages: distinctSorted(entries.flatMap((e) => e.subsets ?? []).filter((s) => s !== 'menu'))
  };
}

// Family names come from outside: written into CSS only as a quoted, escaped string.
export const familyStyle = (family: string, weight?: number) =>
  `font-family: ${cssString(family)}, sans-serif;${weight ? ` font-weight: ${weight};` : ''}`;

export const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
