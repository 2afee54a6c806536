// One mounted Market's state: paged searches, client-side filters, the wishlist, collections
// and installs. Replies of a search that a newer one replaced are dropped.
import { errorText } from '$lib/client/errors';
import { hasCapability } from '$lib/client/capabilities';
import {
  catalogPreviewCssUrl,
  marketplaceInstallBatch,
  marketplaceRefresh,
  marketplaceSearch,
  marketplaceSuggest
} from '$lib/client/marketplace';
import { listFavorites, toggleFavorite, vaultPath } from '$lib/client/organisation';
import { openExternal } from '$lib/client/platform';
import type { MarketplaceEntry } from '$lib/client/types';
import { toast } from '$lib/shell/toast';
import { libraryStore } from '$lib/stores/library.svelte';
import { ensureDestinationSource, installDestination, installedText, installEntry, isBrowseOnly } from './catalog-install';
import { collectionEntries, curatedCollections } from './collections';
import { filterEntries, filterLists, PAGE_SIZE, SEARCH_DEBOUNCE_MS, sortEntries, wishlistFromFavorites, wishlistKey, type SortValue } from './market-logic';

export class MarketState {
  entries = $state.raw<MarketplaceEntry[]>([]);
  loading = $state(false);
  error = $state<string | null>(null);
  query = $state('');
  sourceFilter = $state<string | null>(null);
  freeOnly = $state(false);
  category = $state<string | null>(null);
  variableOnly = $state(false);
  sort = $state<SortValue>('alpha');
  wishlistMode = $state(false);
  wishlist = $state.raw<ReadonlySet<string>>(new Set());
  selected = $state.raw<MarketplaceEntry | null>(null);
  collection = $state<string | null>(null);
  license = $state<string | null>(null);
  language = $state<string | null>(null);
  minWeights = $state(0);
  installing = $state.raw<ReadonlySet<string>>(new Set());
  suggestions = $state.raw<string[]>([]);
  showSuggestions = $state(false);
  offset = $state(0);
  atEnd = $state(false);
  loadingMore = $state(false);
  loadMoreError = $state<string | null>(null);
  vaultPath = $state<string | null>(null);
  batchRunning = $state(false);

  // Bumped by every new search; a reply carrying an older number is stale.
  #generation = 0;
  #debounce: ReturnType<typeof setTimeout> | undefined;

  readonly chosenCollection = $derived(curatedCollections.find((c) => c.id === this.collection) ?? null);
  readonly lists = $derived(filterLists(this.entries));
  readonly shown = $derived.by(() => {
    if (this.chosenCollection) return collectionEntries(this.entries, this.chosenCollection);
    const kept = filterEntries(this.entries, {
      wishlist: this.wishlistMode ? this.wishlist : null,
      category: this.category,
      variableOnly: this.variableOnly,
      license: this.license,
      language: this.language,
      minWeights: this.minWeights
    });
    return sortEntries(kept, this.sort);
  });

  #args(offset: number) {
    const q = this.query.trim();
    return [q || undefined, this.sourceFilter ?? undefined, this.freeOnly ? true : undefined, PAGE_SIZE, offset] as const;
  }

  async newSearch(): Promise<void> {
    const generation = ++this.#generation;
    this.loading = true;
    this.error = null;
    this.loadMoreError = null;
    this.showSuggestions = false;
    this.atEnd = false;
    this.offset = 0;
    // A page of the replaced search may still be on its way; it no longer counts.
    this.loadingMore = false;
    const q = this.query.trim();
    try {
      const page = await marketplaceSearch(...this.#args(0));
      if (generation !== this.#generation) return;
      this.entries = page;
      this.offset = page.length;
      this.atEnd = page.length < PAGE_SIZE;
      if (q && page.length <= 3) {
        try {
          const names = await marketplaceSuggest(q, 5);
          if (generation !== this.#generation) return;
          this.suggestions = names;
          this.showSuggestions = names.length > 0;
        } catch {
          if (generation === this.#generation) this.suggestions = [];
        }
      }
    } catch (err) {
      if (generation === this.#generation) this.error = errorText(err);
    } finally {
      if (generation === this.#generation) this.loading = false;
    }
  }

  async nextPage(): Promise<void> {
    if (this.loading || this.loadingMore || this.atEnd) return;
    const generation = this.#generation;
    this.loadingMore = true;
    this.loadMoreError = null;
    try {
      const page = await marketplaceSearch(...this.#args(this.offset));
      if (generation !== this.#generation) return;
      this.entries = [...this.entries, ...page];
      this.offset += page.length;
      if (page.length < PAGE_SIZE) this.atEnd = true;
    } catch (err) {
      if (generation !== this.#generation) return;
      this.atEnd = true;
      this.loadMoreError = errorText(err);
    } finally {
      if (generation === this.#generation) this.loadingMore = false;
    }
  }

  retry() {
    this.atEnd = false;
    this.loadMoreError = null;
    void this.nextPage();
  }

  async refresh(): Promise<void> {
    this.loading = true;
    try {
      await marketplaceRefresh();
      await this.newSearch();
    } catch (err) {
      this.error = errorText(err);
    } finally {
      this.loading = false;
    }
  }

  type(value: string) {
    this.query = value;
    this.collection = null;
    clearTimeout(this.#debounce);
    this.#debounce = setTimeout(() => void this.newSearch(), SEARCH_DEBOUNCE_MS);
  }

  searchNow(query: string) {
    clearTimeout(this.#debounce);
    this.query = query;
    this.collection = null;
    void this.newSearch();
  }

  chooseSource(source: string | null) {
    this.sourceFilter = source;
    this.collection = null;
    void this.newSearch();
  }

  toggleFree() {
    this.freeOnly = !this.freeOnly;
    void this.newSearch();
  }

  toggleWishlistMode() {
    this.wishlistMode = !this.wishlistMode;
    this.collection = null;
  }

  chooseCollection(id: string) {
    if (this.collection === id) {
      this.collection = null;
      return;
    }
    this.collection = id;
    this.category = null;
    this.variableOnly = false;
    this.wishlistMode = false;
  }

  async loadWishlist(): Promise<void> {
    try {
      this.wishlist = wishlistFromFavorites(await listFavorites());
    } catch {
      this.wishlist = new Set();
    }
  }

  async toggleWish(entry: MarketplaceEntry): Promise<void> {
    const key = wishlistKey(entry);
    try {
      const on = await toggleFavorite(key);
      const next = new Set(this.wishlist);
      if (on) next.add(key);
      else next.delete(key);
      this.wishlist = next;
    } catch {
      // The heart stays as it was.
    }
  }

  async findVault(): Promise<void> {
    if (!hasCapability('localLibrary')) {
      this.vaultPath = '';
      return;
    }
    try {
      this.vaultPath = await vaultPath();
    } catch {
      this.vaultPath = '';
    }
  }

  async mount(pendingQuery: string | null, pendingFamily: string | null): Promise<void> {
    if (pendingQuery !== null) this.query = pendingQuery;
    void this.findVault();
    await Promise.all([this.newSearch(), this.loadWishlist()]);
    if (pendingFamily !== null && this.entries.length > 0) {
      const wanted = pendingFamily.toLowerCase();
      this.selected = this.entries.find((e) => e.family.toLowerCase() === wanted) ?? this.entries[0];
    }
  }

  destroy() {
    clearTimeout(this.#debounce);
    this.#generation++;
  }

  async install(entry: MarketplaceEntry, shift: boolean): Promise<void> {
    if (isBrowseOnly(entry.source)) {
      const url = entry.purchaseUrl || entry.downloadUrl;
      if (!url) return;
      await openExternal(url);
      toast(`Opening ${entry.source} for ${entry.family}`, {
        description: entry.source === 'commercial' ? 'Purchase on the foundry site' : 'Download from the source'
      });
      return;
    }
    const dest = await installDestination(this.vaultPath ?? '', shift);
    if (dest === null) return;
    const key = wishlistKey(entry);
    this.installing = new Set(this.installing).add(key);
    try {
      const outcome = await installEntry(entry, dest, this.vaultPath ?? '');
      if (outcome.kind === 'browse') await openExternal(outcome.url || entry.purchaseUrl);
      else toast.success('Font installed', { description: installedText(entry.family, outcome.count) });
    } catch (err) {
      toast.error('Install failed', { description: errorText(err) });
    } finally {
      const next = new Set(this.installing);
      next.delete(key);
      this.installing = next;
    }
  }

  async installShown(): Promise<void> {
    const noun = this.wishlistMode ? 'wishlist fonts' : 'collection fonts';
    const items = this.shown.filter((e) => !isBrowseOnly(e.source));
    if (items.length === 0) {
      toast('Nothing to install', { description: 'These entries open in the browser rather than installing.' });
      return;
    }
    const dest = await installDestination(this.vaultPath ?? '', false);
    if (dest === null) return;
    this.batchRunning = true;
    try {
      await ensureDestinationSource(dest, this.vaultPath ?? '');
      const results = await marketplaceInstallBatch(items, dest);
      const installed = results.filter((r) => r.ok).length;
      const failed = results.length - installed;
      if (installed > 0) await libraryStore.scan();
      if (failed === 0) toast.success(`Installed ${installed} ${noun}`, { description: `${installed} families added to your library` });
      else toast(`Installed ${installed}, ${failed} failed`, { description: `${failed} ${noun} couldn't be downloaded` });
    } catch (err) {
      toast.error('Batch install failed', { description: errorText(err) });
    } finally {
      this.batchRunning = false;
    }
  }
}

// Distinct preview style sheets of the drawn cards, in drawing order.
export const previewUrls = (drawn: readonly MarketplaceEntry[]) => [
  ...new Set(drawn.map((e) => catalogPreviewCssUrl(e)).filter((u): u is string => !!u))
];
