// Arithmetic shared by the focused previews: browsing with wrap-around, the trailer's chapters
// and the overlay colours.

// The index s steps away from i in a ring of n (n > 0).
export const wrapIndex = (i: number, s: number, n: number) => (((i + s) % n) + n) % n;

export const CHAPTER_IDS = ['title', 'hero', 'specimen', 'alphabet', 'credits'] as const;
export type ChapterId = (typeof CHAPTER_IDS)[number];

const FIXED_DURATIONS: Record<Exclude<ChapterId, 'title'>, number> = {
  hero: 4200,
  specimen: 4200,
  alphabet: 3400,
  credits: 4600
};

// Counted in characters as the reader sees them, not UTF-16 units.
export const titleDuration = (family: string) => Math.min(3400, 1500 + 45 * [...family].length);

export const chapterDuration = (chapter: ChapterId, family: string) =>
  chapter === 'title' ? titleDuration(family) : FIXED_DURATIONS[chapter];

export const chapterLabel = (chapter: ChapterId) => chapter[0].toUpperCase() + chapter.slice(1);

// One hue per font, spread evenly round the wheel.
export const overlayHue = (index: number, count: number) => (index * 360) / count;
export const overlayColor = (index: number, count: number) => `hsl(${overlayHue(index, count)} 70% 55% / 0.5)`;
export const legendColor = (index: number, count: number) => `hsl(${overlayHue(index, count)} 70% 55%)`;
