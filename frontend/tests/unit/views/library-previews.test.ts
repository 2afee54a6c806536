import { describe, expect, it } from 'vitest';
import { blockTitle, classifyLicense, coveredBlocks, panoseDigitTitle, permille } from '$lib/views/library/font-facts';
import { chapterDuration, overlayColor, titleDuration, wrapIndex } from '$lib/views/library/previews';

describe('licence badge', () => {
  it.each([
    ['', 'Adobe Systems', 'Commercial', 'amber'],
    ['', '', 'Unknown', 'muted'],
    ['   ', 'Nobody', 'Unknown', 'muted'],
    ['Licensed under the Apache License; see also OFL-FAQ', '', 'Open Font License', 'green'],
    ['This Font Software is licensed under the SIL Open Font License, Version 1.1.', '', 'Open Font License', 'green'],
    ['Apache License, Version 2.0', 'Google', 'Apache 2.0', 'green'],
    ['Ubuntu Font Licence 1.0', '', 'Ubuntu Font License', 'blue'],
    ['Permission is hereby granted, free of charge, to any person', '', 'MIT', 'green'],
    ['All rights reserved.', 'Monotype Imaging', 'Commercial', 'amber'],
    ['Use only with a signed agreement.', 'Small Foundry', 'Custom', 'muted']
  ])('%j by %j is %s', (license, manufacturer, label, tone) =>
    expect(classifyLicense(license, manufacturer)).toEqual({ label, tone }));
});

describe('unicode coverage', () => {
  const table = Array.from({ length: 71 }, (_, index) => ({ index, name: `Block ${index}`, start: index * 256, end: index * 256 + 255 }));

  it.each([
    [[1, 0, 4], [0, 18]],
    [[], []],
    [[0x80], [7]],
    [[0, 0, 0, 0, 0, 0, 0, 0, 0x40], [70]],
    [[0xff], [0, 1, 2, 3, 4, 5, 6, 7]]
  ])('bits %j cover blocks %j', (bits, indexes) => expect(coveredBlocks(table, bits).map((b) => b.index)).toEqual(indexes));

  it.each([
    [{ index: 0, name: 'Basic Latin', start: 0, end: 0x7f }, 'U+0–U+7F'],
    [{ index: 1, name: 'Latin-1 Supplement', start: 0xa0, end: 0xff }, 'U+A0–U+FF'],
    [{ index: 70, name: 'Emoticons', start: 0x1f600, end: 0x1f64f }, 'U+1F600–U+1F64F']
  ])('%j is titled %s', (block, title) => expect(blockTitle(block)).toBe(title));
});

describe('record facts', () => {
  it.each([[0, 'Family kind'], [9, 'X-height'], [10, 'Digit 10']])('PANOSE digit %d is %s', (p, title) =>
    expect(panoseDigitTitle(p)).toBe(title));

  it.each([[0.5124, '512‰'], [-0.2, '-200‰'], [null, '—']])('%s em is %s', (em, text) => expect(permille(em)).toBe(text));
});

describe('focused previews', () => {
  it.each([
    ['A'.repeat(10), 1950],
    ['A'.repeat(50), 3400],
    ['', 1500],
    ['Ünïcødé 😀', 1500 + 45 * 9]
  ])('title chapter of %j lasts %d ms', (family, ms) => {
    expect(titleDuration(family)).toBe(ms);
    expect(chapterDuration('title', family)).toBe(ms);
  });

  it.each([
    ['hero', 4200], ['specimen', 4200], ['alphabet', 3400], ['credits', 4600]
  ] as const)('%s chapter lasts %d ms', (chapter, ms) => expect(chapterDuration(chapter, 'Any')).toBe(ms));

  it.each([
    // index, step, count → index
    [0, 1, 1, 0],
    [0, -1, 1, 0],
    [0, -1, 5, 4],
    [4, 1, 5, 0],
    [2, 13, 5, 0],
    [-1, 1, 5, 0],
    [-1, -1, 5, 3]
  ])('from %d stepping %d in %d gives %d', (i, s, n, expected) => expect(wrapIndex(i, s, n)).toBe(expected));

  it.each([[0, 4, 'hsl(0 70% 55% / 0.5)'], [1, 4, 'hsl(90 70% 55% / 0.5)'], [2, 3, 'hsl(240 70% 55% / 0.5)']])(
    'layer %d of %d is %s', (i, n, colour) => expect(overlayColor(i, n)).toBe(colour));
});
