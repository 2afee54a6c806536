import { describe, expect, it } from 'vitest';
import { searchHay, type SearchNames } from '$lib/client/font-search';
import type { FeatureInfo } from '$lib/client/types';
import { axisStep, featureText, fontFeatures, instanceActive, positionOnly, variationText } from '$lib/views/fonts/font-logic';
import { pickerMatches } from '$lib/views/fonts/picker';
import { makeFontRecord, makeFontRecords } from '../../support/records';

const hayOf = (fonts: SearchNames[]) => fonts.map(searchHay);

describe('type settings', () => {
  it.each([
    [0, 1, 0.01], [-1, 1, 0.01], [0, 20, 0.1], [-10, 0, 0.1], [100, 900, 1], [8, 144, 1]
  ])('axis %d–%d steps by %d', (min, max, step) => expect(axisStep(min, max)).toBe(step));

  it('writes variation and feature texts', () => {
    expect(variationText({ wght: 650, wdth: 87.5 })).toBe("'wght' 650, 'wdth' 87.5");
    expect(variationText({})).toBe('');
    expect(featureText({ liga: true, kern: false, smcp: true })).toBe('"liga", "smcp"');
  });

  it('a named instance is active within 0.5 on every coordinate; unset axes count as 0', () => {
    expect(instanceActive([['wght', 700]], { wght: 700.4 })).toBe(true);
    expect(instanceActive([['wght', 700], ['wdth', 100]], { wght: 700 })).toBe(false);
    expect(instanceActive([['wght', 0.3]], {})).toBe(true);
  });
});

describe('features listed once', () => {
  const feature = (tag: string, source: FeatureInfo['source']): FeatureInfo => ({ tag, name: tag, source });
  it.each([
    // allFeatures as tag:source → listed features as tag:sources, position-only tags
    ['liga:GSUB kern:GPOS', ['liga:GSUB', 'kern:GPOS'], ['kern']],
    // EB Garamond 12 lists xtex in both tables, Amiri ss05: one switch each, in first place.
    ['xtex:GSUB liga:GSUB xtex:GPOS', ['xtex:GSUB+GPOS', 'liga:GSUB'], []],
    ['ss05:GPOS ss05:GSUB mark:GPOS', ['ss05:GPOS+GSUB', 'mark:GPOS'], ['mark']],
    ['kern:GPOS kern:GPOS', ['kern:GPOS'], ['kern']],
    ['', [], []]
  ])('%s', (listed, expected, positional) => {
    const allFeatures = listed ? listed.split(' ').map((s) => feature(...(s.split(':') as [string, FeatureInfo['source']]))) : [];
    const font = makeFontRecord({});
    const features = fontFeatures({ ...font, openTypeFeatures: { ...font.openTypeFeatures, allFeatures } });
    expect(features.map((f) => `${f.tag}:${f.sources.join('+')}`)).toEqual(expected);
    expect(features.filter(positionOnly).map((f) => f.tag)).toEqual(positional);
  });
});

describe('picker over the whole catalog', () => {
  it('lists every match, grouped by family in order of first appearance, and counts them', () => {
    const fonts = makeFontRecords(3000);
    const hay = hayOf(fonts);
    const all = pickerMatches(fonts, hay, 'all', '');
    expect(all.groups.flatMap((g) => g.fonts)).toEqual(fonts);
    expect(all.fonts).toBe(3000);
    expect(all.groups.map((g) => g.family)).toEqual([...new Set(fonts.map((f) => f.familyName.trim()))]);
    // The last font of the catalog is found like the first.
    const last = fonts.at(-1)!;
    expect(pickerMatches(fonts, hay, 'all', ` ${last.postscriptName.toUpperCase()} `).groups.flatMap((g) => g.fonts)).toContainEqual(last);
    const serif = pickerMatches(fonts, hay, 'serif', ' BOLD ');
    const expected = fonts.filter((f) => f.category === 'serif' && f.fullName.toLowerCase().includes('bold'));
    expect(serif.groups.flatMap((g) => g.fonts)).toEqual(expected);
    expect(serif.fonts).toBe(expected.length);
    expect(pickerMatches(fonts, hay, 'all', 'nothing like it')).toEqual({ groups: [], fonts: 0 });
  });

  it('files a blank or missing family under "Uncategorized" and trims the others', () => {
    const [a, b, c, d] = makeFontRecords(4);
    const fonts = [
      { ...a, familyName: '' },
      { ...b, familyName: '  Lora ' },
      { ...c, familyName: undefined as unknown as string },
      { ...d, familyName: 'Lora' }
    ];
    const groups = pickerMatches(fonts, fonts.map(() => ''), 'all', '').groups;
    expect(groups.map((g) => [g.family, g.fonts.length])).toEqual([
      ['Uncategorized', 2],
      ['Lora', 2]
    ]);
  });
});
