// The Lab's rules kept apart from its components: code point texts, the Unicode blocks and
// scripts, axis and feature CSS, the sweep, nibs and shaping cells.
import type { FontRecord, NibSpec, ShapedGlyph, UnicodeBlock } from '$lib/client/types';

export const PICKER_COLLAPSED_KEY = 'zelk.lab.pickerCollapsed';
export const LAB_TABS = ['glyphs', 'axes', 'coverage', 'shaping', 'calligraphy'] as const;
export type LabTab = (typeof LAB_TABS)[number];
export type GlyphMode = 'unicode' | 'table';

export const GLYPH_RASTERISER = 'FreeType';
export const TABLE_FIRST_ROWS = 120;
export const TABLE_MORE_ROWS = 200;
export const GLYPH_IMAGE_PX = 48;

export const hex = (codepoint: number) => codepoint.toString(16).toUpperCase();
export const codepointLabel = (codepoint: number) => `U+${hex(codepoint).padStart(4, '0')}`;

export function glyphTooltip(row: { gid: number; name?: string; codepoint?: number }): string {
  let text = `GID ${row.gid}`;
  if (row.name) text += ` · ${row.name}`;
  if (row.codepoint !== undefined) text += ` · U+${hex(row.codepoint)}`;
  return text;
}

// Code points a font maps, as sorted [first, last] ranges.
export type CodepointRanges = readonly (readonly [number, number])[];

export function mapsCodepoint(ranges: CodepointRanges, cp: number): boolean {
  let lo = 0;
  let hi = ranges.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const [first, last] = ranges[mid];
    if (cp < first) hi = mid - 1;
    else if (cp > last) lo = mid + 1;
    else return true;
  }
  return false;
}

export function mappedBetween(ranges: CodepointRanges, first: number, last: number): number {
  let n = 0;
  for (const [a, b] of ranges) {
    if (b < first) continue;
    if (a > last) break;
    n += Math.min(b, last) - Math.max(a, first) + 1;
  }
  return n;
}

const SCRIPT_WORDS = [
  'Latin', 'Greek', 'Cyrillic', 'Armenian', 'Hebrew', 'Arabic', 'Syriac', 'Thaana', 'Devanagari', 'Bengali', 'Gurmukhi',
  'Gujarati', 'Oriya', 'Tamil', 'Telugu', 'Kannada', 'Malayalam', 'Sinhala', 'Thai', 'Lao', 'Tibetan', 'Myanmar',
  'Georgian', 'Hangul', 'Ethiopic', 'Cherokee', 'Khmer', 'Mongolian'
];
const CJK_BLOCK = /\b(CJK|Hiragana|Katakana|Bopomofo|Kangxi|Ideographic|Kanbun)\b/;

// The script a block's letters belong to; null for punctuation, symbols and marks any script uses.
export function blockScript(name: string): string | null {
  if (CJK_BLOCK.test(name)) return 'CJK';
  return SCRIPT_WORDS.find((w) => new RegExp(`\\b${w}\\b`).test(name)) ?? null;
}

export interface LabBlock {
  name: string;
  first: number;
  last: number;
  size: number;
  mapped: number;
  script: string | null;
}

// The blocks the catalog found the font covering. The script with the most mapped code points
// is the font's own and comes first, then the other scripts by their weight, then the blocks
// of no one script, each group in code point order.
export function labBlocks(covered: readonly string[], blocks: readonly UnicodeBlock[], ranges: CodepointRanges): LabBlock[] {
  const names = new Set(covered);
  const list = blocks
    .filter((b) => names.has(b.name))
    .map((b) => ({ name: b.name, first: b.start, last: b.end, size: b.end - b.start + 1, mapped: mappedBetween(ranges, b.start, b.end), script: blockScript(b.name) }))
    .sort((x, y) => x.first - y.first);
  const weight = new Map<string, number>();
  for (const b of list) if (b.script) weight.set(b.script, (weight.get(b.script) ?? 0) + b.mapped);
  const rank = (b: LabBlock) => (b.script === null ? -1 : weight.get(b.script)!);
  return list.sort((x, y) => rank(y) - rank(x) || (x.script ?? '').localeCompare(y.script ?? '') || x.first - y.first);
}

// A block shows this many cells at first; a CJK block holds twenty thousand.
export const BLOCK_FIRST_CELLS = 256;
export const BLOCK_MORE_CELLS = 1024;

export const blockCodepoints = (b: LabBlock, count: number) => Array.from({ length: Math.min(count, b.size) }, (_, i) => b.first + i);

export const SCRIPTS = [
  { id: 'latin', label: 'Latin', sample: 'Aa' },
  { id: 'greek', label: 'Greek', sample: 'Αα' },
  { id: 'cyrillic', label: 'Cyrillic', sample: 'Аа' },
  { id: 'hebrew', label: 'Hebrew', sample: 'א' },
  { id: 'arabic', label: 'Arabic', sample: 'ا' },
  { id: 'devanagari', label: 'Devanagari', sample: 'अ' },
  { id: 'cjk', label: 'CJK', sample: '一' }
] as const;

export type AxisValues = Record<string, number>;

// [tag, value] pairs for glyph rendering: the current values of a variable font, else none.
export const variationPairs = (font: FontRecord, values: AxisValues): [string, number][] =>
  font.isVariable ? Object.entries(values) : [];

export const SWEEP_PERIOD_MS = 2000;

// One sweep from the minimum to the maximum and back per period, in one-decimal steps.
export function sweepValue(min: number, max: number, elapsedMs: number): number {
  const phase = (((elapsedMs % SWEEP_PERIOD_MS) + SWEEP_PERIOD_MS) % SWEEP_PERIOD_MS) / SWEEP_PERIOD_MS;
  return Math.round((min + (max - min) * (0.5 - 0.5 * Math.cos(2 * Math.PI * phase))) * 10) / 10;
}

export type NibKind = 'circular' | 'elliptical' | 'rectangular';

export const NIB_BUTTONS: readonly { kind: NibKind; label: string }[] = [
  { kind: 'elliptical', label: 'Broad brush' },
  { kind: 'circular', label: 'Round' },
  { kind: 'rectangular', label: 'Chisel' }
];

export function nibSpec(kind: NibKind, width: number, thinness: number, angleDeg: number): NibSpec {
  if (kind === 'circular') return { kind, diameter: width };
  if (kind === 'elliptical') return { kind, major: width, minor: width * thinness, angle: angleDeg };
  return { kind, width, height: width * thinness, angle: angleDeg };
}

export const radians = (degrees: number) => (degrees * Math.PI) / 180;

export const CALLIGRAPHY_PALETTE = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ&ag01'];

export const calligraphyFileName = (familyName: string, character: string) => `calligraphy-${familyName}-${character}.svg`;

// Whether the no-outline text suggests the capital: only where a capital exists.
export const suggestsUppercase = (character: string) => character.toUpperCase() !== character;

export const svgImageUrl = (svg: string) => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;

export type SubstitutionCell = { kind: 'substituted'; text: string } | { kind: 'same'; text: '—' } | { kind: 'ligature'; text: '(ligature)' };

export function substitutionCell(glyph: Pick<ShapedGlyph, 'gid' | 'naiveGid'>): SubstitutionCell {
  if (glyph.naiveGid === null) return { kind: 'ligature', text: '(ligature)' };
  if (glyph.naiveGid === glyph.gid) return { kind: 'same', text: '—' };
  return { kind: 'substituted', text: `${glyph.naiveGid}→${glyph.gid}` };
}

export interface PlacedGlyph {
  gid: number;
  x: number;
  y: number;
}

export interface RunLayout {
  glyphs: PlacedGlyph[];
  // The pen's travel: where a following run would start.
  advance: number;
}

// Each glyph where the shaper puts it, in design units with y up: the pen position so far plus
// the glyph's own offsets. The shaper's order is already visual, right-to-left runs included.
export function layoutRun(glyphs: readonly Pick<ShapedGlyph, 'gid' | 'xAdvance' | 'yAdvance' | 'xOffset' | 'yOffset'>[]): RunLayout {
  let penX = 0;
  let penY = 0;
  const placed = glyphs.map((g) => {
    const at = { gid: g.gid, x: penX + g.xOffset, y: penY + g.yOffset };
    penX += g.xAdvance;
    penY += g.yAdvance;
    return at;
  });
  return { glyphs: placed, advance: penX };
}

// The strip's window onto a run, in design units with y up: the pen's whole travel, the
// font's ascender and descender, and room around for marks that reach past them.
export function stripBox(layout: RunLayout, upem: number, ascenderEm: number | null, descenderEm: number | null) {
  const pad = upem * 0.15;
  const xs = layout.glyphs.map((g) => g.x);
  const left = Math.min(0, layout.advance, ...xs) - pad;
  const right = Math.max(0, layout.advance, ...xs) + pad;
  const top = (ascenderEm ?? 0.9) * upem + pad * 2;
  const bottom = (descenderEm ?? -0.25) * upem - pad * 2;
  return { left, right, top, bottom, width: right - left, height: top - bottom };
}

export const enabledFeatures = (values: Record<string, number>): [string, number][] =>
  Object.entries(values).filter(([, v]) => v !== 0);

export const distinctGids = (runs: readonly { glyphs: readonly { gid: number }[] }[]) => [
  ...new Set(runs.flatMap((r) => r.glyphs.map((g) => g.gid)))
];
