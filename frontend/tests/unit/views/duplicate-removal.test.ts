import { describe, expect, it } from 'vitest';
import { NAMED_FONTS, fontLabel, removalQuestion } from '$lib/views/library/duplicate-removal';
import { makeFontRecord } from '../../support/records';

const font = (n: number, over: Parameters<typeof makeFontRecord>[0] = {}) =>
  makeFontRecord({ id: `f${n}`, path: `/fonts/f${n}.ttf`, fullName: `Face ${n}`, familyName: 'Face', subfamilyName: `${n}`, ...over });

describe('removal question', () => {
  it.each([
    ['full name', { fullName: 'Inter Bold' }, 'Inter Bold'],
    ['blank full name: family and style', { fullName: '  ', familyName: 'Inter', subfamilyName: 'Bold' }, 'Inter Bold'],
    ['no names at all: the id', { fullName: '', familyName: '', subfamilyName: '' }, 'f1']
  ])('a font is named by its %s', (_, over, label) => expect(fontLabel(font(1, over))).toBe(label));

  it.each([
    ['keeping one of two', [font(2)], font(1), 'Keep Face 1 and remove this font from the catalog?\n\n• Face 2 (/fonts/f2.ttf)\n\nThe files stay on disk.'],
    ['keeping one of three', [font(2), font(3)], font(1),
      'Keep Face 1 and remove these 2 fonts from the catalog?\n\n• Face 2 (/fonts/f2.ttf)\n• Face 3 (/fonts/f3.ttf)\n\nThe files stay on disk.'],
    ['removing one', [font(4)], undefined, 'Remove this font from the catalog?\n\n• Face 4 (/fonts/f4.ttf)\n\nThe files stay on disk.']
  ])('%s', (_, leaving, kept, text) => expect(removalQuestion(leaving, kept)).toBe(text));

  it('names same-named fonts apart by their files, and counts the ones past the first ten', () => {
    const leaving = Array.from({ length: NAMED_FONTS + 3 }, (_, i) => font(i + 2, { fullName: 'Inter Regular' }));
    const lines = removalQuestion(leaving, font(1)).split('\n');
    expect(lines[0]).toBe(`Keep Face 1 and remove these ${NAMED_FONTS + 3} fonts from the catalog?`);
    expect(lines.filter((l) => l.startsWith('• Inter Regular (/fonts/f'))).toHaveLength(NAMED_FONTS);
    expect(new Set(lines.filter((l) => l.startsWith('•'))).size).toBe(NAMED_FONTS);
    expect(lines).toContain('…and 3 more');
  });
});
