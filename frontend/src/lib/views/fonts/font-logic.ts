// What the Lab and the Studio both know about a font: its picker group, its variation and
// feature settings as CSS, its named instances, its features listed once, and the shaping chips.
import type { FeatureInfo, FontRecord } from '$lib/client/types';

export const UNCATEGORIZED = 'Uncategorized';
// The group a face is listed under in a font picker: a blank family still needs a readable one.
export const pickerFamily = (f: { familyName?: string }) => (f.familyName ?? '').trim() || UNCATEGORIZED;

export function axisStep(min: number, max: number): number {
  const span = Math.abs(max - min);
  return span <= 2 ? 0.01 : span <= 20 ? 0.1 : 1;
}

export const variationText = (variations: Record<string, number>) =>
  Object.entries(variations)
    .map(([tag, value]) => `'${tag}' ${value}`)
    .join(', ');

export const featureText = (features: Record<string, boolean>) =>
  Object.entries(features)
    .filter(([, on]) => on)
    .map(([tag]) => `"${tag}"`)
    .join(', ');

export const defaultVariations = (font: FontRecord) =>
  Object.fromEntries((font.isVariable ? font.axes : []).map((a) => [a.tag, a.defaultValue]));

export function instanceActive(coordinates: [string, number | null][], variations: Record<string, number>): boolean {
  return coordinates.every(([tag, value]) => Math.abs((variations[tag] ?? 0) - (value ?? 0)) < 0.5);
}

export const instanceSettings = (coordinates: [string, number | null][]) =>
  coordinates.map(([tag, value]) => `'${tag}' ${value ?? 0}`).join(', ');

export const instanceTitle = (coordinates: [string, number | null][]) =>
  coordinates.map(([tag, value]) => `${tag}=${value ?? 0}`).join(', ');

export interface FontFeature {
  tag: string;
  name: string;
  sources: FeatureInfo['source'][];
}

// A tag a font defines in both GSUB and GPOS (kern, mark, a stylistic set...) is one switch:
// CSS turns a feature on by tag, whatever table holds it. First appearance keeps the order.
export function fontFeatures(font: FontRecord): FontFeature[] {
  const byTag = new Map<string, FontFeature>();
  for (const f of font.openTypeFeatures?.allFeatures ?? []) {
    const known = byTag.get(f.tag);
    if (!known) byTag.set(f.tag, { tag: f.tag, name: f.name, sources: [f.source] });
    else if (!known.sources.includes(f.source)) known.sources.push(f.source);
  }
  return [...byTag.values()];
}

// Only the positioning table has it: shown apart, as it moves glyphs rather than swapping them.
export const positionOnly = (f: FontFeature) => f.sources.length === 1 && f.sources[0] === 'GPOS';

export const SHAPING_FEATURE_CHIPS = [
  { tag: 'liga', label: 'Ligatures' },
  { tag: 'clig', label: 'Contextual lig.' },
  { tag: 'dlig', label: 'Discretionary' },
  { tag: 'calt', label: 'Contextual alt.' },
  { tag: 'smcp', label: 'Small caps' },
  { tag: 'onum', label: 'Old-style fig.' },
  { tag: 'swsh', label: 'Swashes' },
  { tag: 'ss01', label: 'Set 1' },
  { tag: 'ss02', label: 'Set 2' }
] as const;
export const DEFAULT_CHIP_STATES: Record<string, number> = { liga: 1, clig: 1, calt: 1 };
