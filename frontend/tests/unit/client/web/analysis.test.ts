import { describe, expect, it } from 'vitest';
import type { FontRecord } from '$lib/client/types';
import { buildRecords, webFamilies } from '$lib/client/web/catalogue';
import {
  complement,
  fontsCoveringBlock,
  healthReport,
  moods,
  pairBreakdown,
  representatives,
  similarity,
  unicodeBlocks
} from '$lib/client/web/analysis';

function font(over: Partial<FontRecord> & { subsets?: string[] } = {}): FontRecord {
  const { subsets = ['latin'], ...rest } = over;
  const [r] = buildRecords(webFamilies([{ id: 'f', family: 'F', category: 'serif', type: 'google', weights: [400], styles: ['normal'], subsets, defSubset: subsets[0] ?? '' }]), 'T');
  return { ...r, xHeightEm: 0.5, capHeightEm: 0.7, ...rest };
}

describe('pairing', () => {
  it.each([
    ['serif', 'sans-serif', 1],
    ['serif', 'monospace', 0.65],
    ['sans-serif', 'monospace', 0.7],
    ['display', 'sans-serif', 0.85],
    ['display', 'serif', 0.8],
    ['handwriting', 'sans-serif', 0.75],
    ['handwriting', 'serif', 0.7],
    ['display', 'display', 0.15],
    ['handwriting', 'handwriting', 0.15],
    ['serif', 'serif', 0.4],
    ['display', 'monospace', 0.3]
  ])('%s with %s complements %f both ways', (a, b, v) => {
    expect([complement(a, b), complement(b, a)]).toEqual([v, v]);
  });

  it('scores a measured pair with its reasons', () => {
    const t = font({ familyName: 'Noto Serif', subsets: ['latin', 'greek'] });
    const c = font({ familyName: 'Noto Sans', category: 'sans-serif', weightClass: 600, isVariable: true, xHeightEm: 0.52, capHeightEm: 0.7, subsets: ['latin', 'greek'] });
    const { score, breakdown } = pairBreakdown(t, c, 0.5);
    expect(breakdown).toMatchObject({ complement: 1, superfamilyBonus: 0.15, weightContrast: 1, panoseSim: 1, coverageScore: 1, penalty: 0 });
    expect(breakdown.xHeightScore).toBeCloseTo(2 / 3);
    expect(breakdown.reasons).toEqual(['serif + sans-serif contrast', 'Strong weight contrast', 'Same superfamily', 'Full script overlap', 'Variable axes']);
    expect(score).toBe(1);
  });

  it('uses neutral height terms for a target that could not be measured', () => {
    const t = font({ xHeightEm: 0, capHeightEm: 0, subsets: [] });
    const c = font({ familyName: 'G', weightClass: 550 });
    const { breakdown } = pairBreakdown(t, c, 0.5);
    expect([breakdown.xHeightScore, breakdown.panoseSim, breakdown.coverageScore]).toEqual([0.5, 0.5, 0.5]);
    expect(breakdown.perceptual).toBeCloseTo((0.5 + 0.4 + breakdown.weightContrast + 0.5) / 4);
    expect(breakdown.reasons).toEqual(['Harmonious weight']);
  });

  it('penalises the same family', () => {
    expect(pairBreakdown(font(), font(), 0.5).score).toBe(0);
  });
});

describe('similarity, representatives and moods', () => {
  it('rates alike fonts higher and keeps neutral heights for an unmeasured target', () => {
    const t = font();
    expect(similarity(t, font({ familyName: 'G' }))).toBeCloseTo(1);
    expect(similarity(font({ capHeightEm: 0 }), font({ familyName: 'G' }))).toBeCloseTo(0.3 + 0.125 + 0.075 + 0.3);
    expect(similarity(t, font({ category: 'monospace', isSerif: false, isMono: true, weightClass: 800, xHeightEm: 0.6 }))).toBeCloseTo(0.15);
  });

  it('picks the upright record nearest Regular per family, none for italic-only families', () => {
    const records = buildRecords(
      webFamilies([
        { id: 'a', family: 'A', weights: [300, 500, 700], styles: ['italic', 'normal'] },
        { id: 'b', family: 'B', weights: [400], styles: ['italic'] }
      ]),
      'T'
    );
    expect(representatives(records).map((r) => r.id)).toEqual(['web:a:300:normal']);
  });

  it.each([
    [{ category: 'serif' as const }, [['elegant', 0.7], ['authoritative', 0.5], ['retro', 0.3]]],
    [{ category: 'monospace' as const, weightClass: 700 }, [['technical', 0.9], ['authoritative', 0.3], ['minimal', 0.3]]],
    [{ category: 'sans-serif' as const, weightClass: 300, isItalic: true }, [['minimal', 0.9], ['friendly', 0.4], ['elegant', 0.35], ['technical', 0.3]]]
  ])('moods of %j', (over, expected) => {
    const got = moods(font(over)).map((m) => [m.mood, Math.round(m.score * 100) / 100]);
    expect(got).toEqual(expected);
  });
});

describe('blocks and health', () => {
  const records = [
    font({ id: 'a', subsets: ['cyrillic-ext', 'latin'] }),
    font({ id: 'b', subsets: ['latin', 'old-north-arabian'] }),
    font({ id: 'c', subsets: ['cyrillic-ext'] })
  ];

  it('numbers blocks by use, ties in the order met', () => {
    expect(unicodeBlocks(records)).toEqual([
      { index: 0, name: 'Cyrillic Extended' },
      { index: 1, name: 'Basic Latin' },
      { index: 2, name: 'Old-North-Arabian' }
    ]);
    expect(fontsCoveringBlock(records, 1).map((f) => f.fontId)).toEqual(['a', 'b']);
    expect(fontsCoveringBlock(records, 3)).toEqual([]);
  });

  it.each([
    [null, ['not-found'], false, 'error'],
    [font({ capHeightEm: 0, xHeightEm: 0 }), ['unloadable'], false, 'error'],
    [font({ xHeightEm: 0.3, capHeightEm: 0.7, subsets: [] }), ['small-x-height', 'no-subsets'], true, 'warning'],
    [font(), [], true, null]
  ])('health of %#', (measured, codes, healthy, worst) => {
    const report = healthReport(measured);
    expect([report.issues.map((i) => i.code), report.healthy, report.highestSeverity]).toEqual([codes, healthy, worst]);
  });

  it('gives the ratio with two decimals', () => {
    expect(healthReport(font({ xHeightEm: 0.3, capHeightEm: 0.7 })).issues[0].message).toBe(
      'Low x-height to cap-height ratio (0.43) — better suited to display sizes than body text.'
    );
  });
});
