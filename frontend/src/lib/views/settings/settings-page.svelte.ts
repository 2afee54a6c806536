// The Settings page's lists, loaded on every visit, and the reloads its actions share.
import { libraryStats, listSources } from '$lib/client/commands';
import { errorText } from '$lib/client/errors';
import { deactivateAllFonts, listActivationProfiles, listActiveFonts } from '$lib/client/organisation';
import type { ActivationProfile, LibraryStats, Source, SyncStatus } from '$lib/client/types';
import { syncStatus } from '$lib/client/user-data';
import { toast } from '$lib/shell/toast';

export class SettingsPage {
  sources = $state.raw<Source[]>([]);
  stats = $state.raw<LibraryStats>({ fonts: 0, families: 0 });
  activeIds = $state.raw<string[]>([]);
  profiles = $state.raw<ActivationProfile[]>([]);
  sync = $state.raw<SyncStatus | null>(null);

  // A failing read keeps what was shown and ends that reload.
  async loadSourcesAndStats() {
    try {
      this.sources = await listSources();
      this.stats = await libraryStats();
    } catch {
      // Silent, as every load of the page.
    }
  }

  async loadActive() {
    this.activeIds = await listActiveFonts().catch(() => []);
  }

  async loadProfiles() {
    this.profiles = await listActivationProfiles().catch(() => []);
  }

  async loadSync() {
    this.sync = await syncStatus().catch(() => null);
  }

  loadAll() {
    void this.loadSourcesAndStats();
    void this.loadProfiles();
    void this.loadSync();
    void this.loadActive();
  }

  // Permanently activated fonts stay; the active list reloads only when the caller shows it.
  async deactivateAll(reloadActive: boolean) {
    if (!window.confirm('Deactivate ALL active fonts?')) return;
    try {
      const removed = await deactivateAllFonts(false);
      toast.success('All fonts deactivated', { description: `${removed} removed from system` });
    } catch (err) {
      toast.error('Deactivate failed', { description: errorText(err) });
    }
    if (reloadActive) await this.loadActive();
  }
}
