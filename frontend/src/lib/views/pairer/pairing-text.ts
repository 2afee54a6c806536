// Numbers, bands, sentences and clipboard texts the Pairer shows for scores and pairs.
import { cssString } from '$lib/client/css-string';
import type { FontRecord, PairScoreBreakdown, PairSuggestion } from '$lib/client/types';

// Whole percent, halves upwards; the rounding of the product first keeps 0.285 from reading 28.
export function percent(value: number): number {
  const scaled = Number((value * 100).toFixed(6));
  return Math.floor(scaled + 0.5);
}

export type MatchBand = { label: 'Strong match' | 'Good match' | 'Fair match'; tone: 'strong' | 'good' | 'fair' };

export function matchBand(score: number): MatchBand {
  if (score >= 0.75) return { label: 'Strong match', tone: 'strong' };
  if (score >= 0.5) return { label: 'Good match', tone: 'good' };
  return { label: 'Fair match', tone: 'fair' };
}

export const BAND_TEXT: Record<MatchBand['tone'], string> = {
  strong: 'text-emerald-500',
  good: 'text-primary',
  fair: 'text-muted-foreground'
};

const SPECIMENS = [
  'The quick brown fox jumps over the lazy dog',
  'Pack my box with five dozen liquor jugs',
  'Sphinx of black quartz, judge my vow',
  'How vexingly quick daft zebras jump!',
  'Typography is the craft of endowing text with feeling',
  'A great partner blends contrast and harmony'
] as const;

export const specimen = (position: number) => SPECIMENS[((position % SPECIMENS.length) + SPECIMENS.length) % SPECIMENS.length];

export const SCORE_PARTS: { key: keyof Omit<PairScoreBreakdown, 'reasons' | 'penalty' | 'coverageScore'>; label: string }[] = [
  { key: 'xHeightScore', label: 'X-height' },
  { key: 'complement', label: 'Complement' },
  { key: 'superfamilyBonus', label: 'Superfamily' },
  { key: 'weightContrast', label: 'Weight' },
  { key: 'panoseSim', label: 'PANOSE' },
  { key: 'cooccurBoost', label: 'Co-occur' },
  { key: 'perceptual', label: 'Perceptual' }
];

export const SUMMARY_LINES = 8;

export function pairingSummary(anchor: Pick<FontRecord, 'fullName'>, suggestions: readonly PairSuggestion[]): { text: string; lines: number } {
  const lines = suggestions
    .slice(0, SUMMARY_LINES)
    .map((s) => `  • ${s.familyName} — ${percent(s.score)}% (${s.category})`);
  return { text: `${anchor.fullName} pairs well with:\n${lines.join('\n')}`, lines: lines.length };
}

export function pairingCss(anchorCss: string, partnerCss: string, anchorFamily: string, partnerFamily: string): string {
  return (
    `${anchorCss}\n${partnerCss}\n\n` +
    `.heading { font-family: ${cssString(anchorFamily)}, sans-serif; }\n` +
    `.body { font-family: ${cssString(partnerFamily)}, sans-serif; }`
  );
}

export function pairText(anchor: Pick<FontRecord, 'fullName'>, partner: Pick<FontRecord, 'fullName'>, score: number | null): string {
  const match = score === null ? '' : ` — ${percent(score)}% match`;
  return `${anchor.fullName} + ${partner.fullName}${match}`;
}

export function contrastHint(contrast: number): string {
  if (contrast > 0.66) return 'Rewarding serif/sans contrast';
  if (contrast < 0.34) return 'Rewarding similar proportions';
  return 'Balanced harmony + contrast';
}

export function defaultAnchor(fonts: readonly FontRecord[]): FontRecord | null {
  return fonts.find((f) => f.isSerif && !f.isItalic) ?? fonts[0] ?? null;
}
