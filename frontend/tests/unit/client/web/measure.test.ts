import { describe, expect, it } from 'vitest';
import { buildRecords, webFamilies } from '$lib/client/web/catalogue';
import type { CatalogueIndex } from '$lib/client/web/catalogue-index';
import { FontMeasurer, pageFaceHost, POOL_SIZE, ZERO_METRICS, type FaceHost, type Metrics } from '$lib/client/web/measure';
import { representatives } from '$lib/client/web/analysis';
import { seededOrder } from '$lib/client/web/seeded';

interface Fam {
  id: string;
  family?: string;
  category?: string;
  weights?: number[];
  styles?: string[];
  subsets?: string[];
}

function index(fams: Fam[]): CatalogueIndex {
  const records = buildRecords(
    webFamilies(
      fams.map((f) => ({
        family: f.id.toUpperCase(),
        category: 'sans-serif',
        type: 'google',
        weights: [400],
        styles: ['normal'],
        subsets: ['latin'],
        defSubset: 'latin',
        ...f
      }))
    ),
    'T'
  );
  return { records, byId: new Map(records.map((r) => [r.id, r])) };
}

const metrics = (x: number, cap: number): Metrics => ({ xHeightEm: x, capHeightEm: cap, ascenderEm: 0.75, descenderEm: -0.2 });

// Faces whose file URL holds "broken" do not load; "blank" ones load but draw the fallback.
class FakeHost implements FaceHost {
  loads: string[] = [];
  draws: string[] = [];
  inFlight = 0;
  mostInFlight = 0;
  private urls = new Map<string, string>();

  async load(family: string, url: string) {
    this.loads.push(family);
    this.urls.set(family, url);
    await Promise.resolve();
    if (url.includes('throws')) throw new Error('network');
    return !url.includes('broken');
  }

  async draw(family: string) {
    this.draws.push(family);
    this.inFlight++;
    this.mostInFlight = Math.max(this.mostInFlight, this.inFlight);
    await new Promise((r) => setTimeout(r, 0));
    this.inFlight--;
    const url = this.urls.get(family) ?? '';
    if (url.includes('blank')) return { ...metrics(0.5, 0), xHeightEm: 0.5 };
    if (url.includes('nan')) return { ...metrics(0.5, 0.7), ascenderEm: Number.NaN };
    return metrics(url.includes('small') ? 0.3 : 0.5, 0.7);
  }
}

describe('measuring', () => {
  it('gives zeros where the page has no font loading (jsdom)', async () => {
    const measurer = new FontMeasurer(pageFaceHost);
    const [r] = index([{ id: 'a' }]).records;
    expect(await measurer.loadFace('zelk-measure-x', r.path)).toBe(false);
    expect(await measurer.measureFamily('zelk-measure-x', r.path)).toEqual(ZERO_METRICS);
    await measurer.measureRecord(r);
    expect(r).toMatchObject({ xHeightEm: 0, capHeightEm: 0 });
  });

  it.each([
    ['roboto', metrics(0.5, 0.7)],
    ['broken', ZERO_METRICS],
    ['throws', ZERO_METRICS],
    ['blank', ZERO_METRICS],
    ['nan', { ...metrics(0.5, 0.7), ascenderEm: 0 }]
  ])('a %s face measures as expected', async (id, expected) => {
    const measurer = new FontMeasurer(new FakeHost());
    const [r] = index([{ id }]).records;
    expect(await measurer.measureFamily(`zelk-measure-${r.id}`, r.path)).toEqual(expected);
  });

  it('loads and measures a family name once for concurrent callers', async () => {
    const host = new FakeHost();
    const measurer = new FontMeasurer(host);
    const [r] = index([{ id: 'a' }]).records;
    await Promise.all([measurer.measureFamily('n', r.path), measurer.measureFamily('n', r.path), measurer.loadFace('n', r.path)]);
    expect([host.loads, host.draws]).toEqual([['n'], ['n']]);
  });

  it('writes measured values into the record and skips it afterwards', async () => {
    const host = new FakeHost();
    const measurer = new FontMeasurer(host);
    const { records } = index([{ id: 'a' }, { id: 'broken' }]);
    await measurer.measureRecords(records);
    expect(records.map((r) => [r.xHeightEm, r.capHeightEm, r.ascenderEm, r.descenderEm])).toEqual([
      [0.5, 0.7, 0.75, -0.2],
      [0, 0, 0, 0]
    ]);
    expect(host.loads).toEqual(['zelk-measure-web:a:400:normal', 'zelk-measure-web:broken:400:normal']);
    await measurer.measureRecord(records[0]);
    expect(host.draws).toEqual(['zelk-measure-web:a:400:normal']);
  });

  it('measures a list eight at a time and every record once', async () => {
    const host = new FakeHost();
    const { records } = index(Array.from({ length: 30 }, (_, i) => ({ id: `f${i}` })));
    await new FontMeasurer(host).measureRecords(records);
    expect(host.mostInFlight).toBe(8);
    expect(new Set(host.draws).size).toBe(30);
    expect(records.every((r) => r.capHeightEm === 0.7)).toBe(true);
  });
});

describe('candidate pools', () => {
  it('hold measurable representatives in seeded order, at most 240, built once per seed', async () => {
    const fams: Fam[] = Array.from({ length: 260 }, (_, i) => ({ id: `f${i}`, weights: [300, 400, 700] }));
    fams.push({ id: 'broken' }, { id: 'italics', styles: ['italic'] });
    const { records } = index(fams);
    const host = new FakeHost();
    const measurer = new FontMeasurer(host);
    const [pool, again] = await Promise.all([measurer.pool('pair', records), measurer.pool('pair', records)]);
    expect(again).toBe(pool);
    const expected = seededOrder(representatives(records), 'pair')
      .slice(0, POOL_SIZE)
      .filter((r) => !r.path.includes('broken'));
    expect(pool.map((r) => r.id)).toEqual(expected.map((r) => r.id));
    expect(pool.every((r) => r.weightClass === 400 && !r.isItalic && r.capHeightEm === 0.7)).toBe(true);
    expect(host.draws).toHaveLength(expected.length);
    const other = await measurer.pool('similar', records);
    expect(other.map((r) => r.id)).not.toEqual(pool.map((r) => r.id));
  });
});
