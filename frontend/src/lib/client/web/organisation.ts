// The stored user data as the commands see it: collections and tags by integer handle, profiles,
// and the argument readers every command route of the page shares.
import type { ActivationProfile } from '../types';
import type { SettingSealer } from './secret';
import type { WebStateStore } from './state';

export type Args = Record<string, unknown>;
export const str = (v: unknown): string => (typeof v === 'string' ? v : '');
export const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);
export const strList = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

const PROFILES_SETTING = 'activation-profiles';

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
    readonly store: WebStateStore,
    readonly sealer: SettingSealer
  ) {}

  get s() {
    return this.store.state;
  }

  collection(handle: unknown) {
    const id = this.handles.text(handle);
    return this.s.collections.find((c) => c.id === id);
  }

  tag(handle: unknown) {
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

  profiles(): ActivationProfile[] {
    const text = this.s.settings[PROFILES_SETTING];
    return text === undefined ? [] : (JSON.parse(text) as ActivationProfile[]);
  }

  saveProfiles(profiles: ActivationProfile[]): void {
    this.s.settings[PROFILES_SETTING] = JSON.stringify(profiles);
  }

  addTo(list: string[], ids: string[]): number {
    let added = 0;
    for (const id of ids)
      if (!list.includes(id)) {
        list.push(id);
        added++;
      }
    return added;
  }
}
