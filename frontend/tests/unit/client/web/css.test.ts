import { describe, expect, it } from 'vitest';
import { buildRecords, webFamilies } from '$lib/client/web/catalogue';
import { fontFaceCss, subsetFontFaceCss } from '$lib/client/web/css';

const record = (family: string, subsets: string[]) =>
  buildRecords(
    webFamilies([{ id: 'f', family, category: 'serif', type: 'google', weights: [700], styles: ['italic'], subsets, defSubset: subsets[0] ?? '' }]),
    'T'
  )[0];

describe('font-face text', () => {
  it('writes the block for a font with an escaped family name', () => {
    expect(fontFaceCss(record('Evil"; } body { x: "', ['latin']))).toBe(
      [
        '@font-face {',
        '  font-family: "Evil\\"; } body { x: \\"";',
        '  font-style: italic;',
        '  font-weight: 700;',
        '  font-display: swap;',
        '  src: url("https://cdn.jsdelivr.net/fontsource/fonts/f@latest/latin-700-italic.woff2") format("woff2");',
        '}'
      ].join('\n')
    );
  });

  it('writes one block per known subset, or the plain block when none is known', () => {
    const css = subsetFontFaceCss(record('S', ['greek', 'klingon', 'latin']));
    expect(css.split('\n\n').map((b) => b.split('\n')[0])).toEqual(['/* greek */', '/* latin */']);
    expect(css).toContain('  unicode-range: U+0370-03FF;\n}');
    const plain = record('S', ['klingon']);
    expect(subsetFontFaceCss(plain)).toBe(fontFaceCss(plain));
  });
});
