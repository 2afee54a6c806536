import { describe, expect, it } from 'vitest';
import { columnsForWidth, gridWindow, scrollToShowRow } from '$lib/views/grid-window';
import { advancedFilter, fontsInIdOrder, menuPosition, NO_FILTERS, scopedFilter, smartRuleJson, sortFonts, targetsOf, variationSettings } from '$lib/views/library/lists';
import { makeFontRecord } from '../../support/records';

const font = (id: string, over: Parameters<typeof makeFontRecord>[0] = {}) => makeFontRecord({ id, ...over });

describe('grid window', () => {
  it.each([
    [639, 1], [640, 2], [1023, 2], [1024, 3], [1279, 3], [1280, 4], [1599, 4], [1600, 5]
  ])('width %d gives %d columns', (width, columns) => expect(columnsForWidth(width)).toBe(columns));

  it.each([
    // count, width, scrollTop, height → firstRow, endRow, start, end, faceEnd
    [0, 1200, 0, 800, 0, 0, 0, 0, 0],
    [50_000, 1280, 0, 800, 0, 7, 0, 28, 44],
    [50_000, 1280, 1700, 800, 8, 17, 32, 68, 84],
    [10, 1280, 0, 800, 0, 3, 0, 10, 10],
    [50_000, 1280, 12_499 * 170, 800, 12_497, 12_500, 49_988, 50_000, 50_000]
  ])('%d fonts at %d px, scrolled %d', (count, width, top, height, firstRow, endRow, start, end, faceEnd) => {
    const w = gridWindow(count, width, top, height);
    expect([w.firstRow, w.endRow, w.start, w.end, w.faceEnd]).toEqual([firstRow, endRow, start, end, faceEnd]);
    expect(w.offsetTop).toBe(firstRow * 170);
  });

  it.each([
    [0, 500, 800, 0], [5, 0, 800, 220], [2, 0, 800, 0], [3, 1000, 800, 510]
  ])('showing row %d from %d', (row, top, height, expected) => expect(scrollToShowRow(row, top, height)).toBe(expected));
});

describe('library lists', () => {
  const fonts = [
    font('a', { familyName: 'Aster', fullName: 'Aster Bold', postscriptName: 'Aster-Bold', category: 'serif' }),
    font('b', { familyName: 'Borel', fullName: 'Borel Regular', postscriptName: 'Borel-Regular', category: 'display' })
  ];

  it.each([
    ['', 'all', ['a', 'b']],
    ['  ', 'all', ['a', 'b']],
    ['BOLD', 'all', ['a']],
    ['borel-reg', 'all', ['b']],
    ['', 'display', ['b']],
    ['aster', 'display', []]
  ])('scoped query %j in %s', (q, c, ids) => expect(scopedFilter(fonts, q, c).map((f) => f.id)).toEqual(ids));

  it('advanced filters: x-height per mille, weight, sets, order kept', () => {
    const list = [
      font('low', { xHeightEm: 0.499, weightClass: 700 }),
      font('edge', { xHeightEm: 0.5, weightClass: 400, isVariable: true }),
      font('none', { xHeightEm: null, weightClass: 900 })
    ];
    const ids = (f: Partial<typeof NO_FILTERS>, fav: string[] = [], act: string[] = []) =>
      advancedFilter(list, { ...NO_FILTERS, ...f }, new Set(fav), new Set(act)).map((x) => x.id);
    expect(advancedFilter(list, NO_FILTERS, new Set(), new Set())).toBe(list);
    expect(ids({ minXHeight: 500 })).toEqual(['edge']);
    expect(ids({ minWeight: 700 })).toEqual(['low', 'none']);
    expect(ids({ variableOnly: true })).toEqual(['edge']);
    expect(ids({ favoritesOnly: true, activeOnly: true }, ['none', 'low'], ['none'])).toEqual(['none']);
  });

  it('sorts stably, text keys by locale, numbers numerically, descending flips', () => {
    const list = [
      font('1', { familyName: 'beta', weightClass: 400 }),
      font('2', { familyName: 'Alpha', weightClass: 400 }),
      font('3', { familyName: 'alpha', weightClass: 100 }),
      font('4', { familyName: 'Émile', weightClass: 900 })
    ];
    expect(sortFonts(list, 'familyName', true).map((f) => f.id)).toEqual(['2', '3', '1', '4']);
    expect(sortFonts(list, 'weightClass', true).map((f) => f.id)).toEqual(['3', '1', '2', '4']);
    expect(sortFonts(list, 'weightClass', false).map((f) => f.id)).toEqual(['4', '1', '2', '3']);
    expect(list.map((f) => f.id)).toEqual(['1', '2', '3', '4']);
  });

  it.each([
    ['weightClass', 'eq', 'bold', { field: 'weightClass', op: 'eq', value: 0 }],
    ['weightClass', 'gt', '600', { field: 'weightClass', op: 'gt', value: 600 }],
    ['isVariable', 'eq', '1', { field: 'isVariable', op: 'eq', value: true }],
    ['isItalic', 'eq', '0', { field: 'isItalic', op: 'eq', value: false }],
    ['familyName', 'contains', 'Sans', { field: 'familyName', op: 'contains', value: 'Sans' }]
  ])('smart rule %s %s %j', (field, op, value, clause) => expect(JSON.parse(smartRuleJson(field, op, value))).toEqual({ rules: [clause] }));

  it('targets, id order, menu placement and variation settings', () => {
    expect(targetsOf('a', new Set(['a', 'b', 'c']))).toEqual(['a', 'b', 'c']);
    expect(targetsOf('z', new Set(['a', 'b']))).toEqual(['z']);
    expect(targetsOf('a', new Set(['a']))).toEqual(['a']);
    expect(fontsInIdOrder(fonts, ['b', 'gone', 'a']).map((f) => f.id)).toEqual(['b', 'a']);
    expect(menuPosition(1400, 800, 1440, 900)).toEqual({ x: 1180, y: 460 });
    expect(menuPosition(10, 20, 1440, 900)).toEqual({ x: 10, y: 20 });
    const axes = [
      { tag: 'wght', minValue: 100, defaultValue: 400, maxValue: 900, name: 'Weight' },
      { tag: 'opsz', minValue: 8, defaultValue: 14, maxValue: 144, name: 'Optical size' }
    ];
    expect(variationSettings(font('v', { isVariable: true, axes }))).toBe("'wght' 400, 'opsz' 14");
    expect(variationSettings(font('s'))).toBeUndefined();
  });
});
