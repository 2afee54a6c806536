// Pairing, similarity, moods, subset blocks and health from catalogue records and page measurements.
import type { FontRecord, HealthIssue, HealthReport, PairScoreBreakdown, Severity } from '../types';

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const closeness = (a: number, b: number, r: number) => Math.max(0, 1 - Math.abs(a - b) / r);
const metric = (v: number | null) => v ?? 0;

// Per family, the upright record nearest Regular; the earlier one on a tie.
export function representatives(records: FontRecord[]): FontRecord[] {
  const best = new Map<string, FontRecord>();
  for (const r of records) {
    if (r.isItalic) continue;
    const held = best.get(r.familyName);
    if (!held || Math.abs(r.weightClass - 400) < Math.abs(held.weightClass - 400)) best.set(r.familyName, r);
  }
  return [...best.values()];
}

const COMPLEMENTS: [string, string, number][] = [
  ['serif', 'sans-serif', 1],
  ['serif', 'monospace', 0.65],
  ['sans-serif', 'monospace', 0.7],
  ['display', 'sans-serif', 0.85],
  ['display', 'serif', 0.8],
  ['handwriting', 'sans-serif', 0.75],
  ['handwriting', 'serif', 0.7]
];

export function complement(a: string, b: string): number {
  for (const [x, y, v] of COMPLEMENTS) if ((a === x && b === y) || (a === y && b === x)) return v;
  if (a === b) return a === 'display' || a === 'handwriting' ? 0.15 : 0.4;
  return 0.3;
}

function sameSuperfamily(a: string, b: string): boolean {
  if (a === b) return false;
  return a.startsWith(b.split(' ')[0]) || b.startsWith(a.split(' ')[0]);
}

// The target may be unmeasurable (its file would not load): its height terms are then neutral.
export function pairBreakdown(t: FontRecord, c: FontRecord, contrast: number): { score: number; breakdown: PairScoreBreakdown } {
  const measured = metric(t.capHeightEm) > 0;
  const xHeightScore = measured ? closeness(metric(t.xHeightEm), metric(c.xHeightEm), 0.06) : 0.5;
  const comp = complement(t.category, c.category);
  const superfamilyBonus = sameSuperfamily(t.familyName, c.familyName) ? 0.15 : 0;
  const weightGap = Math.abs(t.weightClass - c.weightClass);
  const weightContrast = closeness(weightGap, 400 * contrast, 350);
  const coverageScore =
    t.scriptSupport.length === 0 ? 0.5 : t.scriptSupport.filter((s) => c.scriptSupport.includes(s)).length / t.scriptSupport.length;
  const panoseSim = measured ? closeness(metric(t.capHeightEm), metric(c.capHeightEm), 0.12) : 0.5;
  const penalty = t.familyName === c.familyName ? 1 : 0;
  const reasons: string[] = [];
  if (measured && xHeightScore > 0.75) reasons.push('Matched x-height');
  if (comp >= 0.85) reasons.push(`${t.category} + ${c.category} contrast`);
  if (weightContrast > 0.75) reasons.push(weightGap >= 200 ? 'Strong weight contrast' : 'Harmonious weight');
  if (superfamilyBonus > 0) reasons.push('Same superfamily');
  if (coverageScore >= 1) reasons.push('Full script overlap');
  if (c.isVariable) reasons.push('Variable axes');
  const score = clamp01(
    0.3 * xHeightScore + 0.3 * comp + 0.2 * weightContrast + 0.1 * panoseSim + 0.1 * coverageScore + superfamilyBonus - penalty
  );
  return {
    score,
    breakdown: {
      xHeightScore,
      complement: comp,
      superfamilyBonus,
      weightContrast,
      panoseSim,
      cooccurBoost: 0,
      perceptual: (xHeightScore + comp + weightContrast + panoseSim) / 4,
      penalty,
      coverageScore,
      reasons
    }
  };
}

export function similarity(t: FontRecord, c: FontRecord): number {
  const measured = metric(t.capHeightEm) > 0;
  const xh = measured ? closeness(metric(t.xHeightEm), metric(c.xHeightEm), 0.08) : 0.5;
  const cap = measured ? closeness(metric(t.capHeightEm), metric(c.capHeightEm), 0.1) : 0.5;
  return clamp01(
    0.3 * Number(t.category === c.category) +
      0.25 * xh +
      0.15 * cap +
      0.1 * closeness(t.weightClass, c.weightClass, 400) +
      0.1 * Number(t.isSerif === c.isSerif) +
      0.1 * Number(t.isMono === c.isMono)
  );
}

const MOODS = ['elegant', 'technical', 'playful', 'friendly', 'authoritative', 'minimal', 'retro'] as const;
type Mood = (typeof MOODS)[number];
const CATEGORY_MOODS: Record<string, Partial<Record<Mood, number>>> = {
  serif: { elegant: 0.7, authoritative: 0.5, retro: 0.3 },
  'sans-serif': { minimal: 0.7, friendly: 0.4, technical: 0.3 },
  monospace: { technical: 0.9, minimal: 0.4 },
  handwriting: { playful: 0.8, friendly: 0.6 },
  display: { playful: 0.5, retro: 0.4, authoritative: 0.3 }
};

export function moods(font: FontRecord): { mood: string; score: number }[] {
  const score = new Map<Mood, number>(MOODS.map((m) => [m, 0]));
  const add = (m: Mood, v: number) => score.set(m, (score.get(m) ?? 0) + v);
  for (const [m, v] of Object.entries(CATEGORY_MOODS[font.category] ?? {})) add(m as Mood, v);
  if (font.weightClass >= 700) {
    add('authoritative', 0.3);
    add('minimal', -0.1);
  }
  if (font.weightClass <= 300) {
    add('elegant', 0.2);
    add('minimal', 0.2);
  }
  if (font.isItalic) add('elegant', 0.15);
  // Rounded so sums like 0.4 − 0.1 tie with 0.3 and keep the listed order.
  return MOODS.map((mood) => ({ mood, score: Math.round(clamp01(score.get(mood) ?? 0) * 1e6) / 1e6 }))
    .filter((m) => m.score > 0)
    .sort((a, b) => b.score - a.score);
}

const BLOCK_NAMES: Record<string, string> = {
  latin: 'Basic Latin',
  'latin-ext': 'Latin Extended',
  cyrillic: 'Cyrillic',
  'cyrillic-ext': 'Cyrillic Extended',
  greek: 'Greek',
  'greek-ext': 'Greek Extended',
  vietnamese: 'Vietnamese',
  hebrew: 'Hebrew',
  arabic: 'Arabic',
  devanagari: 'Devanagari',
  bengali: 'Bengali',
  tamil: 'Tamil',
  thai: 'Thai',
  korean: 'Hangul',
  japanese: 'Japanese',
  'chinese-simplified': 'Han (Simplified)',
  'chinese-traditional': 'Han (Traditional)',
  math: 'Mathematical Operators',
  symbols: 'Symbols',
  emoji: 'Emoji'
};

export function blockName(subset: string): string {
  return BLOCK_NAMES[subset] ?? subset.replace(/(^|-)([a-z])/g, (_, dash: string, letter: string) => dash + letter.toUpperCase());
}

// Subsets numbered by how many records carry them; ties keep the order first met.
export function unicodeBlocks(records: FontRecord[]): { index: number; name: string }[] {
  const counts = new Map<string, number>();
  for (const r of records) for (const s of r.scriptSupport) counts.set(s, (counts.get(s) ?? 0) + 1);
  return [...counts.entries()]
    .sort((a, b) => b[1] - a[1])
    .map(([subset], index) => ({ index, name: blockName(subset) }));
}

export function fontsCoveringBlock(records: FontRecord[], blockIndex: number): { fontId: string; familyName: string }[] {
  const name = unicodeBlocks(records)[blockIndex]?.name;
  if (name === undefined) return [];
  return records
    .filter((r) => r.scriptSupport.some((s) => blockName(s) === name))
    .map((r) => ({ fontId: r.id, familyName: r.familyName }));
}

const SEVERITY_ORDER: Severity[] = ['error', 'warning', 'info'];

// `measured` is the font as the page measured it, or null when it is not in the catalogue.
export function healthReport(measured: FontRecord | null): HealthReport {
  const issues: HealthIssue[] = [];
  if (!measured) {
    issues.push({ code: 'not-found', severity: 'error', message: 'Font is not in the catalog.' });
  } else {
    const cap = metric(measured.capHeightEm);
    if (!(cap > 0)) {
      issues.push({
        code: 'unloadable',
        severity: 'error',
        message: 'The font file could not be loaded from the CDN for this weight and style.'
      });
    } else {
      const ratio = metric(measured.xHeightEm) / cap;
      if (ratio < 0.45)
        issues.push({
          code: 'small-x-height',
          severity: 'info',
          message: `Low x-height to cap-height ratio (${ratio.toFixed(2)}) — better suited to display sizes than body text.`
        });
    }
    if (measured.scriptSupport.length === 0)
      issues.push({ code: 'no-subsets', severity: 'warning', message: 'No language subsets are declared for this family.' });
  }
  const highestSeverity = SEVERITY_ORDER.find((s) => issues.some((i) => i.severity === s)) ?? null;
  return { issues, healthy: !issues.some((i) => i.severity === 'error'), highestSeverity };
}
