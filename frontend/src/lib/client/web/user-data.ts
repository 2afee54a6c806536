// Clearing and importing the stored user data. Both keep what the user made: import adds, clear
// forgets only the library list and the active fonts.
import { isDesktopDocument, readDesktopDocument } from './desktop-document';
import { API_KEY_SETTING } from './secret';
import { emptyState, overlayState, textId, type WebState } from './state';

export interface ImportSummary {
  collectionsCreated: number;
  tagsCreated: number;
  favoritesAdded: number;
  samplesSet: number;
  fontsResolved: number;
  fontsMissing: number;
}

export function clearLibrary(state: WebState): void {
  state.library = [];
  state.active = [];
}

export const NOTHING_IMPORTED: ImportSummary = {
  collectionsCreated: 0,
  tagsCreated: 0,
  favoritesAdded: 0,
  samplesSet: 0,
  fontsResolved: 0,
  fontsMissing: 0
};

// Entries that are not ids (a hand-edited or foreign file) are passed over.
function addMissing(list: string[], items: unknown[]): number {
  let added = 0;
  for (const item of items) {
    if (typeof item !== 'string' || list.includes(item)) continue;
    list.push(item);
    added++;
  }
  return added;
}

// Lays an exported document onto the current state without losing anything made since.
// A backup of the desktop app is read in its own form first.
export function mergeImport(state: WebState, document: unknown, known: (fontId: string) => boolean): ImportSummary {
  const desktop = isDesktopDocument(document) ? readDesktopDocument(document, known) : null;
  const file = overlayState(desktop ? desktop.document : document);
  const result = { ...NOTHING_IMPORTED };
  if (desktop) {
    result.fontsResolved = desktop.resolved;
    result.fontsMissing = desktop.missing;
  }
  for (const id of file.library) {
    if (typeof id !== 'string') continue;
    if (known(id)) result.fontsResolved++;
    else result.fontsMissing++;
  }
  addMissing(state.library, file.library);

  const collectionIds = new Map<string, string>();
  for (const c of file.collections) {
    if (c === null || typeof c !== 'object' || typeof c.name !== 'string') continue;
    const type = c.type === 'smart' ? 'smart' : 'static';
    const parentId = (c.parentId !== null && collectionIds.get(c.parentId)) || null;
    let target = state.collections.find((x) => x.name === c.name && x.type === type && x.parentId === parentId);
    if (!target) {
      target = { id: textId('col'), name: c.name, type, parentId, ruleJson: typeof c.ruleJson === 'string' ? c.ruleJson : null };
      state.collections.push(target);
      state.collectionFonts[target.id] = [];
      result.collectionsCreated++;
    }
    collectionIds.set(c.id, target.id);
    const fonts = file.collectionFonts[c.id];
    if (Array.isArray(fonts)) addMissing((state.collectionFonts[target.id] ??= []), fonts);
  }

  const tagIds = new Map<string, string>();
  for (const t of file.tags) {
    if (t === null || typeof t !== 'object' || typeof t.name !== 'string') continue;
    let target = state.tags.find((x) => x.name === t.name);
    if (!target) {
      target = { id: textId('tag'), name: t.name, color: typeof t.color === 'string' && t.color ? t.color : '#8b8b8b' };
      state.tags.push(target);
      result.tagsCreated++;
    }
    tagIds.set(t.id, target.id);
  }
  for (const [fontId, ids] of Object.entries(file.fontTags)) {
    if (!Array.isArray(ids)) continue;
    const mapped = ids.map((id) => tagIds.get(id)).filter((id): id is string => id !== undefined);
    if (mapped.length > 0) addMissing((state.fontTags[fontId] ??= []), mapped);
  }

  result.favoritesAdded = addMissing(state.favorites, file.favorites);

  for (const [key, value] of Object.entries(file.settings)) {
    if (key === API_KEY_SETTING || typeof value !== 'string') continue;
    if (key.startsWith('sample:')) {
      if (state.settings[key] !== value) result.samplesSet++;
      state.settings[key] = value;
    } else if (!(key in state.settings)) {
      state.settings[key] = value;
    }
  }
  if (file.sampleText !== '' && state.sampleText !== file.sampleText) {
    state.sampleText = file.sampleText;
    result.samplesSet++;
  }
  for (const [fontId, type] of Object.entries(file.licenses))
    if (!(fontId in state.licenses) && typeof type === 'string') state.licenses[fontId] = type;
  return result;
}

// The document a backup export writes: everything but the identification key.
export function exportDocument(state: WebState): string {
  const copy: WebState = { ...emptyState(), ...state, settings: { ...state.settings } };
  delete copy.settings[API_KEY_SETTING];
  return JSON.stringify(copy, null, 2);
}
