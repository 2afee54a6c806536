// The Pairer's state while the view is shown: the anchor and what is asked about it, the
// replies of each tab with the catalog's fonts they name, and catalogue partners being installed.
// Its fonts are the library store's: the whole catalog, as every view sees it.
import { errorText } from '$lib/client/errors';
import { catalogPreviewCssUrl, marketplacePairSuggestions } from '$lib/client/marketplace';
import { discoverWeekly, findSimilarFonts, suggestPairs } from '$lib/client/organisation';
import { ensurePreviewFace } from '$lib/client/preview-faces';
import { RequestCounter } from '$lib/client/request-counter';
import type { FontRecord, MarketplacePairSuggestion, PairSuggestion, SimilarFont } from '$lib/client/types';
import { toast } from '$lib/shell/toast';
import { libraryStore } from '$lib/stores/library.svelte';
import { uiState } from '$lib/stores/ui.svelte';
import { installFamilyFromCatalog } from '../market/catalog-install';
import { activatePair } from './pair-activation';
import { defaultAnchor, pairingSummary } from './pairing-text';

export type PairerTab = 'pair' | 'similar' | 'discover' | 'gallery';

export const PAGE = 24;
const SUGGESTION_LIMIT = 50;
const RESULT_LIMIT = 24;
const PREFETCH_FACES = 8;
const CONTRAST_DEBOUNCE_MS = 300;

export class PairerState {
  tab = $state<PairerTab>('pair');
  anchor = $state.raw<FontRecord | null>(null);
  contrast = $state(0.5);
  context = $state<string>('general');
  suggestions = $state.raw<PairSuggestion[]>([]);
  results = $state.raw<SimilarFont[]>([]);
  loading = $state(false);
  promotedPartner = $state.raw<FontRecord | null>(null);
  promotedScore = $state<number | null>(null);
  shownCount = $state(PAGE);
  catalogPartners = $state.raw<MarketplacePairSuggestion[]>([]);
  installingFamilies = $state<ReadonlySet<string>>(new Set());

  readonly byId = $derived(new Map(libraryStore.allFonts.map((f) => [f.id, f])));
  readonly #families = $derived(new Set(libraryStore.allFonts.map((f) => f.familyName.toLowerCase())));
  // Only what names a font of the catalog can be shown, so only that is counted.
  readonly suggestionCards = $derived(
    this.suggestions.flatMap((suggestion) => {
      const font = this.byId.get(suggestion.fontId);
      return font ? [{ suggestion, font }] : [];
    })
  );
  readonly resultCards = $derived(
    this.results.flatMap((result, position) => {
      const font = this.byId.get(result.fontId);
      return font ? [{ result, font, position }] : [];
    })
  );
  readonly listLength = $derived(this.tab === 'pair' ? this.suggestionCards.length : this.resultCards.length);
  readonly shownPartners = $derived(this.catalogPartners.filter((p) => !this.#families.has(p.entry.family.toLowerCase())).slice(0, 2));

  // Replies come back in any order: a tab load answered after the anchor, tab, contrast or
  // context moved on is dropped, as is an older catalogue-partner reply.
  readonly #tabLoads = new RequestCounter();
  readonly #catalogRequests = new RequestCounter();
  #contrastTimer: ReturnType<typeof setTimeout> | undefined;
  #anchorChosen = false;

  // The first anchor is chosen once, as soon as the catalog has fonts.
  chooseFirstAnchor() {
    if (this.#anchorChosen || this.anchor) return;
    const first = defaultAnchor(libraryStore.allFonts);
    if (!first) return;
    this.#anchorChosen = true;
    this.selectAnchor(first);
  }

  #prefetchFaces(ids: string[]) {
    let n = 0;
    for (const id of ids) {
      if (n >= PREFETCH_FACES) break;
      const font = this.byId.get(id);
      if (!font) continue;
      ensurePreviewFace(font.id, font.path, font.familyName);
      n += 1;
    }
  }

  async #load<T>(send: () => Promise<T>, apply: (reply: T) => void, failure: string) {
    const newest = this.#tabLoads.start();
    this.loading = true;
    try {
      const reply = await send();
      if (newest()) apply(reply);
    } catch (err) {
      if (newest()) toast.error(failure, { description: errorText(err) });
    } finally {
      if (newest()) this.loading = false;
    }
  }

  loadSuggestions = () => {
    clearTimeout(this.#contrastTimer);
    const a = this.anchor;
    if (!a) return;
    void this.#load(
      () => suggestPairs(a.id, this.contrast, SUGGESTION_LIMIT, this.context),
      (list) => {
        this.suggestions = list;
        this.#prefetchFaces(list.map((s) => s.fontId));
      },
      'Pairing failed'
    );
  };

  #loadResults(kind: 'similar' | 'discover') {
    const a = this.anchor;
    if (kind === 'similar' && !a) return;
    void this.#load(
      () => (kind === 'similar' ? findSimilarFonts(a!.id, RESULT_LIMIT) : discoverWeekly(RESULT_LIMIT, 100)),
      (list) => {
        this.results = list;
        this.#prefetchFaces(list.map((r) => r.fontId));
      },
      kind === 'similar' ? 'Similar search failed' : 'Discover failed'
    );
  }

  refresh() {
    clearTimeout(this.#contrastTimer);
    this.promotedPartner = null;
    this.promotedScore = null;
    this.shownCount = PAGE;
    if (this.tab === 'pair' && this.anchor) this.loadSuggestions();
    else if (this.tab === 'similar' && this.anchor) this.#loadResults('similar');
    else if (this.tab === 'discover') this.#loadResults('discover');
    else {
      // Whatever is in flight no longer answers what is asked now.
      this.#tabLoads.start();
      this.loading = false;
    }
  }

  setTab(next: PairerTab) {
    this.tab = next;
    this.refresh();
  }

  selectAnchor = (font: FontRecord) => {
    this.anchor = font;
    this.#anchorChosen = true;
    this.promotedPartner = null;
    this.promotedScore = null;
    if (this.tab === 'discover') this.tab = 'pair';
    this.refresh();
  };

  promote(font: FontRecord, score: number | null) {
    this.promotedPartner = font;
    this.promotedScore = score;
  }

  unpromote() {
    this.promotedPartner = null;
    this.promotedScore = null;
  }

  setContrast(value: number) {
    this.contrast = value;
    if (this.tab !== 'pair' || !this.anchor) return;
    this.#tabLoads.start();
    clearTimeout(this.#contrastTimer);
    this.#contrastTimer = setTimeout(this.loadSuggestions, CONTRAST_DEBOUNCE_MS);
  }

  setContext(value: string) {
    this.context = value;
    if (this.tab === 'pair' && this.anchor) this.loadSuggestions();
  }

  async loadCatalogPartners(family: string | null) {
    if (family === null) {
      this.#catalogRequests.start();
      this.catalogPartners = [];
      return;
    }
    const newest = this.#catalogRequests.start();
    try {
      const reply = await marketplacePairSuggestions(family, 6);
      if (newest()) this.catalogPartners = reply;
    } catch {
      if (newest()) this.catalogPartners = [];
    }
  }

  async activateWith(partner: FontRecord) {
    const a = this.anchor;
    if (!a || !this.byId.has(partner.id)) return;
    const n = await activatePair([a.id, partner.id]);
    if (n === 2) toast.success('Pair activated', { description: `${a.familyName} + ${partner.familyName} available to all apps.` });
    else if (n === 1) toast.warning('Partially activated', { description: 'One font could not be activated.' });
    else toast.error('Activation failed');
  }

  async copySummary() {
    if (!this.anchor || this.suggestions.length === 0) return;
    const { text, lines } = pairingSummary(this.anchor, this.suggestions);
    try {
      await navigator.clipboard.writeText(text);
      toast.success('Pairing copied', { description: `${lines} recommendations copied.` });
    } catch {
      toast.error('Copy failed');
    }
  }

  tryPartner({ entry }: MarketplacePairSuggestion) {
    uiState.tryInStudio({
      family: entry.family,
      cssUrl: catalogPreviewCssUrl(entry) ?? '',
      weights: entry.weights,
      source: entry.source,
      downloadUrl: entry.downloadUrl
    });
  }

  async installPartner({ entry }: MarketplacePairSuggestion) {
    const family = entry.family;
    const key = family.toLowerCase();
    this.installingFamilies = new Set([...this.installingFamilies, key]);
    try {
      const result = await installFamilyFromCatalog(family);
      if (result.ok) {
        toast.success('Installed to vault', { description: `${family} added to your library.` });
        void libraryStore.bump();
      } else if (result.reason === 'browser-only') {
        toast('Opens in browser', { description: `${family} can't be auto-installed.` });
      } else {
        toast.error('Not in catalog', { description: `${family} couldn't be resolved.` });
      }
    } catch (err) {
      toast.error('Install failed', { description: errorText(err) });
    } finally {
      this.installingFamilies = new Set([...this.installingFamilies].filter((f) => f !== key));
    }
  }

  close() {
    clearTimeout(this.#contrastTimer);
  }
}
