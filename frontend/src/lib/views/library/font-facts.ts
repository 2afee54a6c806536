// What the detail panel derives from a font record: the licence badge, PANOSE titles, covered
// Unicode blocks and the per-mille metric values.
import type { UnicodeBlock } from '$lib/client/types';

export type LicenseTone = 'green' | 'blue' | 'amber' | 'muted';

export interface LicenseBadge {
  label: string;
  tone: LicenseTone;
}

// First match wins, tested on "<license> <manufacturer>" in lower case.
const LICENSE_RULES: [needles: string[], badge: LicenseBadge][] = [
  [['sil open font license', 'ofl'], { label: 'Open Font License', tone: 'green' }],
  [['apache'], { label: 'Apache 2.0', tone: 'green' }],
  [['ubuntu font licence', 'ufl'], { label: 'Ubuntu Font License', tone: 'blue' }],
  [['mit license', 'permission is hereby granted, free of charge'], { label: 'MIT', tone: 'green' }],
  [['monotype', 'adobe', 'commercial'], { label: 'Commercial', tone: 'amber' }]
];

export function classifyLicense(license: string, manufacturer: string): LicenseBadge {
  const text = `${license} ${manufacturer}`.toLowerCase();
  for (const [needles, badge] of LICENSE_RULES) if (needles.some((n) => text.includes(n))) return badge;
  return license.trim() ? { label: 'Custom', tone: 'muted' } : { label: 'Unknown', tone: 'muted' };
}

export const PANOSE_DIGIT_NAMES = [
  'Family kind',
  'Serif style',
  'Weight',
  'Proportion',
  'Contrast',
  'Stroke variation',
  'Arm style',
  'Letterform',
  'Midline',
  'X-height'
];

export const panoseDigitTitle = (position: number) => PANOSE_DIGIT_NAMES[position] ?? `Digit ${position}`;

// Bit i of byte floor(i / 8), least significant first; missing bytes count as 0.
export function coveredBlocks(blocks: readonly UnicodeBlock[], bits: readonly number[]): UnicodeBlock[] {
  return blocks.filter((b) => ((bits[Math.floor(b.index / 8)] ?? 0) >> b.index % 8) & 1);
}

const codePoint = (n: number) => n.toString(16).toUpperCase();
export const blockTitle = (b: UnicodeBlock) => `U+${codePoint(b.start)}–U+${codePoint(b.end)}`;

// An em value as per mille: 0.512 → "512‰"; a missing value shows a dash.
export const permille = (em: number | null | undefined) => (em == null ? '—' : `${Math.round(em * 1000)}‰`);
