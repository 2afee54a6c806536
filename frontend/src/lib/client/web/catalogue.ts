// The public catalogue as font records: one record per family, weight and style.
import type { FontCategory, FontRecord, MarketplaceEntry, NamedInstance, VariationAxis } from '../types';
import { FONT_CDN, OFL_URL } from './hosts';

// A family as the catalogue list endpoint gives it (only the fields read here).
export interface CatalogueFamily {
  id: string;
  family: string;
  category: string;
  type: string;
  license: string;
  weights: number[];
  styles: string[];
  subsets: string[];
  defSubset: string;
  variable: boolean;
  lastModified: string;
}

export interface WebFamily extends CatalogueFamily {
  foldedCategory: FontCategory;
  licenseType: string;
  source: 'google' | 'fontsource';
}

const KEPT_CATEGORIES: readonly string[] = ['serif', 'sans-serif', 'monospace', 'handwriting'];

const LICENCE_TYPES: [string[], string][] = [
  [['ofl', 'open font'], 'ofl'],
  [['apache'], 'apache'],
  [['mit'], 'mit'],
  [['cc0'], 'cc0'],
  [['cc-by'], 'cc-by'],
  [['ffl'], 'itf-ffl']
];

const WEIGHT_NAMES: Record<number, string> = {
  100: 'Thin',
  200: 'ExtraLight',
  300: 'Light',
  400: 'Regular',
  500: 'Medium',
  600: 'SemiBold',
  700: 'Bold',
  800: 'ExtraBold',
  900: 'Black'
};

export function foldCategory(category: string): FontCategory {
  return (KEPT_CATEGORIES.includes(category) ? category : 'display') as FontCategory;
}

export function licenseTypeOf(license: string): string {
  const text = license.toLowerCase();
  for (const [needles, type] of LICENCE_TYPES) if (needles.some((n) => text.includes(n))) return type;
  return 'unknown';
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);
const numbers = (v: unknown): number[] =>
  Array.isArray(v) ? v.filter((x): x is number => typeof x === 'number' && Number.isFinite(x)) : [];

// The catalogue body as kept families: icon sets dropped, odd fields read as empty.
export function webFamilies(body: unknown): WebFamily[] {
  if (!Array.isArray(body)) throw new Error('Fontsource catalog is not a list');
  const families: WebFamily[] = [];
  for (const raw of body) {
    if (raw === null || typeof raw !== 'object') continue;
    const r = raw as Record<string, unknown>;
    if (r.type === 'icons') continue;
    const family: CatalogueFamily = {
      id: text(r.id),
      family: text(r.family),
      category: text(r.category),
      type: text(r.type),
      license: text(r.license),
      weights: numbers(r.weights),
      styles: texts(r.styles),
      subsets: texts(r.subsets),
      defSubset: text(r.defSubset),
      variable: r.variable === true,
      lastModified: text(r.lastModified)
    };
    families.push({
      ...family,
      foldedCategory: foldCategory(family.category),
      licenseType: licenseTypeOf(family.license),
      source: family.type === 'google' ? 'google' : 'fontsource'
    });
  }
  return families;
}

export function weightName(weight: number, italic: boolean): string {
  const name = WEIGHT_NAMES[weight] ?? String(weight);
  if (!italic) return name;
  return name === 'Regular' ? 'Italic' : `${name} Italic`;
}

export function webFontId(familyId: string, weight: number, style: string): string {
  return `web:${familyId}:${weight}:${style}`;
}

// The listed weight nearest to the asked one; the earlier on a tie.
export function nearestWeight(weights: number[], asked: number): number {
  let best = weights[0];
  for (const w of weights) if (Math.abs(w - asked) < Math.abs(best - asked)) best = w;
  return best;
}

function fileSubset(family: CatalogueFamily): string {
  if (family.subsets.includes(family.defSubset)) return family.defSubset;
  return family.subsets.find((s) => s.startsWith('latin')) ?? family.subsets[0] ?? 'latin';
}

export function fontFileUrl(family: CatalogueFamily, weight: number, style: string): string {
  const w = family.weights.length === 0 ? 400 : family.weights.includes(weight) ? weight : nearestWeight(family.weights, weight);
  const s = family.styles.includes(style) ? style : (family.styles[0] ?? 'normal');
  return `${FONT_CDN}/fontsource/fonts/${family.id}@latest/${fileSubset(family)}-${w}-${s}.woff2`;
}

function weightAxis(family: CatalogueFamily): VariationAxis[] {
  if (!family.variable || family.weights.length === 0) return [];
  return [
    {
      tag: 'wght',
      minValue: Math.min(...family.weights),
      defaultValue: nearestWeight(family.weights, 400),
      maxValue: Math.max(...family.weights),
      name: 'Weight'
    }
  ];
}

function weightInstances(family: CatalogueFamily): NamedInstance[] {
  if (!family.variable) return [];
  return family.weights.map((w) => ({ name: weightName(w, false), coordinates: [['wght', w]] }));
}

const maker = (family: WebFamily) => (family.source === 'google' ? 'Google Fonts' : 'Fontsource');

// All records in catalogue order, then weight order, then style order.
export function buildRecords(families: WebFamily[], indexedAt: string): FontRecord[] {
  const records: FontRecord[] = [];
  for (const family of families) {
    const weights = family.weights.length > 0 ? family.weights : [400];
    const styles = family.styles.length > 0 ? family.styles : ['normal'];
    const axes = weightAxis(family);
    const namedInstances = weightInstances(family);
    for (const weight of weights) {
      for (const style of styles) {
        const italic = style === 'italic';
        const sub = weightName(weight, italic);
        records.push({
          id: webFontId(family.id, weight, style),
          path: fontFileUrl(family, weight, style),
          sha256: '',
          familyName: family.family,
          subfamilyName: sub,
          fullName: `${family.family} ${sub}`,
          postscriptName: `${family.family.replace(/\s+/g, '')}-${sub.replace(/\s+/g, '')}`,
          vendorId: '',
          manufacturer: maker(family),
          designer: '',
          license: family.license,
          version: family.lastModified,
          licenseUrl: family.licenseType === 'ofl' ? OFL_URL : '',
          licenseType: family.licenseType,
          origin: `marketplace:${family.source}`,
          category: family.foldedCategory,
          isSerif: family.foldedCategory === 'serif',
          isMono: family.foldedCategory === 'monospace',
          isItalic: italic,
          isVariable: family.variable,
          panose: [],
          unitsPerEm: 1000,
          weightClass: weight,
          widthClass: 5,
          xHeightEm: 0,
          capHeightEm: 0,
          ascenderEm: 0,
          descenderEm: 0,
          format: 'woff2',
          scriptSupport: [...family.subsets],
          unicodeBlocks: [],
          numGlyphs: 0,
          fileSize: 0,
          axes: axes.map((a) => ({ ...a })),
          namedInstances: namedInstances.map((i) => ({ ...i, coordinates: i.coordinates.map(([t, v]) => [t, v]) })),
          openTypeFeatures: {
            ligatures: false,
            stylisticSets: [],
            smallCaps: false,
            oldStyleFigures: false,
            contextualAlternates: false,
            swashes: false,
            allFeatures: []
          },
          outlineMetrics: null,
          indexedAt
        });
      }
    }
  }
  return records;
}

// The catalogue has no shop or foundry page for most families: those fields are null here.
export type WebMarketplaceEntry = Omit<MarketplaceEntry, 'purchaseUrl' | 'foundry' | 'licenseUrl'> & {
  purchaseUrl: null;
  foundry: string | null;
  licenseUrl: string | null;
};

export function marketplaceEntry(family: WebFamily): WebMarketplaceEntry {
  return {
    source: family.source,
    id: family.id,
    family: family.family,
    category: family.category,
    license: family.license,
    weights: [...family.weights],
    styles: [...family.styles],
    isVariable: family.variable,
    designer: maker(family),
    free: true,
    downloadUrl: fontFileUrl(family, 400, 'normal'),
    purchaseUrl: null,
    foundry: family.source === 'google' ? 'Google Fonts' : null,
    price: null,
    popularity: 0,
    licenseUrl: family.licenseType === 'ofl' ? OFL_URL : null,
    subsets: [...family.subsets]
  };
}

// Family names for a typed query: containing names first, then the longest shared prefix.
export function marketplaceSuggest(families: WebFamily[], query: string, n = 5): string[] {
  const q = query.trim().toLowerCase();
  if (q === '') return [];
  const hits: { name: string; shared: number; contains: boolean }[] = [];
  for (const f of families) {
    const name = f.family.toLowerCase();
    let shared = 0;
    while (shared < name.length && shared < q.length && name[shared] === q[shared]) shared++;
    const contains = name.includes(q);
    if (shared >= 2 || contains) hits.push({ name: f.family, shared, contains });
  }
  hits.sort((a, b) => Number(b.contains) - Number(a.contains) || b.shared - a.shared);
  return hits.slice(0, n).map((h) => h.name);
}
