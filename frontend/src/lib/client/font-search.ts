// The Library's search rule, the one native list_fonts applies: a query matches a font when,
// trimmed of white space and folded, it is empty or found within one of the font's family,
// style, full or PostScript name, folded the same way. Folding decomposes compatibility forms
// (the "fi" ligature is f and i), lower-, upper- then lower-cases (ß and ẞ match "ss", final
// sigma matches sigma) and drops nonspacing marks, so "cafe" finds "Café". The native side
// folds with the very same steps; tests/fixtures/font_search_cases.json holds both to it.
import type { FontRecord } from './types';

export type SearchNames = Pick<FontRecord, 'familyName' | 'subfamilyName' | 'fullName' | 'postscriptName'>;

const ASCII = /^[\0-\x7f]*$/;
const NONSPACING_MARKS = /\p{Mn}/gu;
const WHITE_SPACE_ENDS = /^\p{White_Space}+|\p{White_Space}+$/gu;
// Between the names of one font in its hay: a nonspacing mark, which folding drops from names
// and keys alike, so no key ever matches across two names.
const NAME_SEPARATOR = '\u0300';

export function foldForSearch(text: string): string {
  if (ASCII.test(text)) return text.toLowerCase();
  // Case mapping may compose or add marks again (İ lowers to i and a dot above).
  const cased = text.normalize('NFKD').toLowerCase().toUpperCase().toLowerCase().normalize('NFKD');
  return cased.replace(NONSPACING_MARKS, '').replaceAll('ς', 'σ');
}

// The query as it is compared; '' when it holds only white space.
export function searchKey(query: string): string {
  return foldForSearch(query.replace(WHITE_SPACE_ENDS, ''));
}

// A font's folded names in one text, to fold them once and match every key typed after.
export function searchHay(font: SearchNames): string {
  return [font.familyName, font.subfamilyName, font.fullName, font.postscriptName]
    .map((name) => foldForSearch(name ?? ''))
    .join(NAME_SEPARATOR);
}

// `key` as searchKey gives it.
export function hayMatches(hay: string, key: string): boolean {
  return key === '' || hay.includes(key);
}

export function fontMatches(font: SearchNames, query: string): boolean {
  return hayMatches(searchHay(font), searchKey(query));
}
