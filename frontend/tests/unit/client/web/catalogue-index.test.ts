import { describe, expect, it } from 'vitest';
import {
  familyCounts,
  licenceTypeCounts,
  listFonts,
  marketplaceSearch,
  styleDuplicates,
  weeklyPicks,
  WebCatalogue,
  type Fetcher
} from '$lib/client/web/catalogue-index';

const body = [
  { id: 'lora', family: 'Lora', category: 'serif', type: 'google', license: 'OFL-1.1', weights: [400, 700], styles: ['normal', 'italic'], subsets: ['latin'], defSubset: 'latin' },
  { id: 'inter', family: 'Inter', category: 'sans-serif', type: 'google', license: 'OFL-1.1', weights: [400], styles: ['normal'], subsets: ['latin'], defSubset: 'latin', variable: true },
  { id: 'mdi', family: 'Material Icons', type: 'icons', weights: [400], styles: ['normal'] },
  { id: 'odd', family: 'Odd', category: 'other', type: 'other', license: 'MIT', weights: [400], styles: ['italic'] }
];

function fetcher(replies: (number | unknown)[]): { fetch: Fetcher; calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    fetch: async (url, init) => {
      calls.push(`${url} ${JSON.stringify(init?.headers)}`);
      const reply = replies.shift();
      return typeof reply === 'number'
        ? new Response('no', { status: reply })
        : new Response(JSON.stringify(reply), { status: 200 });
    }
  };
}

describe('catalogue index', () => {
  it('fetches once for concurrent callers and finds fonts by id', async () => {
    const f = fetcher([body]);
    const catalogue = new WebCatalogue(f.fetch);
    const [a, b] = await Promise.all([catalogue.records(), catalogue.records()]);
    expect(a).toBe(b);
    expect(f.calls).toEqual(['https://api.fontsource.org/v1/fonts {"Accept":"application/json"}']);
    expect(a.records.map((r) => r.id)).toEqual([
      'web:lora:400:normal',
      'web:lora:400:italic',
      'web:lora:700:normal',
      'web:lora:700:italic',
      'web:inter:400:normal',
      'web:odd:400:italic'
    ]);
    expect((await catalogue.font('web:inter:400:normal')).isVariable).toBe(true);
    await expect(catalogue.font('web:inter:450:normal')).rejects.toThrow('Font not found: web:inter:450:normal');
  });

  it('tries again after a failed load', async () => {
    const f = fetcher([503, body]);
    const catalogue = new WebCatalogue(f.fetch);
    await expect(catalogue.records()).rejects.toThrow('Fontsource API returned 503');
    expect((await catalogue.records()).records).toHaveLength(6);
  });

  it('filters, skips and takes', async () => {
    const { records } = await new WebCatalogue(fetcher([body]).fetch).records();
    expect(listFonts(records, { query: ' BOLD ' }).map((r) => r.id)).toEqual(['web:lora:700:normal', 'web:lora:700:italic']);
    expect(listFonts(records, { category: 'display' }).map((r) => r.id)).toEqual(['web:odd:400:italic']);
    expect(listFonts(records, { family: 'Lora', offset: 1, limit: 2 }).map((r) => r.id)).toEqual(['web:lora:400:italic', 'web:lora:700:normal']);
    expect(listFonts(records, { licenseType: 'mit' })).toHaveLength(1);
  });

  it('picks the same fonts all week, one per family, none for italic-only families', async () => {
    const { records } = await new WebCatalogue(fetcher([body]).fetch).records();
    const monday = weeklyPicks(records, new Date(2026, 11, 14, 9), [], 10);
    expect(weeklyPicks(records, new Date(2026, 11, 17, 23), [], 10)).toEqual(monday);
    expect(monday.map((r) => r.id).sort()).toEqual(['web:inter:400:normal', 'web:lora:400:normal']);
    expect(weeklyPicks(records, new Date(2026, 11, 15), ['web:inter:400:normal'], 10).map((r) => r.id)).toEqual(['web:lora:400:normal']);
  });

  it('counts families and licence types, with the user\'s overrides', async () => {
    const { records } = await new WebCatalogue(fetcher([body]).fetch).records();
    expect(familyCounts(records)).toEqual([['Inter', 1], ['Lora', 4], ['Odd', 1]]);
    expect(licenceTypeCounts(records, { 'web:inter:400:normal': 'mit' })).toEqual([['ofl', 4], ['mit', 2]]);
  });

  it('groups records of one family and style, and searches the marketplace', async () => {
    const c = new WebCatalogue(fetcher([[...body, { ...body[1], id: 'inter-2' }]]).fetch);
    const { records } = await c.records();
    expect(styleDuplicates(records).map((g) => [g.key, g.fonts.map((f) => f.id)])).toEqual([
      ['inter|regular', ['web:inter:400:normal', 'web:inter-2:400:normal']]
    ]);
    const families = await c.load();
    expect(marketplaceSearch(families, { query: ' IN ', sourceFilter: 'google', offset: 1 }).map((e) => e.id)).toEqual(['inter-2']);
    expect(marketplaceSearch(families, { sourceFilter: 'fontsource' }).map((e) => e.id)).toEqual(['odd']);
  });
});
