// Makes any catalog font usable as a CSS family. Faces live as rules of one shared style
// sheet; only the most recently requested ones are kept, so long scrolls hold a bounded
// number of font files.
import { cssString } from './css-string';
import { toAssetUrl } from './capabilities';

export const PREVIEW_FACE_CAPACITY = 192;

// What the registry needs of a style sheet; a constructed CSSStyleSheet in the page.
export interface RuleSheet {
  readonly cssRules: { readonly length: number };
  insertRule(rule: string, index?: number): number;
  deleteRule(index: number): void;
}

export function previewFamilyName(id: string): string {
  return `zelk-${id.replace(/[^A-Za-z0-9_-]/g, '-')}`;
}

export class PreviewFaceRegistry {
  readonly #faces = new Map<string, { family: string; sheetIndex: number }>();
  // Map order is the recency list: least recently used first.
  readonly #sheet: () => RuleSheet | null;
  readonly #capacity: number;
  readonly #url: (path: string) => string;

  constructor(sheet: () => RuleSheet | null, capacity = PREVIEW_FACE_CAPACITY, url = toAssetUrl) {
    this.#sheet = sheet;
    this.#capacity = capacity;
    this.#url = (path) => url(path);
  }

  get size(): number {
    return this.#faces.size;
  }

  // Ids from least to most recently used, with their rule positions.
  entries(): [string, { family: string; sheetIndex: number }][] {
    return [...this.#faces].map(([id, face]) => [id, { ...face }]);
  }

  ensure(id: string, path: string): string {
    const known = this.#faces.get(id);
    if (known) {
      this.#faces.delete(id);
      this.#faces.set(id, known);
      return known.family;
    }
    const family = previewFamilyName(id);
    const sheet = this.#sheet();
    let sheetIndex = -1;
    if (sheet) {
      const rule = `@font-face { font-family: ${cssString(family)}; src: url(${cssString(this.#url(path))}); font-display: swap; }`;
      try {
        sheetIndex = sheet.insertRule(rule, sheet.cssRules.length);
      } catch {
        sheetIndex = -1;
      }
    }
    this.#faces.set(id, { family, sheetIndex });
    while (this.#faces.size > this.#capacity) this.#evictOldest(sheet);
    return family;
  }

  #evictOldest(sheet: RuleSheet | null) {
    const [id, face] = this.#faces.entries().next().value!;
    this.#faces.delete(id);
    if (face.sheetIndex < 0) return;
    try {
      sheet?.deleteRule(face.sheetIndex);
    } catch {
      // The rule is gone already; the id is forgotten all the same.
    }
    for (const other of this.#faces.values()) if (other.sheetIndex > face.sheetIndex) other.sheetIndex -= 1;
  }
}

let pageSheet: CSSStyleSheet | null | undefined;

// Created and adopted on first use; none where the document cannot adopt sheets.
function previewSheet(): CSSStyleSheet | null {
  if (pageSheet !== undefined) return pageSheet;
  if (typeof document === 'undefined' || !('adoptedStyleSheets' in document)) return (pageSheet = null);
  pageSheet = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, pageSheet];
  return pageSheet;
}

const registry = new PreviewFaceRegistry(previewSheet);
// The font's own family per preview family, for files that leave the page (exported SVG).
const ownFamilies = new Map<string, string>();

// `familyName`, when given, is remembered as the face's own family name.
export function ensurePreviewFace(id: string, path: string, familyName?: string): string {
  const family = registry.ensure(id, path);
  if (familyName) ownFamilies.set(family, familyName);
  return family;
}

export function ensurePreviewFaces(list: readonly { id: string; path: string; familyName?: string }[]): void {
  for (const { id, path, familyName } of list) ensurePreviewFace(id, path, familyName);
}

export function ownFamilyOf(previewFamily: string): string | undefined {
  return ownFamilies.get(previewFamily);
}
