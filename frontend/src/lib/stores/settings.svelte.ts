// The user settings the front end keeps in the catalog's settings table.
import { getSetting, setSetting } from '$lib/client/commands';

export const SETTING_DEFAULTS = {
  sampleText: 'The quick brown fox jumps over the lazy dog',
  previewSize: 28,
  lastPillar: 'viewer',
  activationScope: 'temporary',
  fontIdApiKey: '',
  sidebarFontId: '',
  themeId: 'rose'
};

export type SettingKey = keyof typeof SETTING_DEFAULTS;

const SETTING_KEYS = Object.keys(SETTING_DEFAULTS) as SettingKey[];

export class SettingsStore {
  sampleText = $state(SETTING_DEFAULTS.sampleText);
  previewSize = $state(SETTING_DEFAULTS.previewSize);
  lastPillar = $state(SETTING_DEFAULTS.lastPillar);
  activationScope = $state(SETTING_DEFAULTS.activationScope);
  fontIdApiKey = $state(SETTING_DEFAULTS.fontIdApiKey);
  sidebarFontId = $state(SETTING_DEFAULTS.sidebarFontId);
  themeId = $state(SETTING_DEFAULTS.themeId);
  loaded = $state(false);

  async load() {
    try {
      for (const key of SETTING_KEYS) {
        const stored = await getSetting(key);
        if (stored) this.#apply(key, stored);
      }
    } catch {
      // The first failing read ends the reading; the rest keep their defaults.
    }
    this.loaded = true;
  }

  #apply(key: SettingKey, stored: string) {
    switch (key) {
      case 'previewSize': {
        const size = parseInt(stored, 10);
        this.previewSize = Number.isFinite(size) && size > 0 ? size : SETTING_DEFAULTS.previewSize;
        break;
      }
      case 'lastPillar':
        this.lastPillar = stored === 'organizer' ? 'viewer' : stored;
        break;
      default:
        this[key] = stored;
    }
  }

  async save(key: SettingKey, value: string) {
    try {
      await setSetting(key, value);
    } catch {
      // Settings writes fail silently.
    }
  }
}

export const settingsStore = new SettingsStore();
