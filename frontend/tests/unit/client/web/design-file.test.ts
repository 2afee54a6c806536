import { describe, expect, it } from 'vitest';
import { designFileFonts } from '$lib/client/web/design-file';

describe('design-file fonts', () => {
  it('collects styles, override tables and font names, most used first', () => {
    const doc = {
      document: {
        children: [
          { style: { fontFamily: ' Inter ', fontPostScriptName: '' } },
          { style: { fontFamily: 'Inter', fontPostScriptName: 'Inter-Bold' } },
          {
            style: { fontFamily: 'Lora' },
            styleOverrideTable: { '1': { fontFamily: 'Inter', fontPostScriptName: 'Inter-Italic' }, '2': 'odd' }
          },
          { fontName: { family: 'Alpha', style: 'Regular' } },
          { fontName: { family: '   ' }, style: 'not an object' }
        ]
      }
    };
    const result = designFileFonts(JSON.stringify(doc), ['inter']);
    expect(result.usages).toEqual([
      { family: 'Inter', postscriptName: 'Inter-Italic', nodeCount: 3, installed: true },
      { family: 'Alpha', postscriptName: null, nodeCount: 1, installed: false },
      { family: 'Lora', postscriptName: null, nodeCount: 1, installed: false }
    ]);
    expect([result.totalFonts, result.missingCount]).toEqual([3, 2]);
  });

  it('walks deep documents without running out of stack', () => {
    const depth = 50_000;
    const content = '{"c":['.repeat(depth) + '{"style":{"fontFamily":"Deep"}}' + ']}'.repeat(depth);
    expect(designFileFonts(content, []).usages).toEqual([{ family: 'Deep', postscriptName: null, nodeCount: 1, installed: false }]);
  });

  it.each([
    ['{not json', "That file isn't valid JSON. Export the Figma file as JSON and try again."],
    ['{"name": "x", "children": []}', 'No font references found. Is this a Figma JSON export?']
  ])('rejects %j', (content, message) => {
    expect(() => designFileFonts(content, [])).toThrow(message);
  });
});
