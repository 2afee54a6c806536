// Line heights from a font's own vertical metrics. A fixed 1.05–1.3 cuts the descenders and
// tall accents of fonts whose ascender-to-descender span is larger, wherever the line's box
// clips (a text field, a truncated line, a layer being animated).
import type { FontRecord } from './types';

// Round bowls and accents overshoot the metrics a little.
const OVERSHOOT_EM = 0.04;
// Metrics claiming more than this are broken; the line stays readable.
const MOST = 2.6;

type Metrics = Pick<FontRecord, 'ascenderEm' | 'descenderEm'>;

// The font's span as a unitless line height, never below `least` (the design's own leading).
export function lineHeightOf(font: Metrics | null | undefined, least: number): number {
  const ascender = font?.ascenderEm ?? 0;
  const descender = Math.abs(font?.descenderEm ?? 0);
  if (!Number.isFinite(ascender) || !Number.isFinite(descender) || ascender <= 0) return least;
  const span = Math.round((ascender + descender + OVERSHOOT_EM) * 1000) / 1000;
  return Math.max(least, Math.min(span, MOST));
}

// The tallest of several fonts, for layers drawn over one another on one baseline.
export function sharedLineHeight(fonts: readonly Metrics[], least: number): number {
  return fonts.reduce((most, f) => Math.max(most, lineHeightOf(f, least)), least);
}
