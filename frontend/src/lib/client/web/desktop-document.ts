// Backups written by the desktop app, read into the browser's shape. Fonts are matched by id as the
// desktop import matches them: ids the web catalogue lacks are counted as missing and left out.
import type { WebCollection, WebState, WebTag } from './state';

export interface DesktopImport {
  document: Partial<WebState>;
  resolved: number;
  missing: number;
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

export function isDesktopDocument(document: unknown): document is Record<string, unknown> {
  return isObject(document) && typeof document.formatVersion === 'number';
}

export function readDesktopDocument(document: Record<string, unknown>, known: (fontId: string) => boolean): DesktopImport {
  const version = document.formatVersion as number;
  if (version > 1) throw new Error(`export format version ${version} is newer than this build supports (1)`);
  const seen = new Map<string, boolean>();
  const keep = (id: unknown): id is string => {
    if (typeof id !== 'string') return false;
    if (!seen.has(id)) seen.set(id, known(id));
    return seen.get(id)!;
  };

  const collections: WebCollection[] = [];
  const collectionFonts: Record<string, string[]> = {};
  for (const c of list(document.collections).filter(isObject)) {
    if (typeof c.name !== 'string') continue;
    const id = `desktop-${String(c.oldId)}`;
    collections.push({
      id,
      name: c.name,
      type: c.type === 'smart' ? 'smart' : 'static',
      parentId: c.oldParentId === null || c.oldParentId === undefined ? null : `desktop-${String(c.oldParentId)}`,
      ruleJson: typeof c.ruleJson === 'string' ? c.ruleJson : null
    });
    collectionFonts[id] = list(c.fontIds).filter(keep);
  }

  const tags: WebTag[] = [];
  const fontTags: Record<string, string[]> = {};
  list(document.tags)
    .filter(isObject)
    .forEach((t, i) => {
      if (typeof t.name !== 'string') return;
      const id = `desktop-tag-${i}`;
      tags.push({ id, name: t.name, color: typeof t.color === 'string' ? t.color : '' });
      for (const font of list(t.fontIds).filter(keep)) (fontTags[font] ??= []).push(id);
    });

  const favorites = list(document.favorites)
    .map((f) => (Array.isArray(f) ? f[0] : f))
    .filter(keep);
  const settings: Record<string, string> = {};
  for (const sample of list(document.samples))
    if (Array.isArray(sample) && keep(sample[0]) && typeof sample[1] === 'string') settings[`sample:${sample[0]}`] = sample[1];

  const resolved = [...seen.values()].filter(Boolean).length;
  return { document: { collections, collectionFonts, tags, fontTags, favorites, settings }, resolved, missing: seen.size - resolved };
}
