import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import {
  CURATED_PAIRINGS,
  THEMES,
  familyIndex,
  filterPairings,
  isReady,
  matchFamily,
  missingFamilies,
  substituteFamily
} from '$lib/views/pairer/curated-pairings';
import { matchBand, pairingCss, pairingSummary, pairText, percent, specimen } from '$lib/views/pairer/pairing-text';
import type { PairSuggestion } from '$lib/client/types';
import { makeFontRecord } from '../../support/records';

const suggestion = (i: number, score: number): PairSuggestion => ({
  fontId: `id${i}`,
  familyName: `Family ${i}`,
  subfamilyName: 'Regular',
  category: i % 2 ? 'serif' : 'sans-serif',
  score,
  breakdown: { xHeightScore: 0, complement: 0, superfamilyBonus: 0, weightContrast: 0, panoseSim: 0, cooccurBoost: 0, perceptual: 0, penalty: 0, coverageScore: 0, reasons: [] }
});
const font = (familyName: string, id = familyName) => makeFontRecord({ id, familyName, fullName: `${familyName} Regular` });

describe('scores', () => {
  it.each([
    [0, 0], [0.004, 0], [0.005, 1], [0.125, 13], [0.285, 29], [0.5, 50], [0.8249, 82], [0.835, 84], [1, 100]
  ])('percent(%s) = %s', (value, expected) => expect(percent(value)).toBe(expected));

  it.each([
    [1, 'Strong match'], [0.75, 'Strong match'], [0.7499, 'Good match'], [0.5, 'Good match'], [0.4999, 'Fair match'], [0, 'Fair match']
  ])('band of %s is %s', (score, label) => expect(matchBand(score).label).toBe(label));

  it('specimen sentences cycle every six cards', () => {
    expect(specimen(0)).toBe('The quick brown fox jumps over the lazy dog');
    expect(specimen(5)).toBe('A great partner blends contrast and harmony');
    expect(specimen(6)).toBe(specimen(0));
    expect(specimen(13)).toBe('Pack my box with five dozen liquor jugs');
    expect(new Set(Array.from({ length: 6 }, (_, i) => specimen(i))).size).toBe(6);
  });
});

describe('copied texts', () => {
  it('the summary of 50 suggestions has the anchor line and 8 suggestion lines', () => {
    const list = Array.from({ length: 50 }, (_, i) => suggestion(i, 0.9 - i * 0.01));
    const { text, lines } = pairingSummary({ fullName: 'Lora Regular' }, list);
    expect(lines).toBe(8);
    const rows = text.split('\n');
    expect(rows).toHaveLength(9);
    expect(rows[0]).toBe('Lora Regular pairs well with:');
    expect(rows[1]).toBe('  • Family 0 — 90% (sans-serif)');
    expect(rows[8]).toBe('  • Family 7 — 83% (serif)');
  });

  it('the pairing CSS joins both blocks and the two class rules', () => {
    expect(pairingCss('@font-face {A}', '@font-face {B}', 'Lora', 'Open Sans')).toBe(
      '@font-face {A}\n@font-face {B}\n\n.heading { font-family: "Lora", sans-serif; }\n.body { font-family: "Open Sans", sans-serif; }'
    );
  });

  it.each([
    [0.875, 'Lora Regular + Inter Bold — 88% match'],
    [null, 'Lora Regular + Inter Bold']
  ])('the pair text with score %s', (score, expected) =>
    expect(pairText({ fullName: 'Lora Regular' }, { fullName: 'Inter Bold' }, score)).toBe(expected)
  );
});

describe('curated pairings', () => {
  it('holds thirty unique rows: 17 popular, themes 4 / 8 / 8 / 6 / 4, at most two usages', () => {
    expect(CURATED_PAIRINGS).toHaveLength(30);
    expect(new Set(CURATED_PAIRINGS.map((r) => r.id)).size).toBe(30);
    expect(CURATED_PAIRINGS.filter((r) => r.tier === 'popular')).toHaveLength(17);
    expect(THEMES.map((t) => CURATED_PAIRINGS.filter((r) => r.theme === t.key).length)).toEqual([4, 8, 8, 6, 4]);
    expect(Math.max(...CURATED_PAIRINGS.map((r) => r.usages?.length ?? 0))).toBe(2);
  });

  it('matches families with substitutes and whatever the letter case', () => {
    const index = familyIndex([font('Jost', 'j'), font('EB Garamond', 'g'), font('Open Sans', 'o'), font('LORA', 'l')]);
    expect(matchFamily(index, 'futura')?.id).toBe('j');
    expect(matchFamily(index, 'Garamond')?.id).toBe('g');
    expect(matchFamily(index, 'open sans')?.id).toBe('o');
    expect(matchFamily(index, 'lora')?.id).toBe('l');
    expect(matchFamily(index, 'gill sans')).toBeNull();
    const ready = CURATED_PAIRINGS.filter((r) => isReady(index, r)).map((r) => r.name);
    expect(ready).toEqual(['The Long Read', 'The Futura + Garamond', 'The Bauhaus (Open)']);
  });

  it('the first font of a family is its match', () => {
    const index = familyIndex([font('Inter', 'first'), font('inter', 'second')]);
    expect(matchFamily(index, 'inter')?.id).toBe('first');
  });

  it('lists missing families heading first, as the names to install', () => {
    const british = CURATED_PAIRINGS.find((r) => r.id === 'gill-caslon')!;
    expect(missingFamilies(familyIndex([]), british)).toEqual(['Cabin', 'Libre Caslon Text']);
    expect(missingFamilies(familyIndex([font('cabin')]), british)).toEqual(['Libre Caslon Text']);
  });

  it('"classic" with "niche" is exactly the two open classics', () => {
    expect(filterPairings('classic', 'niche').map((r) => r.name)).toEqual(['The Bauhaus (Open)', 'The British (Open)']);
    expect(filterPairings('all', 'all')).toHaveLength(30);
    expect(filterPairings('all', 'niche')).toHaveLength(13);
  });

  it('names each family as the built-in catalogue does, so previews and installs find it', () => {
    // The suites run from the front end's folder.
    const source = readFileSync('../src/marketplace/google_fonts/font_list.cpp', 'utf8');
    const catalogue = [...source.matchAll(/\{"([^"]+)", "[a-z-]+", "[0-9a-z ]+"\}/g)].map((m) => m[1].toLowerCase());
    expect(catalogue).toHaveLength(32);
    const known = new Set(catalogue);
    const families = [...new Set(CURATED_PAIRINGS.flatMap((r) => [r.heading, r.body]).map((f) => substituteFamily(f).toLowerCase()))];
    // A name the catalogue only knows with a further word ("Source Sans 3") matches nothing.
    const truncated = families.filter((f) => !known.has(f) && catalogue.some((c) => c.startsWith(`${f} `)));
    expect(truncated).toEqual([]);
    expect(families.filter((f) => known.has(f))).toHaveLength(24);
  });
});
