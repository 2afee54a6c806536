// The Studio's rules kept apart from its components: stored layout choices, canvas colours,
// metric heuristics, the CSS block, the instance preset and the sweep.
import { cssString } from '$lib/client/css-string';
import type { ColorPalette, FontRecord, VariationAxis } from '$lib/client/types';

export const TEMPLATES = [
  { id: 'classic', label: 'Classic' },
  { id: 'waterfall', label: 'Waterfall' },
  { id: 'poster', label: 'Poster' },
  { id: 'card', label: 'Card' },
  { id: 'editorial', label: 'Editorial' },
  { id: 'logo', label: 'Logo' }
] as const;
export type TemplateId = (typeof TEMPLATES)[number]['id'];

export const TOOL_TABS = [
  { id: 'canvas', label: 'Canvas' },
  { id: 'type', label: 'Type' },
  { id: 'shaping', label: 'Shaping' },
  { id: 'spacing', label: 'Spacing' },
  { id: 'color', label: 'Color' },
  { id: 'export', label: 'Export' }
] as const;
export type ToolTab = (typeof TOOL_TABS)[number]['id'];

export const DEFAULT_HERO = 'Typography';
export const BODY_TEXT = 'The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs. 0123456789';
export const PANGRAM = 'Sphinx of black quartz, judge my vow';
export const EDITORIAL_TEXT =
  'Typography is the craft of arranging letterforms so the written word is both legible and beautiful. Good typography is invisible: the reader notices the message, not the type. The best specimens reveal structure — a hierarchy of size, weight, and spacing that guides the eye from headline to body without effort. A typeface chosen well disappears into the text it carries.';
export const CHARACTER_LINES = ['ABCDEFGHIJKLM NOPQRSTUVWXYZ', 'abcdefghijklm nopqrstuvwxyz', '0123456789 & @ # $ % & * ! ?'];
export const WATERFALL_SIZES = [8, 12, 18, 24, 32, 48, 72];

export const STORAGE_KEYS = {
  template: 'zelk.studio.template',
  overlays: 'zelk.studio.overlays',
  canvas: 'zelk.studio.canvas',
  pickerCollapsed: 'zelk.studio.pickerCollapsed',
  toolsCollapsed: 'zelk.studio.toolsCollapsed'
} as const;

export interface Overlays {
  metrics: boolean;
  annotations: boolean;
  readability: boolean;
  pair: boolean;
}
export const DEFAULT_OVERLAYS: Overlays = { metrics: false, annotations: false, readability: false, pair: false };

export type Align = 'left' | 'center' | 'right' | 'justify';
export interface Canvas {
  align: Align;
  bg: string;
  text: string;
  bgCustom: string;
  textCustom: string;
}
export const DEFAULT_CANVAS: Canvas = { align: 'left', bg: 'auto', text: 'auto', bgCustom: '#ffffff', textCustom: '#111114' };

// "auto" follows the page's own colours.
export const CANVAS_PRESETS = [
  { id: 'auto', label: 'Auto', bg: 'var(--background)', text: 'var(--foreground)' },
  { id: 'light', label: 'Light', bg: '#ffffff', text: '#111114' },
  { id: 'dark', label: 'Dark', bg: '#0d0d12', text: '#f2f2f5' },
  { id: 'cream', label: 'Cream', bg: '#f4efe4', text: '#2a2620' },
  { id: 'ink', label: 'Ink', bg: '#1c1c28', text: '#e8e8f0' }
] as const;


export const KERNING_PAIRS = ['AVA', 'AV', 'To', 'Wo', 'Ta', 'We', 'LY', 'Tr', 'Ye', 'Ve', 'AT', 'VA'];

// ---- stored layout choices ----------------------------------------------------------------

export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage unavailable: the choice lasts for this visit only.
  }
}

const isTemplate = (v: unknown): v is TemplateId => TEMPLATES.some((t) => t.id === v);

export function parseTemplate(raw: string | null): TemplateId {
  try {
    const value: unknown = raw === null ? null : JSON.parse(raw);
    return isTemplate(value) ? value : 'classic';
  } catch {
    return 'classic';
  }
}

// Stored fields of the right type replace the defaults; anything else is dropped.
export function parseMerged<T extends object>(raw: string | null, defaults: T): T {
  try {
    const value: unknown = raw === null ? null : JSON.parse(raw);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return { ...defaults };
    const out = { ...defaults } as Record<string, unknown>;
    for (const [k, v] of Object.entries(value)) if (k in out && typeof v === typeof out[k]) out[k] = v;
    return out as T;
  } catch {
    return { ...defaults };
  }
}

// ---- canvas --------------------------------------------------------------------------------

const presetOf = (id: string) => CANVAS_PRESETS.find((p) => p.id === id) ?? CANVAS_PRESETS[0];

export function canvasColors(canvas: Canvas): { background: string; text: string } {
  return {
    background: canvas.bg === 'custom' ? canvas.bgCustom : presetOf(canvas.bg).bg,
    text: canvas.text === 'custom' ? canvas.textCustom : presetOf(canvas.text).text
  };
}

// Six hexadecimal digits with luma below 128; every other form counts as light.
export function isDarkColor(colour: string): boolean {
  const m = /^#?([0-9a-f]{6})$/i.exec(colour.trim());
  if (!m) return false;
  const n = parseInt(m[1], 16);
  // In thousandths: floating point puts 0.299·128 + 0.587·128 + 0.114·128 just under 128.
  return 299 * (n >> 16) + 587 * ((n >> 8) & 0xff) + 114 * (n & 0xff) < 128_000;
}

export function invertCanvas(canvas: Canvas): Canvas {
  const dark = canvas.bg === 'dark' || canvas.bg === 'ink' || (canvas.bg === 'custom' && isDarkColor(canvas.bgCustom));
  const to = dark ? 'light' : 'dark';
  return { ...canvas, bg: to, text: to };
}

// The colour a swatch shows: the preset's, or the default for "auto".
export function swatchColor(which: 'bg' | 'text', canvas: Canvas): string {
  if (which === 'bg') return canvas.bg === 'custom' ? canvas.bgCustom : canvas.bg === 'auto' ? '#ffffff' : presetOf(canvas.bg).bg;
  return canvas.text === 'custom' ? canvas.textCustom : canvas.text === 'auto' ? '#111114' : presetOf(canvas.text).text;
}

// ---- metric heuristics -----------------------------------------------------------------------

export interface Metrics {
  ascender: number;
  capHeight: number;
  xHeight: number;
  descender: number;
}

export const metricsOf = (font: FontRecord): Metrics => ({
  ascender: font.ascenderEm ?? 0.8,
  capHeight: font.capHeightEm ?? 0.7,
  xHeight: font.xHeightEm ?? 0.5,
  descender: font.descenderEm ?? -0.2
});

export const METRIC_GUIDES = [
  { key: 'ascender', label: 'ascender', color: '#3b82f6' },
  { key: 'capHeight', label: 'cap height', color: '#10b981' },
  { key: 'xHeight', label: 'x-height', color: '#f59e0b' },
  { key: 'baseline', label: 'baseline', color: '#ef4444' },
  { key: 'descender', label: 'descender', color: '#8b5cf6' }
] as const;

// Distance of each guide from the top of the hero line, in pixels.
export function guideOffsets(m: Metrics, size: number): { key: string; top: number }[] {
  const at = (v: number) => (m.ascender - v) * size;
  return [
    { key: 'ascender', top: at(m.ascender) },
    { key: 'capHeight', top: at(m.capHeight) },
    { key: 'xHeight', top: at(m.xHeight) },
    { key: 'baseline', top: at(0) },
    { key: 'descender', top: at(m.descender) }
  ];
}

const clamp100 = (v: number) => Math.min(100, Math.max(0, v));

export type Tone = 'green' | 'amber' | 'rose';
export interface Readability {
  parts: [number, number, number];
  score: number;
  label: string;
  tone: Tone;
}

export function readability(font: FontRecord): Readability {
  const m = metricsOf(font);
  const ratio = m.capHeight > 0 ? m.xHeight / m.capHeight : 0.7;
  const extent = m.ascender - m.descender;
  const a = clamp100(((m.xHeight - 0.45) / (0.58 - 0.45)) * 100);
  const b = clamp100(((ratio - 0.65) / (0.74 - 0.65)) * 100);
  const c = clamp100(((1.25 - extent) / (1.25 - 1)) * 100);
  const score = Math.round(0.5 * a + 0.25 * b + 0.25 * c);
  const [label, tone]: [string, Tone] =
    score >= 75 ? ['strong body text', 'green'] : score >= 55 ? ['workable body text', 'amber'] : ['better as a display face', 'rose'];
  return { parts: [a, b, c], score, label, tone };
}

export interface Note {
  icon: string;
  text: string;
}

const CATEGORY_NOTES: Record<string, string> = {
  serif: 'Serif — editorial, long-form, warmth',
  'sans-serif': 'Sans — UI, signage, neutrality',
  display: 'Display — headlines, identity, posters',
  handwriting: 'Handwriting — personality, accents',
  monospace: 'Mono — technical, code, data'
};

export function typeNotes(font: FontRecord): Note[] {
  const m = metricsOf(font);
  const notes: Note[] = [];
  if (m.xHeight >= 0.54) notes.push({ icon: '▲', text: 'High x-height — reads well at small sizes' });
  else if (m.xHeight <= 0.46) notes.push({ icon: '▼', text: 'Low x-height — best as a display face' });
  if (m.capHeight > 0 && m.xHeight / m.capHeight >= 0.72) notes.push({ icon: '○', text: 'Open proportions — generous counters' });
  if (Math.abs(m.descender) >= 0.27) notes.push({ icon: '↓', text: 'Generous descenders — add line-height' });
  const extent = m.ascender - m.descender;
  if (extent >= 1.15) notes.push({ icon: '↕', text: 'Tall vertical extent — takes more leading/stack space' });
  else if (extent <= 1) notes.push({ icon: '↕', text: 'Compact vertical extent — stacks tightly' });
  const w = font.weightClass || 400;
  notes.push({
    icon: '▮',
    text:
      w < 350
        ? 'Light / thin — delicate at small sizes'
        : w <= 500
          ? 'Regular — general-purpose body weight'
          : w <= 650
            ? 'Semi/bold — strong emphasis & headlines'
            : 'Heavy — display/impact use'
  });
  if (font.isMono) notes.push({ icon: '⫶', text: 'Monospaced — code, tabular data, terminals' });
  if (font.isItalic) notes.push({ icon: 'i', text: 'Italic — emphasis/pairing accent' });
  const category = CATEGORY_NOTES[font.category];
  if (category) notes.push({ icon: '✦', text: category });
  return notes;
}

// ---- palettes ----------------------------------------------------------------------------------

export const colorHex = ([r, g, b]: number[]) => `#${[r, g, b].map((c) => (c & 0xff).toString(16).padStart(2, '0')).join('')}`;

export function paletteLabel(p: ColorPalette): string {
  let label = `Palette ${p.index + 1}`;
  if (p.type & 1) label += ' · light';
  if (p.type & 2) label += ' · dark';
  return label;
}

export const paletteRuleName = (index: number) => `--zelk-palette-${index}`;

// ---- exports -----------------------------------------------------------------------------------

export interface CssBlockInput {
  fontfaceCss: string;
  family: string;
  variationText: string;
  featureText: string;
  letterSpacing: number;
}

export function cssBlock(input: CssBlockInput): string {
  const head = input.fontfaceCss ? `${input.fontfaceCss}\n\n` : '';
  const lines: string[] = [];
  if (input.variationText) lines.push(`  font-variation-settings: ${input.variationText};`);
  if (input.featureText) lines.push(`  font-feature-settings: ${input.featureText};`);
  if (input.letterSpacing) lines.push(`  letter-spacing: ${input.letterSpacing}px;`);
  if (lines.length === 0) return `${head}/* no active variation/feature settings */`;
  // Quoted as the desktop's @font-face above it quotes the family.
  return `${head}.specimen {\n  font-family: ${cssString(input.family, "'")}, sans-serif;\n${lines.join('\n')}\n}`;
}

export function instancePreset(
  font: FontRecord,
  variations: Record<string, number>,
  features: Record<string, boolean>,
  now: Date
): string {
  const doc = {
    format: 'zelk-instance/v1',
    fontFamily: font.familyName,
    fullName: font.fullName,
    postscriptName: font.postscriptName,
    sourcePath: font.path,
    variationSettings: { ...variations },
    featureSettings: Object.entries(features)
      .filter(([, on]) => on)
      .map(([tag]) => tag),
    exportedAt: now.toISOString()
  };
  return JSON.stringify(doc, null, 2);
}

export function sweepAxis(font: FontRecord): VariationAxis | null {
  return font.axes.find((a) => a.tag !== 'wght') ?? font.axes[0] ?? null;
}

export const SWEEP_MS = 2500;
export const SWEEP_FPS = 12;
export const SWEEP_BITS_PER_SECOND = 4_000_000;
export const RECORDING_TYPES = ['video/webm;codecs=vp9', 'video/webm', 'video/mp4'];

export const easeInOutQuad = (t: number) => (t < 0.5 ? 2 * t * t : 1 - (-2 * t + 2) ** 2 / 2);

export function recordingType(isSupported: (type: string) => boolean): string | null {
  return RECORDING_TYPES.find((t) => isSupported(t)) ?? null;
}
