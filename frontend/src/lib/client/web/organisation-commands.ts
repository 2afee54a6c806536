// Commands over the stored user data: favorites, collections, tags, settings, profiles, active ids.
import type { ActivationProfile } from '../types';
import { num, str, strList, type Args, type WebOrganisation } from './organisation';
import { API_KEY_SETTING } from './secret';
import type { WebServices } from './services';
import { textId } from './state';
import { clearLibrary as clearLists } from './user-data';

const RECENT_LIMIT = 200;
const DEFAULT_TAG_COLOUR = '#8b8b8b';

// The answer of a command that changed the stored data: saved before it is answered.
function changed(s: WebServices): null;
function changed<T>(s: WebServices, value: T): T;
function changed(s: WebServices, value: unknown = null): unknown {
  s.store.changed();
  return value;
}

const tagOf = (org: WebOrganisation, t: { id: string; name: string; color: string }) => ({ id: org.handles.of(t.id), name: t.name, color: t.color });

export const setSetting = async (s: WebServices, a: Args) => {
  const input = (a.input ?? {}) as Args;
  const key = str(input.key);
  if (key === '') return null;
  const value = str(input.value);
  s.store.state.settings[key] = key === API_KEY_SETTING ? await s.org.sealer.seal(value) : value;
  return changed(s);
};

export const getSetting = async (s: WebServices, a: Args) => {
  const stored = s.store.state.settings[str(a.key)];
  if (stored === undefined) return null;
  if (str(a.key) !== API_KEY_SETTING) return stored;
  // A sealed key whose browser key is gone cannot be read: it counts as never set, and the
  // settings read after it still load.
  return s.org.sealer.open(stored).catch(() => null);
};

export const setSampleText = async (s: WebServices, a: Args) => {
  s.store.state.settings[`sample:${str(a.fontId)}`] = str(a.text);
  return changed(s);
};

export const getSampleText = async (s: WebServices, a: Args) => s.store.state.settings[`sample:${str(a.fontId)}`] ?? null;

export const setFontLicense = async (s: WebServices, a: Args) => {
  const type = str(a.licenseType);
  if (type === '') return null;
  s.store.state.licenses[str(a.id)] = type;
  return changed(s);
};

export const toggleFavorite = async (s: WebServices, a: Args) => {
  const favorites = s.store.state.favorites;
  const id = str(a.fontId);
  const at = favorites.indexOf(id);
  if (at >= 0) favorites.splice(at, 1);
  else favorites.push(id);
  return changed(s, at < 0);
};

export const isFavorite = async (s: WebServices, a: Args) => s.store.state.favorites.includes(str(a.fontId));

export const listFavorites = async (s: WebServices) => [...s.store.state.favorites];

export const markFontViewed = async (s: WebServices, a: Args) => {
  const id = str(a.fontId);
  const state = s.store.state;
  state.recentlyViewed = [id, ...state.recentlyViewed.filter((x) => x !== id)].slice(0, RECENT_LIMIT);
  return changed(s);
};

export const listRecentlyViewed = async (s: WebServices, a: Args) => {
  const limit = num(a.limit);
  const recent = s.store.state.recentlyViewed;
  return limit === undefined ? [...recent] : recent.slice(0, limit);
};

export const listCollections = async ({ org, store }: WebServices, a: Args) => {
  const parent = org.collection(a.parentId)?.id ?? null;
  return store.state.collections
    .filter((c) => c.parentId === parent)
    .map((c) => ({
      id: org.handles.of(c.id),
      name: c.name,
      type: c.type,
      parentId: c.parentId === null ? null : org.handles.of(c.parentId),
      ruleJson: c.ruleJson
    }));
};

export const createCollection = async (s: WebServices, a: Args) => {
  const id = textId('col');
  s.store.state.collections.push({
    id,
    name: str(a.name),
    type: a.collectionType === 'smart' ? 'smart' : 'static',
    parentId: s.org.collection(a.parentId)?.id ?? null,
    ruleJson: typeof a.ruleJson === 'string' ? a.ruleJson : null
  });
  s.store.state.collectionFonts[id] = [];
  return changed(s, s.org.handles.of(id));
};

export const renameCollection = async (s: WebServices, a: Args) => {
  const c = s.org.collection(a.id);
  if (!c) return null;
  c.name = str(a.name);
  return changed(s);
};

export const deleteCollection = async (s: WebServices, a: Args) => {
  const c = s.org.collection(a.id);
  if (!c) return null;
  const state = s.store.state;
  state.collections = state.collections.filter((x) => x !== c);
  delete state.collectionFonts[c.id];
  for (const child of state.collections) if (child.parentId === c.id) child.parentId = null;
  return changed(s);
};

// How many were new; one font's command answers nothing.
function addToCollection(s: WebServices, a: Args, ids: string[]): number {
  const c = s.org.collection(a.collectionId);
  if (!c) return 0;
  return changed(s, s.org.addTo((s.store.state.collectionFonts[c.id] ??= []), ids));
}

export const addFontToCollection = async (s: WebServices, a: Args) => {
  addToCollection(s, a, [str(a.fontId)]);
  return null;
};

export const addFontsToCollection = async (s: WebServices, a: Args) => addToCollection(s, a, strList(a.fontIds));

export const removeFontFromCollection = async (s: WebServices, a: Args) => {
  const c = s.org.collection(a.collectionId);
  if (!c) return null;
  const fonts = s.store.state.collectionFonts;
  fonts[c.id] = (fonts[c.id] ?? []).filter((x) => x !== str(a.fontId));
  return changed(s);
};

export const listTags = async ({ org, store }: WebServices) => store.state.tags.map((t) => tagOf(org, t));

export const createTag = async (s: WebServices, a: Args) => {
  const id = textId('tag');
  s.store.state.tags.push({ id, name: str(a.name), color: str(a.color) || DEFAULT_TAG_COLOUR });
  return changed(s, s.org.handles.of(id));
};

export const deleteTag = async (s: WebServices, a: Args) => {
  const t = s.org.tag(a.id);
  if (!t) return null;
  const state = s.store.state;
  state.tags = state.tags.filter((x) => x !== t);
  for (const [font, ids] of Object.entries(state.fontTags)) state.fontTags[font] = ids.filter((x) => x !== t.id);
  return changed(s);
};

function applyTagTo(s: WebServices, a: Args, fonts: string[]): number {
  const t = s.org.tag(a.tagId);
  if (!t) return 0;
  let added = 0;
  for (const font of fonts) added += s.org.addTo((s.store.state.fontTags[font] ??= []), [t.id]);
  return changed(s, added);
}

export const applyTag = async (s: WebServices, a: Args) => {
  applyTagTo(s, a, [str(a.fontId)]);
  return null;
};

export const applyTagToFonts = async (s: WebServices, a: Args) => applyTagTo(s, a, strList(a.fontIds));

function removeTagFrom(s: WebServices, a: Args, fonts: string[]): number {
  const t = s.org.tag(a.tagId);
  if (!t) return 0;
  const fontTags = s.store.state.fontTags;
  let removed = 0;
  for (const font of fonts) {
    const ids = fontTags[font] ?? [];
    if (!ids.includes(t.id)) continue;
    fontTags[font] = ids.filter((x) => x !== t.id);
    removed++;
  }
  return changed(s, removed);
}

export const removeTag = async (s: WebServices, a: Args) => {
  removeTagFrom(s, a, [str(a.fontId)]);
  return null;
};

export const removeTagFromFonts = async (s: WebServices, a: Args) => removeTagFrom(s, a, strList(a.fontIds));

export const listTagsForFont = async ({ org, store }: WebServices, a: Args) => {
  const ids = store.state.fontTags[str(a.fontId)] ?? [];
  return store.state.tags.filter((t) => ids.includes(t.id)).map((t) => tagOf(org, t));
};

export const listActivationProfiles = async (s: WebServices) => s.org.profiles();

export const saveActivationProfile = async (s: WebServices, a: Args) => {
  const profile = { ...((a.profile ?? {}) as ActivationProfile) };
  if (str(profile.id) === '') profile.id = `profile-${Date.now()}`;
  const profiles = s.org.profiles();
  const at = profiles.findIndex((p) => p.id === profile.id);
  if (at >= 0) profiles[at] = profile;
  else profiles.push(profile);
  s.org.saveProfiles(profiles);
  return changed(s, profile);
};

export const deleteActivationProfile = async (s: WebServices, a: Args) => {
  s.org.saveProfiles(s.org.profiles().filter((p) => p.id !== str(a.id)));
  return changed(s);
};

function deactivate(s: WebServices, ids: string[]): number {
  const state = s.store.state;
  const before = state.active.length;
  state.active = state.active.filter((x) => !ids.includes(x));
  return before - state.active.length;
}

export const deactivateFont = async (s: WebServices, a: Args) => {
  deactivate(s, [str(a.id)]);
  return changed(s);
};

export const deactivateFonts = async (s: WebServices, a: Args) => changed(s, deactivate(s, strList(a.ids)));

export const deactivateAllFonts = async (s: WebServices) => {
  const count = s.store.state.active.length;
  s.store.state.active = [];
  return changed(s, count);
};

export const isFontActive = async (s: WebServices, a: Args) => s.store.state.active.includes(str(a.id));

export const listActiveFonts = async (s: WebServices) => [...s.store.state.active];

export const clearLibrary = async (s: WebServices) => {
  clearLists(s.store.state);
  return changed(s);
};

// Nothing of these exists in a page: no source folders, no duplicate files, no palettes read.
export const nothingListed = async () => [];

export const syncStatus = async () => ({ enabled: false, folder: null, machineId: '' });

export const disableSync = async () => null;

// No vault here: asked first by the vault actions, whose next step names the desktop app.
export const vaultIsSource = async () => false;

export const embeddingSource = async () => 'heuristic' as const;
