import { describe, expect, it } from 'vitest';
import { fnv1a, seededOrder } from '$lib/client/web/seeded';

describe('seeded order', () => {
  it.each([
    ['', 0x811c9dc5],
    ['a', 0xe40c292c],
    ['foobar', 0xbf9cf968]
  ])('FNV-1a of %j', (text, hash) => {
    expect(fnv1a(text)).toBe(hash);
  });

  it('orders the same way for the same seed and differently for another', () => {
    const items = [...'abcdefgh'];
    expect(seededOrder(items, 'pair')).toEqual([...'hecafbdg']);
    expect(seededOrder(items, 'discover-2026-50')).toEqual([...'edfhbgca']);
    expect(items).toEqual([...'abcdefgh']);
  });
});
