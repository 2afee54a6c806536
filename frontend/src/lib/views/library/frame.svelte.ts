// The Library frame's shared state: the list in scope, the selection, the comparison, the
// duplicates view and the side panels, with the operations its parts call.
import {
  findDuplicates,
  findStyleDuplicates,
  listCollectionFonts,
  listCollections,
  listActiveFonts,
  listFavorites,
  listRecentlyViewed,
  listTags
} from '$lib/client/organisation';
import { RequestCounter } from '$lib/client/request-counter';
import type { Collection, DuplicateGroup, FontRecord, Tag } from '$lib/client/types';
import { readFlag, writeFlag } from '$lib/shell/local-flags';
import { libraryStore } from '$lib/stores/library.svelte';
import { advancedFilter, fontsInIdOrder, NO_FILTERS, scopedFilter, type AdvancedFilters } from './lists';

export type Special = 'favorites' | 'recent';
export type ViewMode = 'grid' | 'table' | 'cinematic';
export type DuplicatesKind = 'exact' | 'style';

export const COMPARISON_LIMIT = 4;
export const RECENT_LIMIT = 100;
const LEFT_KEY = 'zelk.library.leftCollapsed';
const RIGHT_KEY = 'zelk.library.rightCollapsed';

export class LibraryFrame {
  collections = $state.raw<Collection[]>([]);
  tags = $state.raw<Tag[]>([]);
  selectedCollectionId = $state<number | null>(null);
  special = $state<Special | null>(null);
  baseFonts = $state.raw<FontRecord[] | undefined>(undefined);
  selectedFont = $state.raw<FontRecord | null>(null);
  selectedId = $state<string | null>(null);
  selection = $state.raw<ReadonlySet<string>>(new Set());
  viewMode = $state<ViewMode>('grid');
  waterfallFont = $state.raw<FontRecord | null>(null);
  focusFont = $state.raw<FontRecord | null>(null);
  comparison = $state.raw<FontRecord[]>([]);
  comparisonCollapsed = $state(false);
  duplicateGroups = $state.raw<DuplicateGroup[]>([]);
  duplicatesMode = $state(false);
  duplicatesKind = $state<DuplicatesKind>('exact');
  rightTab = $state<'details' | 'organize'>('details');
  leftCollapsed = $state(readFlag(LEFT_KEY));
  rightCollapsed = $state(readFlag(RIGHT_KEY));
  // Which fonts each collection holds: its count in the rail and the Organize tab's answer to
  // "which collections hold this font".
  members = $state.raw<ReadonlyMap<number, ReadonlySet<string>>>(new Map());
  // One search and filter state for every layout; the text and category live in the library
  // store, which keeps the whole catalog's search fast.
  filters = $state<AdvancedFilters>({ ...NO_FILTERS });
  favoriteSet = $state.raw<ReadonlySet<string>>(new Set());
  activeSet = $state.raw<ReadonlySet<string>>(new Set());
  searchText = $state(libraryStore.query);

  list = $derived.by(() => {
    const source =
      this.baseFonts !== undefined
        ? scopedFilter(this.baseFonts, libraryStore.query, libraryStore.categoryFilter)
        : libraryStore.fonts;
    return advancedFilter(source, this.filters, this.favoriteSet, this.activeSet);
  });

  get filtering(): boolean {
    const f = this.filters;
    return (
      this.searchText.trim() !== '' ||
      libraryStore.query.trim() !== '' ||
      libraryStore.categoryFilter !== 'all' ||
      f.variableOnly ||
      f.favoritesOnly ||
      f.activeOnly ||
      f.minWeight > 0 ||
      f.minXHeight > 0
    );
  }

  // One counter for everything a choice in the rail loads: a reply counts only while no later
  // choice (or reload) has started, so a slow answer for an earlier choice never lands.
  readonly #choice = new RequestCounter();

  get title(): string {
    if (this.duplicatesMode) return this.duplicatesKind === 'style' ? 'Style duplicates' : 'Duplicate fonts';
    if (this.special === 'favorites') return 'Favorites';
    if (this.special === 'recent') return 'Recently viewed';
    if (this.selectedCollectionId === null) return 'All Fonts';
    return this.collections.find((c) => c.id === this.selectedCollectionId)?.name ?? 'Collection';
  }

  get currentList(): FontRecord[] {
    return this.list;
  }

  search(text: string) {
    libraryStore.query = text;
    libraryStore.applyFilters();
  }

  chooseCategory(id: string) {
    libraryStore.categoryFilter = id;
    libraryStore.applyFilters();
  }

  clearFilters = () => {
    this.searchText = '';
    this.filters = { ...NO_FILTERS };
    libraryStore.query = '';
    libraryStore.categoryFilter = 'all';
    libraryStore.applyFilters();
  };

  async loadFilterSets() {
    try {
      const [favorites, active] = await Promise.all([listFavorites(), listActiveFonts()]);
      this.favoriteSet = new Set(favorites ?? []);
      this.activeSet = new Set(active ?? []);
    } catch {
      // Both stay as they were.
    }
  }

  collectionsOf(fontId: string): Collection[] {
    return this.collections.filter((c) => this.members.get(c.id)?.has(fontId));
  }

  // Asked again after every change of membership, so counts never lag behind.
  async loadMembers() {
    const ids = this.collections.map((c) => c.id);
    const next = new Map<number, ReadonlySet<string>>();
    await Promise.all(
      ids.map(async (id) => {
        try {
          next.set(id, new Set(((await listCollectionFonts(id)) ?? []).map((f) => f.id)));
        } catch {
          const kept = this.members.get(id);
          if (kept) next.set(id, kept);
        }
      })
    );
    this.members = next;
  }

  setLeftCollapsed(value: boolean) {
    this.leftCollapsed = value;
    writeFlag(LEFT_KEY, value);
  }

  setRightCollapsed(value: boolean) {
    this.rightCollapsed = value;
    writeFlag(RIGHT_KEY, value);
  }

  async loadCollections() {
    try {
      this.collections = (await listCollections(null)) ?? [];
    } catch {
      // The rail keeps what it showed.
    }
    await this.loadMembers();
  }

  // After fonts joined or left a collection: its list, if shown, and every count.
  membershipChanged = async () => {
    await Promise.all([this.loadMembers(), this.selectedCollectionId !== null ? this.reloadScoped() : undefined]);
  };

  async loadTags() {
    try {
      this.tags = (await listTags()) ?? [];
    } catch {
      // As above.
    }
  }

  selectFont = (font: FontRecord) => {
    this.selectedFont = font;
    this.selectedId = font.id;
  };

  // Focus mode's browsing: the font becomes the selected font and the one in focus.
  selectFocus = (font: FontRecord) => {
    this.selectFont(font);
    this.focusFont = font;
  };

  selectFontOnly = (font: FontRecord) => {
    this.selectFont(font);
    this.selection = new Set([font.id]);
  };

  selectionChanged = (ids: ReadonlySet<string>) => {
    this.selection = ids;
    if (ids.size === 1) {
      const [id] = ids;
      const font = libraryStore.allFonts.find((f) => f.id === id);
      if (font) this.selectFont(font);
    }
  };

  selectCollection = (id: number | null) => {
    this.selectedCollectionId = id;
    this.special = null;
    this.duplicatesMode = false;
    void this.reloadScoped();
  };

  selectSpecial = (kind: Special | null) => {
    this.special = kind;
    this.selectedCollectionId = null;
    this.duplicatesMode = false;
    void this.reloadScoped();
  };

  async reloadScoped() {
    if (this.duplicatesMode) return;
    const current = this.#choice.start();
    const collectionId = this.selectedCollectionId;
    const special = this.special;
    try {
      let fonts: FontRecord[] | undefined;
      if (collectionId !== null) {
        fonts = (await listCollectionFonts(collectionId)) ?? [];
      } else if (special) {
        const ids = special === 'favorites' ? await listFavorites() : await listRecentlyViewed(RECENT_LIMIT);
        fonts = fontsInIdOrder(libraryStore.allFonts, ids ?? []);
      }
      if (current()) this.baseFonts = fonts;
    } catch {
      // The previous list stays.
    }
  }

  enterDuplicates = async (kind: DuplicatesKind) => {
    this.duplicatesMode = true;
    this.duplicatesKind = kind;
    this.selectedCollectionId = null;
    this.special = null;
    this.baseFonts = undefined;
    await this.#loadDuplicates(kind);
  };

  async #loadDuplicates(kind: DuplicatesKind) {
    const current = this.#choice.start();
    try {
      const groups = kind === 'style' ? await findStyleDuplicates() : await findDuplicates();
      if (current() && this.duplicatesMode && this.duplicatesKind === kind) this.duplicateGroups = groups ?? [];
    } catch {
      // The previous groups stay.
    }
  }

  // After a keep or a removal the exact groups are shown, whichever kind was on screen.
  reloadDuplicatesExact = async () => {
    this.duplicatesKind = 'exact';
    await this.#loadDuplicates('exact');
  };

  addToComparison = (font: FontRecord) => {
    if (this.comparison.some((f) => f.id === font.id) || this.comparison.length >= COMPARISON_LIMIT) return;
    this.comparison = [...this.comparison, font];
    this.comparisonCollapsed = false;
  };

  addManyToComparison = (fonts: FontRecord[]) => {
    const next = [...this.comparison];
    for (const font of fonts) {
      if (next.length >= COMPARISON_LIMIT) break;
      if (!next.some((f) => f.id === font.id)) next.push(font);
    }
    this.comparison = next;
    this.comparisonCollapsed = false;
  };

  comparisonChange = (change: string) => {
    if (change.startsWith('add:')) {
      const font = libraryStore.allFonts.find((f) => f.id === change.slice(4));
      if (font && this.comparison.length < COMPARISON_LIMIT && !this.comparison.some((f) => f.id === font.id))
        this.comparison = [...this.comparison, font];
      return;
    }
    this.comparison = this.comparison.filter((f) => f.id !== change);
  };

  clearComparison = () => {
    this.comparison = [];
    this.comparisonCollapsed = false;
  };

  // The cinematic button: the selected font, else the list's first, made the whole selection.
  startCinematic = () => {
    let font = this.selectedFont;
    if (!font) {
      font = this.currentList[0] ?? null;
      if (!font) return;
      this.selectFontOnly(font);
    }
    this.viewMode = 'cinematic';
  };
}
