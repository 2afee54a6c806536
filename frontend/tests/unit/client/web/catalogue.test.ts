import { describe, expect, it } from 'vitest';
import {
  buildRecords,
  fontFileUrl,
  marketplaceEntry,
  marketplaceSuggest,
  webFamilies,
  type CatalogueFamily
} from '$lib/client/web/catalogue';

const base: CatalogueFamily = {
  id: 'x',
  family: 'X',
  category: 'serif',
  type: 'google',
  license: 'OFL-1.1',
  weights: [400],
  styles: ['normal'],
  subsets: ['latin'],
  defSubset: 'latin',
  variable: false,
  lastModified: '2024-01-01'
};
const fam = (over: Partial<CatalogueFamily>) => webFamilies([{ ...base, ...over }])[0];
const CDN = 'https://cdn.jsdelivr.net/fontsource/fonts';

describe('catalogue families', () => {
  it('drops icon sets and derives category, licence type and source', () => {
    const families = webFamilies([
      { ...base, id: 'icons', type: 'icons' },
      { ...base, id: 'a', category: 'other', license: 'Apache License 2.0', type: 'other' },
      { ...base, id: 'b', category: 'monospace', license: 'SIL Open Font License' }
    ]);
    expect(families.map((f) => [f.id, f.foldedCategory, f.licenseType, f.source])).toEqual([
      ['a', 'display', 'apache', 'fontsource'],
      ['b', 'monospace', 'ofl', 'google']
    ]);
  });

  it.each([
    ['OFL-1.1', 'ofl'],
    ['Open Font License', 'ofl'],
    ['apache-2.0', 'apache'],
    ['MIT', 'mit'],
    ['CC0-1.0', 'cc0'],
    ['CC-BY-4.0', 'cc-by'],
    ['Ubuntu FFL', 'itf-ffl'],
    ['proprietary', 'unknown']
  ])('licence %s is %s', (license, type) => {
    expect(fam({ license }).licenseType).toBe(type);
  });

  it('rejects a body that is not a list and reads odd fields as empty', () => {
    expect(() => webFamilies({})).toThrow(/not a list/);
    const [odd] = webFamilies([{ id: 'o', family: 'O', weights: 'bold', styles: [1, 'italic'] }]);
    expect([odd.weights, odd.styles, odd.subsets, odd.foldedCategory]).toEqual([[], ['italic'], [], 'display']);
  });
});

describe('font file URL', () => {
  it.each<[Partial<CatalogueFamily>, number, string, string]>([
    [{ subsets: ['cyrillic', 'latin-ext'], defSubset: 'greek' }, 400, 'normal', 'latin-ext-400-normal'],
    [{ subsets: ['cyrillic'], defSubset: 'greek' }, 400, 'normal', 'cyrillic-400-normal'],
    [{ subsets: [], defSubset: '' }, 400, 'normal', 'latin-400-normal'],
    [{ weights: [300, 500] }, 400, 'normal', 'latin-300-normal'],
    [{ weights: [300, 600] }, 500, 'normal', 'latin-600-normal'],
    [{ weights: [] }, 700, 'normal', 'latin-400-normal'],
    [{ styles: ['italic'] }, 400, 'normal', 'latin-400-italic'],
    [{ styles: [] }, 400, 'italic', 'latin-400-normal']
  ])('%j at %i %s', (over, weight, style, file) => {
    expect(fontFileUrl(fam(over), weight, style)).toBe(`${CDN}/x@latest/${file}.woff2`);
  });
});

describe('records', () => {
  it('builds one record per weight and style with names and ids', () => {
    const records = buildRecords(
      [fam({ id: 'noto-serif', family: 'Noto Serif', weights: [400, 700, 450], styles: ['normal', 'italic'] })],
      'T'
    );
    expect(records.map((r) => [r.id, r.subfamilyName, r.fullName, r.postscriptName])).toEqual([
      ['web:noto-serif:400:normal', 'Regular', 'Noto Serif Regular', 'NotoSerif-Regular'],
      ['web:noto-serif:400:italic', 'Italic', 'Noto Serif Italic', 'NotoSerif-Italic'],
      ['web:noto-serif:700:normal', 'Bold', 'Noto Serif Bold', 'NotoSerif-Bold'],
      ['web:noto-serif:700:italic', 'Bold Italic', 'Noto Serif Bold Italic', 'NotoSerif-BoldItalic'],
      ['web:noto-serif:450:normal', '450', 'Noto Serif 450', 'NotoSerif-450'],
      ['web:noto-serif:450:italic', '450 Italic', 'Noto Serif 450 Italic', 'NotoSerif-450Italic']
    ]);
    const bold = records[3];
    expect(bold).toMatchObject({
      path: `${CDN}/noto-serif@latest/latin-700-italic.woff2`,
      manufacturer: 'Google Fonts',
      licenseUrl: 'https://openfontlicense.org',
      origin: 'marketplace:google',
      isSerif: true,
      isItalic: true,
      weightClass: 700,
      format: 'woff2',
      axes: [],
      namedInstances: [],
      indexedAt: 'T'
    });
  });

  it('gives a variable family a wght axis and one instance per weight', () => {
    const [r] = buildRecords([fam({ variable: true, weights: [100, 350, 450, 900], type: 'other', license: 'x' })], 'T');
    expect(r.axes).toEqual([{ tag: 'wght', minValue: 100, defaultValue: 350, maxValue: 900, name: 'Weight' }]);
    expect(r.namedInstances.map((i) => [i.name, i.coordinates])).toEqual([
      ['Thin', [['wght', 100]]],
      ['350', [['wght', 350]]],
      ['450', [['wght', 450]]],
      ['Black', [['wght', 900]]]
    ]);
    expect([r.manufacturer, r.licenseUrl, r.licenseType, r.origin]).toEqual(['Fontsource', '', 'unknown', 'marketplace:fontsource']);
  });

  it('counts a family without weights or styles as 400 normal', () => {
    const records = buildRecords([fam({ weights: [], styles: [], variable: true })], 'T');
    expect(records.map((r) => r.id)).toEqual(['web:x:400:normal']);
    expect(records[0].axes).toEqual([]);
  });
});

describe('marketplace', () => {
  it('describes a family with its own category and a 400 normal download', () => {
    const entry = marketplaceEntry(fam({ category: 'other', type: 'other', license: 'MIT' }));
    expect(entry).toMatchObject({
      category: 'other',
      source: 'fontsource',
      designer: 'Fontsource',
      foundry: null,
      licenseUrl: null,
      purchaseUrl: null,
      downloadUrl: `${CDN}/x@latest/latin-400-normal.woff2`
    });
  });

  it('suggests containing names first, then by shared prefix', () => {
    const families = ['Robert', 'Roboto Slab', 'Rokkitt', 'Noto Sans', 'Roboto', 'Arial'].map((family) => fam({ family }));
    expect(marketplaceSuggest(families, ' ROBO ', 5)).toEqual(['Roboto Slab', 'Roboto', 'Robert', 'Rokkitt']);
    expect(marketplaceSuggest(families, 'robo', 1)).toEqual(['Roboto Slab']);
    expect(marketplaceSuggest(families, '  ')).toEqual([]);
  });
});
