// @font-face text for catalogue fonts. Family names come from outside, so they are escaped.
import { cssString } from '../css-string';
import type { FontRecord } from '../types';

export const SUBSET_RANGES: Record<string, string> = {
  latin:
    'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+2000-206F,U+2074,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD',
  'latin-ext':
    'U+0100-02AF,U+0304-0308,U+0329,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20CF,U+2113,U+2C60-2C7F,U+A720-A7FF',
  cyrillic: 'U+0301,U+0400-045F,U+0490-0491,U+04B0-04B1,U+2116',
  'cyrillic-ext': 'U+0460-052F,U+1C80-1C88,U+20B4,U+2DE0-2DFF,U+A640-A69F,U+FE2E-FE2F',
  greek: 'U+0370-03FF',
  'greek-ext': 'U+1F00-1FFF',
  vietnamese:
    'U+0102-0103,U+0110-0111,U+0128-0129,U+0168-0169,U+01A0-01A1,U+01AF-01B0,U+0300-0301,U+0303-0304,U+0308-0309,U+0323,U+0329,U+1EA0-1EF9,U+20AB',
  hebrew: 'U+0590-05FF,U+200C-2010,U+20AA,U+25CC,U+FB1D-FB4F',
  arabic: 'U+0600-06FF,U+0750-077F,U+08A0-08FF,U+FB50-FDFF,U+FE70-FEFF',
  thai: 'U+0E01-0E5B,U+200C-200D,U+25CC',
  devanagari: 'U+0900-097F,U+1CD0-1CF9,U+200C-200D,U+20A8,U+25CC,U+A830-A839'
};

function block(font: FontRecord, range?: string): string {
  return [
    '@font-face {',
    `  font-family: ${cssString(font.familyName)};`,
    `  font-style: ${font.isItalic ? 'italic' : 'normal'};`,
    `  font-weight: ${font.weightClass};`,
    '  font-display: swap;',
    `  src: url(${cssString(font.path)}) format("woff2");`,
    ...(range === undefined ? [] : [`  unicode-range: ${range};`]),
    '}'
  ].join('\n');
}

export function fontFaceCss(font: FontRecord): string {
  return block(font);
}

// One block per subset that has a known range, or the plain block when none has.
export function subsetFontFaceCss(font: FontRecord): string {
  const parts = font.scriptSupport
    .filter((s) => s in SUBSET_RANGES)
    .map((s) => `/* ${s} */\n${block(font, SUBSET_RANGES[s])}`);
  return parts.length === 0 ? block(font) : parts.join('\n\n');
}
