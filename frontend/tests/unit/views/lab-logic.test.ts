import { describe, expect, it } from 'vitest';
import {
  calligraphyFileName,
  codepointLabel,
  glyphTooltip,
  nibSpec,
  radians,
  layoutRun,
  labBlocks,
  mappedBetween,
  mapsCodepoint,
  blockScript,
  substitutionCell,
  suggestsUppercase,
  sweepValue,
  variationPairs
} from '$lib/views/lab/lab-logic';
import { makeFontRecord } from '../../support/records';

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
    // glyphs as gid:xAdvance:yAdvance:xOffset:yOffset → placed as gid@x,y, pen travel
    ['1:500:0:0:0 2:250:0:0:0', '1@0,0 2@500,0', 750],
    // A mark with no advance sits where its offsets put it over the base before it.
    ['10:600:0:0:0 20:0:0:-320:540 11:400:0:0:0', '10@0,0 20@280,540 11@600,0', 1000],
    // Vertical advances move the pen down the run (as top-to-bottom text does).
    ['3:0:-1000:0:0 4:0:-1000:0:0', '3@0,0 4@0,-1000', 0],
    ['', '', 0]
  ])('layout %s', (glyphs, placed, advance) => {
    const run = glyphs ? glyphs.split(' ').map((g) => g.split(':').map(Number)).map(([gid, xAdvance, yAdvance, xOffset, yOffset]) => ({ gid, xAdvance, yAdvance, xOffset, yOffset })) : [];
    const layout = layoutRun(run);
    expect(layout.glyphs.map((g) => `${g.gid}@${g.x},${g.y}`).join(' ')).toBe(placed);
    expect(layout.advance).toBe(advance);
  });
});

describe('Unicode blocks of a font', () => {
  const ranges: [number, number][] = [[0x20, 0x7e], [0xa0, 0xff], [0x600, 0x6ff], [0x750, 0x77f], [0x2013, 0x2014], [0xfb50, 0xfbb1]];
  const block = (index: number, name: string, start: number, end: number) => ({ index, name, start, end });
  const blocks = [
    block(0, 'Basic Latin', 0, 0x7f),
    block(1, 'Latin-1 Supplement', 0x80, 0xff),
    block(2, 'Arabic', 0x600, 0x6ff),
    block(3, 'Arabic Supplement', 0x750, 0x77f),
    block(4, 'General Punctuation', 0x2000, 0x206f),
    block(5, 'Arabic Presentation Forms-A', 0xfb50, 0xfdff),
    block(6, 'Letterlike Symbols', 0x2100, 0x214f)
  ];

  it.each([
    [0x41, true], [0x7f, false], [0x1f, false], [0x600, true], [0x6ff, true], [0x700, false], [0x2013, true], [0x2100, false], [0x10ffff, false]
  ])('maps U+%s: %s', (cp, mapped) => expect(mapsCodepoint(ranges, cp)).toBe(mapped));

  it.each([
    [0, 0x7f, 95], [0x600, 0x6ff, 256], [0xfb50, 0xfdff, 98], [0x2000, 0x206f, 2], [0x2100, 0x214f, 0]
  ])('counts mapped code points in %s–%s', (first, last, n) => expect(mappedBetween(ranges, first, last)).toBe(n));

  it.each([
    ['Basic Latin', 'Latin'], ['Latin-1 Supplement', 'Latin'], ['Latin Extended Additional', 'Latin'], ['Arabic Presentation Forms-B', 'Arabic'],
    ['Greek and Coptic', 'Greek'], ['CJK Unified Ideographs', 'CJK'], ['Hiragana', 'CJK'], ['Hangul Syllables', 'Hangul'],
    ['General Punctuation', null], ['Combining Diacritical Marks', null], ['Letterlike Symbols', null]
  ])('%s belongs to %s', (name, script) => expect(blockScript(name)).toBe(script));

  it('lists only covered blocks, the main script first, then other scripts, then the common blocks', () => {
    const covered = ['Basic Latin', 'Latin-1 Supplement', 'Arabic', 'Arabic Supplement', 'General Punctuation', 'Arabic Presentation Forms-A'];
    const listed = labBlocks(covered, blocks, ranges);
    expect(listed.map((b) => `${b.name}:${b.mapped}/${b.size}`)).toEqual([
      'Arabic:256/256',
      'Arabic Supplement:48/48',
      'Arabic Presentation Forms-A:98/688',
      'Basic Latin:95/128',
      'Latin-1 Supplement:96/128',
      'General Punctuation:2/112'
    ]);
    // With more Latin than Arabic mapped, Latin leads.
    const latinFirst = labBlocks(['Basic Latin', 'Latin-1 Supplement', 'Arabic Supplement'], blocks, ranges);
    expect(latinFirst.map((b) => b.name)).toEqual(['Basic Latin', 'Latin-1 Supplement', 'Arabic Supplement']);
    expect(labBlocks([], blocks, ranges)).toEqual([]);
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
