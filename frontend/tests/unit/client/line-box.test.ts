import { describe, expect, it } from 'vitest';
import { lineHeightOf, sharedLineHeight } from '$lib/client/line-box';
import { countOf, familyCount, fontCount } from '$lib/client/plural';

// Vertical metrics as `zelk-cli parse` gives them for fonts of Debian packages.
const AMIRI = { ascenderEm: 1.124, descenderEm: -0.634 };
const DEJAVU_SANS = { ascenderEm: 0.92822266, descenderEm: -0.23583984 };
const EB_GARAMOND_12 = { ascenderEm: 0.71, descenderEm: -0.29 };
const NOTO_SANS = { ascenderEm: 1.069, descenderEm: -0.293 };

describe('lineHeightOf', () => {
  it.each([
    // font, the design's leading, line height
    ['Amiri', AMIRI, 1.1, 1.798],
    ['Amiri', AMIRI, 1.35, 1.798],
    ['Noto Sans', NOTO_SANS, 1.1, 1.402],
    ['Noto Sans', NOTO_SANS, 1.55, 1.55],
    ['DejaVu Sans', DEJAVU_SANS, 1.1, 1.204],
    ['DejaVu Sans', DEJAVU_SANS, 1.3, 1.3],
    ['EB Garamond 12', EB_GARAMOND_12, 1.05, 1.05],
    ['EB Garamond 12', EB_GARAMOND_12, 1, 1.04],
    ['a positive descender', { ascenderEm: 0.8, descenderEm: 0.3 }, 1, 1.14],
    ['no metrics', { ascenderEm: null, descenderEm: null }, 1.3, 1.3],
    ['no ascender', { ascenderEm: 0, descenderEm: -0.2 }, 1.2, 1.2],
    ['broken metrics', { ascenderEm: 40, descenderEm: -12 }, 1, 2.6],
    ['not a number', { ascenderEm: Number.NaN, descenderEm: -0.2 }, 1.1, 1.1]
  ])('%s at %s → %s', (_name, metrics, least, expected) => {
    expect(lineHeightOf(metrics, least)).toBeCloseTo(expected, 3);
  });

  it('no font keeps the leading given', () => expect(lineHeightOf(null, 1.25)).toBe(1.25));

  it('layers on one baseline take the tallest span', () => {
    expect(sharedLineHeight([DEJAVU_SANS, AMIRI, EB_GARAMOND_12], 1)).toBeCloseTo(1.798, 3);
    expect(sharedLineHeight([], 1)).toBe(1);
  });
});

describe('counts', () => {
  it.each([
    [0, '', '0 fonts'],
    [1, '', '1 font'],
    [2, '', '2 fonts'],
    [1, '+', '1+ fonts'],
    [12345, '', '12,345 fonts']
  ])('%d%s', (n, more, text) => expect(fontCount(n, more)).toBe(text));

  it('names families and other nouns the same way', () => {
    expect(familyCount(1)).toBe('1 family');
    expect(familyCount(3)).toBe('3 families');
    expect(countOf(1, 'file', 'files')).toBe('1 file');
  });
});
