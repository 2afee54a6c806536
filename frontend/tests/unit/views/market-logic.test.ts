import { describe, expect, it } from 'vitest';
import type { MarketplaceEntry } from '$lib/client/types';
import { collectionEntries, collectionFamilyMatches, curatedCollections } from '$lib/views/market/collections';
import { gridWindow } from '$lib/views/grid-window';
import { familyStyle, filterEntries, filterLists, sortEntries, weightsLabel, type SortValue } from '$lib/views/market/market-logic';

const entry = (family: string, more: Partial<MarketplaceEntry> = {}): MarketplaceEntry => ({
  source: 'google', id: family.toLowerCase().replace(/\s+/g, '-'), family, category: 'sans-serif', license: 'OFL',
  weights: [400], styles: ['normal'], isVariable: false, designer: '', free: true, downloadUrl: '', purchaseUrl: '',
  foundry: '', price: null, popularity: 0, ...more
});
const collection = (id: string) => curatedCollections.find((c) => c.id === id)!;

describe('collection matching', () => {
  it.each([
    // family, target, aliases, matches
    ['Inter', 'inter', [], true],
    ['INTER', 'inter', [], true],
    ['Source Serif Pro', 'source serif 4', ['source serif pro', 'source serif'], true],
    ['Crimson', 'crimson pro', ['crimson text', 'crimson'], true],
    ['Intel', 'inter', [], true], // distance 1, allowance max(1, 5/4 = 1)
    ['Inuel', 'inter', [], false], // distance 2: just beyond
    ['Lobsters', 'lobster', [], true], // 7/4 → 1
    ['Big Shoulders Displays', 'big shoulders display', [], true], // 21/4 → 5
    ['Big Shoulders Xixxxxy', 'big shoulders display', [], true], // 5 substitutions
    ['Big Shoulders Xixxxxx', 'big shoulders display', [], false], // 6
    ['Sabo', 'sabo', [], true],
    ['Saba', 'sabo', [], true], // short targets still allow 1
    ['Sbaa', 'sabo', [], false],
    ['Noto Sans Arabic', 'noto sans', [], false]
  ] as const)('%s ~ %s', (family, target, aliases, matches) =>
    expect(collectionFamilyMatches(family, target, aliases)).toBe(matches));

  it('takes one entry per family in catalogue order, aliases included', () => {
    const loaded = [
      entry('Work Sans'), entry('Crimson Text'), entry('Roboto'), entry('Lora'),
      entry('lora', { source: 'fontsource' }), entry('Source Serif Pro'), entry('Newsreader')
    ];
    const got = collectionEntries(loaded, collection('editorial')).map((e) => `${e.source}:${e.family}`);
    expect(got).toEqual(['google:Work Sans', 'google:Crimson Text', 'google:Lora', 'google:Source Serif Pro', 'google:Newsreader']);
  });

  it('lists the eight collections in order', () =>
    expect(curatedCollections.map((c) => c.id)).toEqual(['headlines', 'editorial', 'coding', 'libre', 'variable', 'multilingual', 'retro', 'humanist']));
});

describe('sorts', () => {
  const loaded = [
    entry('Delta', { weights: [400, 700], popularity: 5, isVariable: false, free: false }),
    entry('Alpha', { weights: [400], popularity: 9, isVariable: true, free: true }),
    entry('Charlie', { weights: [100, 400], popularity: 5, isVariable: true, free: false }),
    entry('Bravo', { weights: [400, 700], popularity: 1, isVariable: false, free: true }),
    entry('Echo', { weights: [], popularity: 9, isVariable: false, free: true })
  ];
  it.each([
    ['alpha', ['Alpha', 'Bravo', 'Charlie', 'Delta', 'Echo']],
    ['popular', ['Alpha', 'Echo', 'Charlie', 'Delta', 'Bravo']],
    ['weights', ['Delta', 'Charlie', 'Bravo', 'Alpha', 'Echo']], // ties keep loaded order, not A–Z
    ['variable', ['Alpha', 'Charlie', 'Bravo', 'Delta', 'Echo']],
    ['free', ['Alpha', 'Bravo', 'Echo', 'Charlie', 'Delta']]
  ] as const)('%s', (sort, families) => {
    expect(sortEntries(loaded, sort as SortValue).map((e) => e.family)).toEqual(families);
    expect(loaded[0].family).toBe('Delta');
  });
});

describe('filters', () => {
  const loaded = [
    entry('A', { category: 'serif', license: 'OFL', subsets: ['latin', 'menu', 'cyrillic'] }),
    entry('B', { category: '', license: 'Apache', subsets: undefined }),
    entry('C', { category: 'display', license: 'OFL', subsets: ['greek', 'latin'], weights: [300, 400, 700], isVariable: true })
  ];
  it('lists categories, licences and subsets without "menu", sorted and distinct', () =>
    expect(filterLists(loaded)).toEqual({
      categories: ['display', 'serif'],
      licenses: ['Apache', 'OFL'],
      languages: ['cyrillic', 'greek', 'latin']
    }));
  const none = { wishlist: null, category: null, variableOnly: false, license: null, language: null, minWeights: 0 };
  it.each([
    [{}, ['A', 'B', 'C']],
    [{ category: 'serif' }, ['A']],
    [{ license: 'OFL' }, ['A', 'C']],
    [{ language: 'latin' }, ['A', 'C']],
    [{ language: 'menu' }, ['A']],
    [{ variableOnly: true }, ['C']],
    [{ minWeights: 2 }, ['C']],
    [{ wishlist: new Set(['google:b']) }, ['B']]
  ])('%o', (f, families) => expect(filterEntries(loaded, { ...none, ...f }).map((e) => e.family)).toEqual(families));
});

describe('family names in CSS', () => {
  it.each([
    ['Inter', 400, 'font-family: "Inter", sans-serif; font-weight: 400;'],
    ["Bob's Sans", undefined, 'font-family: "Bob\'s Sans", sans-serif;'],
    ['x", serif; color: red; x: "', undefined, 'font-family: "x\\", serif; color: red; x: \\"", sans-serif;'],
    ['two\nlines', undefined, 'font-family: "two\\a lines", sans-serif;']
  ])('%j', (family, weight, css) => expect(familyStyle(family, weight)).toBe(css));

  it.each(["O'Neil Sans", 'O"Neil Sans'])('a quote cannot end the declaration early: %j', (family) => {
    const el = document.createElement('div');
    el.style.cssText = familyStyle(family);
    expect(el.style.fontFamily).toContain("Neil Sans");
    expect(el.style.getPropertyValue('color')).toBe('');
  });
});

describe('market grid window', () => {
  it.each([
    // width, columns at most 4 from 1280 px; a measured 200 px pitch
    [1900, 4, 0, 800, 0, 6],
    [1100, 3, 4000, 800, 18, 26]
  ])('%d px: %d columns, scrolled %d', (width, columns, top, height, firstRow, endRow) => {
    const w = gridWindow(1000, width, top, height, { pitch: 200, maxColumns: 4 });
    expect([w.columns, w.firstRow, w.endRow, w.offsetTop, w.height]).toEqual([columns, firstRow, endRow, firstRow * 200, Math.ceil(1000 / columns) * 200]);
  });
});

describe('weights label', () => {
  it.each([
    [1, '1 weight'],
    [2, '2 weights'],
    [12, '12 weights']
  ])('%i gives %s', (count, text) => expect(weightsLabel(count)).toBe(text));
});
