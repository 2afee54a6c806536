// Commands over the stored user data: favorites, collections, tags, settings, profiles, active ids.
import type { ActivationProfile } from '../types';
import { API_KEY_SETTING, SettingSealer } from './secret';
import { textId, type WebStateStore } from './state';
import { clearLibrary } from './user-data';

export type Args = Record<string, unknown>;
export const str = (v: unknown): string => (typeof v === 'string' ? v : '');
export const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);
export const strList = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

const RECENT_LIMIT = 200;
const PROFILES_SETTING = 'activation-profiles';
const DEFAULT_TAG_COLOUR = '#8b8b8b';

// Integer handles for text ids, as the native commands speak of collections and tags; per page only.
export class Handles {
  private byText = new Map<string, number>();
  private byNumber = new Map<number, string>();

  of(text: string): number {
    let n = this.byText.get(text);
    if (n === undefined) {
      n = this.byText.size + 1;
      this.byText.set(text, n);
      this.byNumber.set(n, text);
    }
    return n;
  }

  text(handle: unknown): string | undefined {
    const n = num(handle);
    return n === undefined ? undefined : this.byNumber.get(n);
  }
}

export class WebOrganisation {
  readonly handles = new Handles();

  constructor(
    private readonly store: WebStateStore,
    private readonly sealer: SettingSealer
  ) {}

  private get s() {
    return this.store.state;
  }

  private collection(handle: unknown) {
    const id = this.handles.text(handle);
    return this.s.collections.find((c) => c.id === id);
  }

  private tag(handle: unknown) {
    const id = this.handles.text(handle);
    return this.s.tags.find((t) => t.id === id);
  }

  // The font ids of the collection behind a handle; [] for a handle this page does not know.
  fontsOf(handle: unknown): string[] {
    const c = this.collection(handle);
    return c ? [...(this.s.collectionFonts[c.id] ?? [])] : [];
  }

  profile(id: string): ActivationProfile | undefined {
    return this.profiles().find((p) => p.id === id);
  }

  private profiles(): ActivationProfile[] {
    const text = this.s.settings[PROFILES_SETTING];
    return text === undefined ? [] : (JSON.parse(text) as ActivationProfile[]);
  }

  private saveProfiles(profiles: ActivationProfile[]): void {
    this.s.settings[PROFILES_SETTING] = JSON.stringify(profiles);
  }

  private addTo(list: string[], ids: string[]): number {
    let added = 0;
    for (const id of ids)
      if (!list.includes(id)) {
        list.push(id);
        added++;
      }
    return added;
  }

  // Answers the command, or undefined when it is not one of these.
  async run(command: string, a: Args): Promise<{ value: unknown } | undefined> {
    const s = this.s;
    const changed = (value: unknown = null) => {
      this.store.changed();
      return { value };
    };
    const read = (value: unknown) => ({ value });
    switch (command) {
      case 'set_setting': {
        const input = (a.input ?? {}) as Args;
        const key = str(input.key);
        if (key === '') return read(null);
        const value = str(input.value);
        s.settings[key] = key === API_KEY_SETTING ? await this.sealer.seal(value) : value;
        return changed();
      }
      case 'get_setting': {
        const stored = s.settings[str(a.key)];
        if (stored === undefined) return read(null);
        if (str(a.key) !== API_KEY_SETTING) return read(stored);
        // A sealed key whose browser key is gone cannot be read: it counts as never set, and the
        // settings read after it still load.
        return read(await this.sealer.open(stored).catch(() => null));
      }
      case 'set_sample_text':
        s.settings[`sample:${str(a.fontId)}`] = str(a.text);
        return changed();
      case 'get_sample_text':
        return read(s.settings[`sample:${str(a.fontId)}`] ?? null);
      case 'set_font_license': {
        const type = str(a.licenseType);
        if (type === '') return read(null);
        s.licenses[str(a.id)] = type;
        return changed();
      }
      case 'toggle_favorite': {
        const id = str(a.fontId);
        const at = s.favorites.indexOf(id);
        if (at >= 0) s.favorites.splice(at, 1);
        else s.favorites.push(id);
        return changed(at < 0);
      }
      case 'is_favorite':
        return read(s.favorites.includes(str(a.fontId)));
      case 'list_favorites':
        return read([...s.favorites]);
      case 'mark_font_viewed': {
        const id = str(a.fontId);
        s.recentlyViewed = [id, ...s.recentlyViewed.filter((x) => x !== id)].slice(0, RECENT_LIMIT);
        return changed();
      }
      case 'list_recently_viewed': {
        const limit = num(a.limit);
        return read(limit === undefined ? [...s.recentlyViewed] : s.recentlyViewed.slice(0, limit));
      }
      case 'list_collections': {
        const parent = this.collection(a.parentId)?.id ?? null;
        return read(
          s.collections
            .filter((c) => c.parentId === parent)
            .map((c) => ({
              id: this.handles.of(c.id),
              name: c.name,
              type: c.type,
              parentId: c.parentId === null ? null : this.handles.of(c.parentId),
              ruleJson: c.ruleJson
            }))
        );
      }
      case 'create_collection': {
        const id = textId('col');
        s.collections.push({
          id,
          name: str(a.name),
          type: a.collectionType === 'smart' ? 'smart' : 'static',
          parentId: this.collection(a.parentId)?.id ?? null,
          ruleJson: typeof a.ruleJson === 'string' ? a.ruleJson : null
        });
        s.collectionFonts[id] = [];
        return changed(this.handles.of(id));
      }
      case 'rename_collection': {
        const c = this.collection(a.id);
        if (!c) return read(null);
        c.name = str(a.name);
        return changed();
      }
      case 'delete_collection': {
        const c = this.collection(a.id);
        if (!c) return read(null);
        s.collections = s.collections.filter((x) => x !== c);
        delete s.collectionFonts[c.id];
        for (const child of s.collections) if (child.parentId === c.id) child.parentId = null;
        return changed();
      }
      case 'add_font_to_collection':
      case 'add_fonts_to_collection': {
        const c = this.collection(a.collectionId);
        if (!c) return read(command === 'add_fonts_to_collection' ? 0 : null);
        const ids = command === 'add_font_to_collection' ? [str(a.fontId)] : strList(a.fontIds);
        const added = this.addTo((s.collectionFonts[c.id] ??= []), ids);
        return changed(command === 'add_fonts_to_collection' ? added : null);
      }
      case 'remove_font_from_collection': {
        const c = this.collection(a.collectionId);
        if (!c) return read(null);
        s.collectionFonts[c.id] = (s.collectionFonts[c.id] ?? []).filter((x) => x !== str(a.fontId));
        return changed();
      }
      case 'list_tags':
        return read(s.tags.map((t) => ({ id: this.handles.of(t.id), name: t.name, color: t.color })));
      case 'create_tag': {
        const id = textId('tag');
        s.tags.push({ id, name: str(a.name), color: str(a.color) || DEFAULT_TAG_COLOUR });
        return changed(this.handles.of(id));
      }
      case 'delete_tag': {
        const t = this.tag(a.id);
        if (!t) return read(null);
        s.tags = s.tags.filter((x) => x !== t);
        for (const [font, ids] of Object.entries(s.fontTags)) s.fontTags[font] = ids.filter((x) => x !== t.id);
        return changed();
      }
      case 'apply_tag':
      case 'apply_tag_to_fonts': {
        const t = this.tag(a.tagId);
        const many = command === 'apply_tag_to_fonts';
        if (!t) return read(many ? 0 : null);
        let added = 0;
        for (const font of many ? strList(a.fontIds) : [str(a.fontId)]) added += this.addTo((s.fontTags[font] ??= []), [t.id]);
        return changed(many ? added : null);
      }
      case 'remove_tag':
      case 'remove_tag_from_fonts': {
        const t = this.tag(a.tagId);
        const many = command === 'remove_tag_from_fonts';
        if (!t) return read(many ? 0 : null);
        let removed = 0;
        for (const font of many ? strList(a.fontIds) : [str(a.fontId)]) {
          const ids = s.fontTags[font] ?? [];
          if (!ids.includes(t.id)) continue;
          s.fontTags[font] = ids.filter((x) => x !== t.id);
          removed++;
        }
        return changed(many ? removed : null);
      }
      case 'list_tags_for_font': {
        const ids = s.fontTags[str(a.fontId)] ?? [];
        return read(s.tags.filter((t) => ids.includes(t.id)).map((t) => ({ id: this.handles.of(t.id), name: t.name, color: t.color })));
      }
      case 'list_activation_profiles':
        return read(this.profiles());
      case 'save_activation_profile': {
        const profile = { ...((a.profile ?? {}) as ActivationProfile) };
        if (str(profile.id) === '') profile.id = `profile-${Date.now()}`;
        const profiles = this.profiles();
        const at = profiles.findIndex((p) => p.id === profile.id);
        if (at >= 0) profiles[at] = profile;
        else profiles.push(profile);
        this.saveProfiles(profiles);
        return changed(profile);
      }
      case 'delete_activation_profile':
        this.saveProfiles(this.profiles().filter((p) => p.id !== str(a.id)));
        return changed();
      case 'deactivate_font':
      case 'deactivate_fonts': {
        const ids = command === 'deactivate_font' ? [str(a.id)] : strList(a.ids);
        const before = s.active.length;
        s.active = s.active.filter((x) => !ids.includes(x));
        return changed(command === 'deactivate_fonts' ? before - s.active.length : null);
      }
      case 'deactivate_all_fonts': {
        const count = s.active.length;
        s.active = [];
        return changed(count);
      }
      case 'is_font_active':
        return read(s.active.includes(str(a.id)));
      case 'list_active_fonts':
        return read([...s.active]);
      case 'clear_library':
        clearLibrary(s);
        return changed();
      case 'list_sources':
      case 'find_duplicates':
      case 'list_color_palettes':
        return read([]);
      case 'sync_status':
        return read({ enabled: false, folder: null, machineId: '' });
      case 'disable_sync':
        return read(null);
      // No vault here: asked first by the vault actions, whose next step names the desktop app.
      case 'vault_is_source':
        return read(false);
      case 'embedding_source':
        return read('heuristic');
      default:
        return undefined;
    }
  }
}
