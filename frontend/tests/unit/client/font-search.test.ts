import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fontMatches, hayMatches, searchHay, searchKey, type SearchNames } from '$lib/client/font-search';
import { listFonts } from '$lib/client/web/catalogue-index';
import { scopedFilter } from '$lib/views/library/lists';
import { makeFontRecord } from '../../support/records';

interface SearchCase {
  label: string;
  query: string;
  font: SearchNames;
  matches: boolean;
}

// The table the native search is held to as well.
const cases: SearchCase[] = JSON.parse(readFileSync('../tests/fixtures/font_search_cases.json', 'utf8'));

describe('font search rule', () => {
  it.each(cases)('$label', ({ query, font, matches }) => {
    expect(fontMatches(font, query)).toBe(matches);
    const record = makeFontRecord({ ...font, id: 'one' });
    expect(listFonts([record], { query }).length, 'in-browser list_fonts').toBe(matches ? 1 : 0);
    expect(scopedFilter([record], query, 'all').length, 'Library filter').toBe(matches ? 1 : 0);
  });

  it('never matches across two names of one font', () => {
    const hay = searchHay({ familyName: 'Ab', subfamilyName: 'Cd', fullName: 'Ef', postscriptName: 'Gh' });
    expect(['b c', 'bc', 'b\u0300c', 'fg'].map((q) => hayMatches(hay, searchKey(q)))).toEqual([false, false, false, false]);
    expect(['ab', 'CD', 'ef', 'gh'].map((q) => hayMatches(hay, searchKey(q)))).toEqual([true, true, true, true]);
  });
});
