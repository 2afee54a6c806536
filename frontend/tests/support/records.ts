// Deterministic font records for large catalogs: same seed, same records, in catalog order.
import type { FontCategory, FontRecord } from '../../src/lib/client/types';

const CATEGORIES: FontCategory[] = ['serif', 'sans-serif', 'display', 'handwriting', 'monospace'];
const STEMS = ['Aster', 'Borel', 'Cinder', 'Dovetail', 'Ember', 'Fjord', 'Gable', 'Halyard', 'Ingot', 'Juniper',
  'Kestrel', 'Lumen', 'Marrow', 'Nimbus', 'Ochre', 'Pylon', 'Quill', 'Rhombus', 'Sorrel', 'Tamarind'];
const SUFFIXES = ['Sans', 'Serif', 'Mono', 'Display', 'Text', 'Grotesk', 'Script', 'Slab'];
const STYLES: [name: string, weight: number, italic: boolean][] = [
  ['Regular', 400, false], ['Italic', 400, true], ['Bold', 700, false], ['Bold Italic', 700, true],
  ['Light', 300, false], ['Medium', 500, false], ['Black', 900, false], ['Thin', 100, false]
];

// mulberry32: small, fast and the same everywhere.
function random(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const hex = (next: () => number, n: number) =>
  Array.from({ length: n }, () => Math.floor(next() * 16).toString(16)).join('');

export function makeFontRecord(overrides: Partial<FontRecord> = {}): FontRecord {
  const base: FontRecord = {
    id: 'a'.repeat(64),
    path: '/fonts/Sample-Regular.ttf',
    sha256: 'a'.repeat(64),
    familyName: 'Sample',
    subfamilyName: 'Regular',
    fullName: 'Sample Regular',
    postscriptName: 'Sample-Regular',
    vendorId: 'ZELK',
    manufacturer: '',
    designer: '',
    license: '',
    version: 'Version 1.000',
    licenseUrl: null,
    licenseType: null,
    origin: null,
    category: 'sans-serif',
    isSerif: false,
    isMono: false,
    isItalic: false,
    isVariable: false,
    panose: [2, 11, 5, 2, 4, 5, 4, 2, 2, 4],
    unitsPerEm: 1000,
    weightClass: 400,
    widthClass: 5,
    xHeightEm: 0.5,
    capHeightEm: 0.7,
    ascenderEm: 0.8,
    descenderEm: -0.2,
    format: 'ttf',
    scriptSupport: ['latin'],
    unicodeBlocks: [3, 0, 0, 0, 0, 0, 0, 0, 0],
    numGlyphs: 120,
    fileSize: 24000,
    axes: [],
    namedInstances: [],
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
    indexedAt: '2026-01-01T00:00:00Z'
  };
  return { ...base, ...overrides };
}

export function makeFontRecords(count: number, seed = 1): FontRecord[] {
  const next = random(seed);
  const records: FontRecord[] = [];
  for (let i = 0; i < count; i++) {
    const family = `${STEMS[Math.floor(next() * STEMS.length)]} ${SUFFIXES[Math.floor(next() * SUFFIXES.length)]} ${Math.floor(i / STYLES.length)}`;
    const [style, weight, italic] = STYLES[i % STYLES.length];
    const category = CATEGORIES[Math.floor(next() * CATEGORIES.length)];
    const variable = next() < 0.15;
    const sha = hex(next, 64);
    const postscript = `${family.replace(/ /g, '')}-${style.replace(/ /g, '')}`;
    records.push(
      makeFontRecord({
        id: sha,
        path: `/fonts/${postscript}.${variable ? 'ttf' : 'otf'}`,
        sha256: sha,
        familyName: family,
        subfamilyName: style,
        fullName: `${family} ${style}`,
        postscriptName: postscript,
        category,
        isSerif: category === 'serif',
        isMono: category === 'monospace',
        isItalic: italic,
        isVariable: variable,
        weightClass: weight,
        format: variable ? 'ttf' : 'otf',
        numGlyphs: 100 + Math.floor(next() * 900),
        fileSize: 10_000 + Math.floor(next() * 400_000),
        axes: variable ? [{ tag: 'wght', minValue: 100, defaultValue: 400, maxValue: 900, name: 'Weight' }] : []
      })
    );
  }
  const key = (f: FontRecord) => [f.familyName.toLowerCase(), f.subfamilyName.toLowerCase()];
  return records.sort((a, b) => {
    const [fa, sa] = key(a);
    const [fb, sb] = key(b);
    return fa < fb ? -1 : fa > fb ? 1 : sa < sb ? -1 : sa > sb ? 1 : 0;
  });
}
