import { describe, expect, it } from 'vitest';
import {
  calligraphyFileName,
  codepointLabel,
  glyphTooltip,
  labPickerGroups,
  nibSpec,
  radians,
  stripWidths,
  substitutionCell,
  suggestsUppercase,
  sweepValue,
  variationPairs
} from '$lib/views/lab/lab-logic';
import { makeFontRecord, makeFontRecords } from '../../support/records';

describe('nib', () => {
  it.each([
    // kind, width, thinness, angle → NibSpec
    ['circular', 60, 0.25, 30, { kind: 'circular', diameter: 60 }],
    ['elliptical', 60, 0.25, 30, { kind: 'elliptical', major: 60, minor: 15, angle: 30 }],
    ['rectangular', 100, 0.5, 45, { kind: 'rectangular', width: 100, height: 50, angle: 45 }],
    ['elliptical', 10, 1, 0, { kind: 'elliptical', major: 10, minor: 10, angle: 0 }]
  ] as const)('%s %d × %d at %d°', (kind, width, thinness, angle, spec) => {
    expect(nibSpec(kind, width, thinness, angle)).toEqual(spec);
  });

  it('the pen angle goes out in radians while the nib keeps degrees', () => {
    expect(radians(30)).toBeCloseTo(Math.PI / 6, 12);
    expect(radians(90)).toBeCloseTo(Math.PI / 2, 12);
    expect(radians(0)).toBe(0);
  });
});

describe('shaping cells', () => {
  it.each([
    // naiveGid, gid → kind, text
    [4, 9, 'substituted', '4→9'],
    [9, 9, 'same', '—'],
    [null, 9, 'ligature', '(ligature)'],
    [0, 3, 'substituted', '0→3']
  ] as const)('naive %s, gid %d', (naiveGid, gid, kind, text) => {
    expect(substitutionCell({ naiveGid, gid })).toEqual({ kind, text });
  });

  it.each([
    // advances → minimum widths in per cent
    [[500, 250, 0], [100, 50, 4]],
    [[0, 0, 0], [4, 4, 4]],
    [[1000, 30], [100, 4]],
    [[], []]
  ])('strip %j', (advances, widths) => {
    expect(stripWidths(advances.map((xAdvance) => ({ xAdvance })))).toEqual(widths);
  });
});

describe('code point texts', () => {
  it.each([
    [0x41, 'U+0041'],
    [0x20ac, 'U+20AC'],
    [0x1f600, 'U+1F600'],
    [0, 'U+0000']
  ])('card %d → %s', (cp, text) => expect(codepointLabel(cp)).toBe(text));

  it.each([
    [{ gid: 36, name: 'A', codepoint: 0x41 }, 'GID 36 · A · U+41'],
    [{ gid: 36, codepoint: 0x41 }, 'GID 36 · U+41'],
    [{ gid: 3, name: 'f_i' }, 'GID 3 · f_i'],
    [{ gid: 0 }, 'GID 0']
  ])('tooltip %j', (row, text) => expect(glyphTooltip(row)).toBe(text));
});

describe('axis sweep', () => {
  it.each([
    // elapsed ms → value on 100..900
    [0, 100],
    [500, 500],
    [1000, 900],
    [1500, 500],
    [2000, 100],
    // One decimal.
    [137, 136.5]
  ])('%d ms → %d', (ms, value) => expect(sweepValue(100, 900, ms)).toBe(value));

  it('never leaves one decimal', () => {
    for (let ms = 0; ms < 2000; ms += 7) {
      const v = sweepValue(-12.5, 37.3, ms);
      expect(Math.round(v * 10) / 10).toBe(v);
      expect(v).toBeGreaterThanOrEqual(-12.5);
      expect(v).toBeLessThanOrEqual(37.3);
    }
  });

  it('renders a static font without variations', () => {
    expect(variationPairs(makeFontRecord({ isVariable: false }), { wght: 700 })).toEqual([]);
    expect(variationPairs(makeFontRecord({ isVariable: true }), { wght: 700, wdth: 90 })).toEqual([['wght', 700], ['wdth', 90]]);
  });
});

describe('picker', () => {
  const font = (familyName: string, subfamilyName: string, fullName = `${familyName} ${subfamilyName}`.trim()) =>
    makeFontRecord({ id: fullName, familyName, subfamilyName, fullName });

  it('groups by trimmed family in order of first appearance; blank families are "Uncategorized"', () => {
    const fonts = [font('Inter', 'Regular'), font(' ', '', 'Mystery'), font('Lora', 'Bold'), font('Inter ', 'Bold', 'Inter Bold'), font('', 'Italic', 'Nameless Italic')];
    const groups = labPickerGroups(fonts, '');
    expect(groups.map((g) => [g.family, g.fonts.map((f) => f.fullName)])).toEqual([
      ['Inter', ['Inter Regular', 'Inter Bold']],
      ['Uncategorized', ['Mystery', 'Nameless Italic']],
      ['Lora', ['Lora Bold']]
    ]);
  });

  it('matches the full name without regard to case', () => {
    const fonts = [font('Inter', 'Regular'), font('Lora', 'Bold'), font('Inter', 'Bold')];
    expect(labPickerGroups(fonts, 'BOLD').flatMap((g) => g.fonts.map((f) => f.fullName))).toEqual(['Lora Bold', 'Inter Bold']);
    expect(labPickerGroups(fonts, 'nothing')).toEqual([]);
  });

  it('keeps the first 200 matches in list order, and the groups count only those', () => {
    const fonts = makeFontRecords(2000);
    const groups = labPickerGroups(fonts, '');
    const listed = groups.flatMap((g) => g.fonts);
    expect(listed.length).toBe(200);
    expect(new Set(listed.map((f) => f.id))).toEqual(new Set(fonts.slice(0, 200).map((f) => f.id)));
    expect(groups.reduce((n, g) => n + g.fonts.length, 0)).toBe(200);
    const bold = fonts.filter((f) => f.fullName.toLowerCase().includes('bold'));
    expect(new Set(labPickerGroups(fonts, 'bold').flatMap((g) => g.fonts.map((f) => f.id)))).toEqual(new Set(bold.slice(0, 200).map((f) => f.id)));
  });
});

describe('calligraphy', () => {
  it('names the export after the family and the character', () => {
    expect(calligraphyFileName('Inter', 'A')).toBe('calligraphy-Inter-A.svg');
  });

  it.each([
    ['a', true],
    ['g', true],
    ['A', false],
    ['&', false],
    ['0', false],
    ['1', false]
  ])('%s suggests the uppercase form: %s', (ch, hint) => expect(suggestsUppercase(ch)).toBe(hint));
});
