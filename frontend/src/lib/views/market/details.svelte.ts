// The details dialog's lasting state: partners per family (kept until the library changes),
// the metric analysis and the dialog's own install. A reply for an entry no longer shown is
// not applied.
import { errorText } from '$lib/client/errors';
import { hasCapability } from '$lib/client/capabilities';
import { marketplaceMetricPair, marketplacePairs } from '$lib/client/marketplace';
import { vaultPath } from '$lib/client/organisation';
import { openDirectory, openExternal } from '$lib/client/platform';
import type { MarketplaceEntry, MarketplacePair, PairSuggestion } from '$lib/client/types';
import { toast } from '$lib/shell/toast';
import { INSTALL_FOLDER_TITLE, installedText, installEntry, isBrowseOnly } from './catalog-install';

export const PAIRS_LIMIT = 8;
export const METRIC_CONTRAST = 0.5;

export class DetailsState {
  installing = $state(false);
  customText = $state('');
  pairs = $state.raw<MarketplacePair[]>([]);
  deepPairs = $state.raw<PairSuggestion[]>([]);
  analyzing = $state(false);

  readonly #pairCache = new Map<string, MarketplacePair[]>();
  #cacheVersion = 0;
  // Bumped whenever the partners reset; replies carrying an older number are stale.
  #shown = 0;

  show(entry: MarketplaceEntry | null, libraryVersion: number) {
    if (libraryVersion !== this.#cacheVersion) {
      this.#pairCache.clear();
      this.#cacheVersion = libraryVersion;
    }
    const shown = ++this.#shown;
    this.pairs = [];
    this.deepPairs = [];
    this.analyzing = false;
    if (!entry) return;
    const cached = this.#pairCache.get(entry.family);
    if (cached) {
      this.pairs = cached;
      return;
    }
    marketplacePairs(entry.family, PAIRS_LIMIT).then(
      (reply) => {
        if (libraryVersion === this.#cacheVersion) this.#pairCache.set(entry.family, reply);
        if (shown === this.#shown) this.pairs = reply;
      },
      () => {
        // No partners shown; nothing to tell.
      }
    );
  }

  async analyze(entry: MarketplaceEntry): Promise<void> {
    if (this.analyzing) return;
    const shown = this.#shown;
    this.analyzing = true;
    try {
      const reply = await marketplaceMetricPair(entry.source, entry.id, entry.family, METRIC_CONTRAST, PAIRS_LIMIT);
      if (shown !== this.#shown) return;
      this.deepPairs = reply;
      if (reply.length === 0) toast('No deep matches', { description: 'Try the co-occurrence suggestions above.' });
    } catch (err) {
      if (shown === this.#shown) toast.error('Deep pairing unavailable', { description: errorText(err) });
    } finally {
      if (shown === this.#shown) this.analyzing = false;
    }
  }

  async install(entry: MarketplaceEntry, shift: boolean): Promise<void> {
    if (this.installing) return;
    if (isBrowseOnly(entry.source)) {
      const url = entry.purchaseUrl || entry.downloadUrl;
      if (!url) return;
      await openExternal(url);
      toast(`Opening ${entry.source}`, { description: entry.family });
      return;
    }
    let dest = '';
    let vault = '';
    if (hasCapability('localLibrary')) {
      if (!shift) vault = await vaultPath().catch(() => '');
      const chosen = vault || (await openDirectory(INSTALL_FOLDER_TITLE));
      if (!chosen) return;
      dest = chosen;
    }
    this.installing = true;
    try {
      const outcome = await installEntry(entry, dest, vault);
      if (outcome.kind === 'browse') await openExternal(outcome.url || entry.purchaseUrl);
      else toast.success('Installed', { description: installedText(entry.family, outcome.count) });
    } catch (err) {
      toast.error('Install failed', { description: errorText(err) });
    } finally {
      this.installing = false;
    }
  }
}
