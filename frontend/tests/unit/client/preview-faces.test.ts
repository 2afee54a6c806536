import { describe, expect, it } from 'vitest';
import { PreviewFaceRegistry, previewFamilyName, type RuleSheet } from '$lib/client/preview-faces';

// A style sheet that keeps its rules as text, so positions can be checked.
class TextSheet implements RuleSheet {
  rules: string[] = [];
  get cssRules() {
    return this.rules;
  }
  insertRule(rule: string, index = 0) {
    this.rules.splice(index, 0, rule);
    return index;
  }
  deleteRule(index: number) {
    if (index >= this.rules.length) throw new Error('no rule there');
    this.rules.splice(index, 1);
  }
}

const url = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;
const registryOf = (sheet: TextSheet) => new PreviewFaceRegistry(() => sheet, 192, url);

describe('previewFamilyName', () => {
  it.each([
    ['abc123', 'zelk-abc123'],
    ['abc#2', 'zelk-abc-2'],
    ['A_b-C', 'zelk-A_b-C'],
    ['a b.c/d', 'zelk-a-b-c-d'],
    ['é', 'zelk--']
  ])('%s → %s', (id, family) => expect(previewFamilyName(id)).toBe(family));
});

describe('preview-face registry', () => {
  it('writes one @font-face rule per face with the asset URL', () => {
    const sheet = new TextSheet();
    expect(registryOf(sheet).ensure('f1', '/fonts/a b.ttf')).toBe('zelk-f1');
    expect(sheet.rules).toEqual([
      '@font-face { font-family: "zelk-f1"; src: url("asset://localhost/%2Ffonts%2Fa%20b.ttf"); font-display: swap; }'
    ]);
  });

  it('evicts the least recently used face at the 193rd and shifts later rule positions', () => {
    const sheet = new TextSheet();
    const registry = registryOf(sheet);
    for (let i = 0; i < 192; i++) registry.ensure(`f${i}`, `/f${i}.ttf`);
    registry.ensure('f193', '/f193.ttf');
    const entries = registry.entries();
    expect(entries).toHaveLength(192);
    expect(entries.map(([id]) => id)).not.toContain('f0');
    expect(sheet.rules).toHaveLength(192);
    expect(sheet.rules.some((r) => r.includes('"zelk-f0"'))).toBe(false);
    // Every recorded position still names its own rule.
    for (const [id, face] of entries) expect(sheet.rules[face.sheetIndex]).toContain(`"zelk-${id}"`);
    expect(entries.find(([id]) => id === 'f1')![1].sheetIndex).toBe(0);
  });

  it('keeps a face asked for again just before the overflow', () => {
    const sheet = new TextSheet();
    const registry = registryOf(sheet);
    for (let i = 0; i < 192; i++) registry.ensure(`f${i}`, `/f${i}.ttf`);
    registry.ensure('f0', '/f0.ttf');
    registry.ensure('f193', '/f193.ttf');
    const ids = registry.entries().map(([id]) => id);
    expect(ids).toContain('f0');
    expect(ids).not.toContain('f1');
    expect(ids.at(-2)).toBe('f0');
  });

  it('keeps the first rule when an id comes back with another path', () => {
    const sheet = new TextSheet();
    const registry = registryOf(sheet);
    registry.ensure('f1', '/old.ttf');
    expect(registry.ensure('f1', '/new.ttf')).toBe('zelk-f1');
    expect(sheet.rules).toHaveLength(1);
    expect(sheet.rules[0]).toContain('%2Fold.ttf');
  });

  it('forgets an evicted id even when its rule cannot be deleted', () => {
    const sheet = new TextSheet();
    const registry = registryOf(sheet);
    for (let i = 0; i < 192; i++) registry.ensure(`f${i}`, `/f${i}.ttf`);
    sheet.rules.length = 0;
    expect(() => registry.ensure('f193', '/f193.ttf')).not.toThrow();
    expect(registry.entries().map(([id]) => id)).not.toContain('f0');
  });

  it('registers faces without a sheet (no adopted style sheets)', () => {
    const registry = new PreviewFaceRegistry(() => null, 2, url);
    ['a', 'b', 'c'].forEach((id) => registry.ensure(id, `/${id}.ttf`));
    expect(registry.entries().map(([id, face]) => [id, face.sheetIndex])).toEqual([
      ['b', -1],
      ['c', -1]
    ]);
  });
});
