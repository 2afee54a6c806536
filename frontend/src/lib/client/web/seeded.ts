// A deterministic shuffle: the same seed text gives the same order in every browser.

// 32-bit FNV-1a over the UTF-16 code units.
export function fnv1a(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

function mixKey(h: number, i: number): number {
  let k = (h ^ Math.imul(i + 1, 2654435761)) >>> 0;
  k = (k ^ (k >>> 15)) >>> 0;
  k = Math.imul(k, 2246822507) >>> 0;
  return (k ^ (k >>> 13)) >>> 0;
}

export function seededOrder<T>(items: readonly T[], seed: string): T[] {
  const h = fnv1a(seed);
  return items
    .map((item, i) => ({ item, key: mixKey(h, i) }))
    .sort((a, b) => a.key - b.key)
    .map((e) => e.item);
}
