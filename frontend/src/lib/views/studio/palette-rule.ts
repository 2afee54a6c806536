// The @font-palette-values rule that lets the specimen name a palette of its family; one
// rule at a time, in a constructed sheet of its own.
import { cssString } from '$lib/client/css-string';
import { paletteRuleName } from './studio-logic';

let sheet: CSSStyleSheet | null = null;

export function setPaletteRule(family: string, index: number | null): void {
  if (typeof CSSStyleSheet === 'undefined' || !('adoptedStyleSheets' in document)) return;
  if (!sheet) {
    sheet = new CSSStyleSheet();
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  }
  while (sheet.cssRules.length) sheet.deleteRule(0);
  if (index === null || !family) return;
  try {
    sheet.insertRule(`@font-palette-values ${paletteRuleName(index)} { font-family: ${cssString(family)}; base-palette: ${index}; }`);
  } catch {
    // An engine without palette rules shows the font's default palette.
  }
}
