// The Lab's rules kept apart from its components: the picker's groups, code point texts, the
// fixed sample ranges and scripts, axis and feature CSS, the sweep, nibs and shaping cells.
import type { FontRecord, NibSpec, ShapedGlyph } from '$lib/client/types';

export const LAB_FONT_LIMIT = 2000;
export const PICKER_MATCH_LIMIT = 200;
export const PICKER_COLLAPSED_KEY = 'zelk.lab.pickerCollapsed';
export const UNCATEGORIZED = 'Uncategorized';
// The group a face is listed under in a font picker: a blank family still needs a readable one.
export const pickerFamily = (f: { familyName?: string }) => (f.familyName ?? '').trim() || UNCATEGORIZED;

export const LAB_TABS = ['glyphs', 'axes', 'coverage', 'shaping', 'calligraphy'] as const;
export type LabTab = (typeof LAB_TABS)[number];
export type GlyphMode = 'unicode' | 'table';

export const GLYPH_RASTERISER = 'FreeType';
export const TABLE_FIRST_ROWS = 120;
export const TABLE_MORE_ROWS = 200;
export const GLYPH_IMAGE_PX = 48;

export interface PickerGroup {
  family: string;
  fonts: FontRecord[];
}

// The first 200 fonts whose full name holds the query, grouped by trimmed family in order of
// first appearance.
export function labPickerGroups(fonts: readonly FontRecord[], query: string): PickerGroup[] {
  const q = query.toLowerCase();
  const groups = new Map<string, FontRecord[]>();
  let matched = 0;
  for (const f of fonts) {
    if (matched === PICKER_MATCH_LIMIT) break;
    if (q && !(f.fullName ?? '').toLowerCase().includes(q)) continue;
    matched++;
    const family = pickerFamily(f);
    const list = groups.get(family);
    if (list) list.push(f);
    else groups.set(family, [f]);
  }
  return [...groups].map(([family, list]) => ({ family, fonts: list }));
}

export const hex = (codepoint: number) => codepoint.toString(16).toUpperCase();
export const codepointLabel = (codepoint: number) => `U+${hex(codepoint).padStart(4, '0')}`;

export function glyphTooltip(row: { gid: number; name?: string; codepoint?: number }): string {
  let text = `GID ${row.gid}`;
  if (row.name) text += ` · ${row.name}`;
  if (row.codepoint !== undefined) text += ` · U+${hex(row.codepoint)}`;
  return text;
}

export interface SampleRange {
  name: string;
  first: number;
  last: number;
}

export const SAMPLE_RANGES: readonly SampleRange[] = [
  { name: 'Basic Latin', first: 0x21, last: 0x7e },
  { name: 'Latin Supplement', first: 0xa0, last: 0xff },
  { name: 'General Punctuation', first: 0x2010, last: 0x2027 },
  { name: 'Currency', first: 0x20a0, last: 0x20bf },
  { name: 'Letterlike Symbols', first: 0x2100, last: 0x214f }
];

export const rangeCodepoints = (r: SampleRange) => Array.from({ length: r.last - r.first + 1 }, (_, i) => r.first + i);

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

// Each glyph's minimum share of the strip, in per cent of the widest advance of its run.
export function stripWidths(glyphs: readonly Pick<ShapedGlyph, 'xAdvance'>[]): number[] {
  const widest = Math.max(1, ...glyphs.map((g) => g.xAdvance));
  return glyphs.map((g) => Math.max(4, (g.xAdvance / widest) * 100));
}

export const enabledFeatures = (values: Record<string, number>): [string, number][] =>
  Object.entries(values).filter(([, v]) => v !== 0);

export const distinctGids = (runs: readonly { glyphs: readonly { gid: number }[] }[]) => [
  ...new Set(runs.flatMap((r) => r.glyphs.map((g) => g.gid)))
];
