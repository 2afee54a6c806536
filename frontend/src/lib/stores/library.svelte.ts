// The whole catalog as loaded from the native side, its client-side search and counts, and
// the scan status.
import { listFamilies, listFonts, onScanProgress, scanLibrary } from '$lib/client/commands';
import { errorText } from '$lib/client/errors';
import { hayMatches, searchHay, searchKey } from '$lib/client/font-search';
import { RequestCounter } from '$lib/client/request-counter';
import type { FamilyCount, FontRecord, LibraryStats } from '$lib/client/types';

export const CATALOG_LIMIT = 50000;
// The first load shows this many fonts before the whole catalog: on a large library the full
// list takes seconds to build, carry over and parse, and the first screen needs a few dozen.
export const FIRST_PAGE = 200;
// The catalog comes over in slices of this many fonts: the page parses each reply in one go
// and cannot paint meanwhile, so a slice is what a user may wait without noticing (about 1.5 MB
// of reply, a few tens of milliseconds on a busy machine).
export const CATALOG_SLICE = 1000;
export const SLICES_AHEAD = 3;

export type LibraryStatus = 'idle' | 'ready' | 'scanning' | 'error';

interface SearchStep {
  fonts: FontRecord[];
  query: string;
  category: string;
  indices: number[];
  matches: FontRecord[];
}

// What one load has taken in so far. Each slice's search texts and families are worked out as it
// comes, so showing the list never costs a pass over all of it.
class CatalogLoad {
  readonly fonts: FontRecord[] = [];
  readonly hay: string[] = [];
  readonly families = new Set<string>();
  readonly #ids = new Set<string>();

  // A font added while the slices come shifts the later ones: it is met twice, and kept once.
  add(slice: readonly FontRecord[]) {
    for (const font of slice) {
      if (this.#ids.has(font.id)) continue;
      this.#ids.add(font.id);
      this.fonts.push(font);
      this.hay.push(searchHay(font));
      this.families.add(font.familyName);
    }
  }
}

export class LibraryStore {
  allFonts = $state.raw<FontRecord[]>([]);
  searchHay = $state.raw<string[]>([]);
  fonts = $state.raw<FontRecord[]>([]);
  families = $state.raw<FamilyCount[]>([]);
  stats = $state<LibraryStats>({ fonts: 0, families: 0 });
  status = $state<LibraryStatus>('idle');
  loaded = $state(false);
  // Only the first page is held: the whole catalog is on its way, and counts are not yet known.
  partial = $state(false);
  scanProgress = $state<{ scanned: number; total: number | null } | null>(null);
  error = $state<string | null>(null);
  lastScanFailed = $state(0);
  lastScanFirstFailed = $state<string | null>(null);
  // Source folders the last scan could not read.
  lastScanMissing = $state.raw<string[]>([]);
  query = $state('');
  categoryFilter = $state('all');
  version = $state(0);

  readonly #loads = new RequestCounter();
  // The searches typed on from one another, broadest first, with their matches as positions in
  // allFonts: typing on narrows the last one, and deleting back finds an earlier one ready.
  #steps: SearchStep[] = [];

  // Overlapping loads can answer out of order; only the newest one's answer is applied. A first
  // load shows its slices as they come; a reload keeps the current list until the whole has come.
  async loadCatalog() {
    const newest = this.#loads.start();
    try {
      const growing = !this.loaded;
      const load = new CatalogLoad();
      if (growing) {
        const first = await listFonts({ limit: FIRST_PAGE });
        if (!newest()) return;
        load.add(first);
        this.#take(load, first.length >= FIRST_PAGE);
        if (!this.partial) return;
      }
      // Once the catalog is known to go on, a few slices are asked for ahead, so the native side
      // builds them while the page takes in the one before; past the end they come back empty.
      // A reload asks for one slice first: most libraries fit in it.
      let asked = load.fonts.length;
      const ahead: Promise<FontRecord[]>[] = [];
      const ask = () => {
        if (asked >= CATALOG_LIMIT) return;
        const reply = listFonts({ limit: Math.min(CATALOG_SLICE, CATALOG_LIMIT - asked), offset: asked });
        reply.catch(() => {});
        ahead.push(reply);
        asked += CATALOG_SLICE;
      };
      const fillAhead = () => {
        while (ahead.length < SLICES_AHEAD && asked < CATALOG_LIMIT) ask();
      };
      if (growing) fillAhead();
      else ask();
      // Each showing costs the views a pass over the whole list, so a growing list is shown
      // again only once it has doubled, and when complete: a few passes in all, not one a slice.
      let shown = load.fonts.length;
      for (let more = true; more; ) {
        const got = await ahead.shift()!;
        if (!newest()) return;
        if (got.length === CATALOG_SLICE) fillAhead();
        more = got.length === CATALOG_SLICE && ahead.length > 0;
        load.add(got);
        if (growing) {
          if (more && load.fonts.length < 2 * shown) continue;
          this.#take(load, more);
          shown = load.fonts.length;
        } else if (!more) this.#take(load, false);
      }
    } catch (err) {
      if (newest()) this.error = errorText(err);
    }
  }

  // The load goes on growing after a showing, so the lists shown are copies of what it holds.
  #take(load: CatalogLoad, partial: boolean) {
    this.searchHay = load.hay.slice();
    this.allFonts = load.fonts.slice();
    this.loaded = true;
    this.partial = partial;
    this.stats = { fonts: load.fonts.length, families: load.families.size };
    this.applyFilters();
  }

  applyFilters() {
    const q = searchKey(this.query);
    const c = this.categoryFilter;
    const all = this.allFonts;
    if (!q && c === 'all') {
      this.#steps = [];
      this.fonts = all;
      return;
    }
    // Whatever contains the longer text contains the shorter one, so only the matches of the
    // nearest shorter search need looking at.
    const steps = this.#steps;
    while (steps.length > 0) {
      const last = steps[steps.length - 1];
      if (last.fonts === all && last.category === c && q.includes(last.query)) break;
      steps.pop();
    }
    const broader = steps.at(-1);
    if (broader?.query === q) {
      this.fonts = broader.matches;
      return;
    }
    const hay = this.searchHay;
    const keep = (i: number) => (c === 'all' || all[i].category === c) && hayMatches(hay[i], q);
    const indices: number[] = [];
    if (broader) {
      for (const i of broader.indices) if (keep(i)) indices.push(i);
    } else {
      for (let i = 0; i < all.length; i++) if (keep(i)) indices.push(i);
    }
    const matches = indices.map((i) => all[i]);
    steps.push({ fonts: all, query: q, category: c, indices, matches });
    this.fonts = matches;
  }

  async #loadFamilies() {
    try {
      this.families = await listFamilies();
    } catch {
      // The family list is a convenience; the catalog stands without it.
    }
  }

  async load() {
    this.status = 'ready';
    await this.loadCatalog();
    await this.#loadFamilies();
  }

  async bump() {
    this.version += 1;
    await this.loadCatalog();
    await this.#loadFamilies();
  }

  async scan() {
    this.status = 'scanning';
    this.scanProgress = { scanned: 0, total: null };
    let unlisten: (() => void) | undefined;
    try {
      unlisten = await onScanProgress((p) => {
        this.scanProgress = { scanned: p.scanned, total: p.total };
      });
      const result = await scanLibrary();
      this.lastScanFailed = result.failed;
      this.lastScanFirstFailed = result.firstFailed ?? null;
      this.lastScanMissing = result.missingSources;
      await this.loadCatalog();
      this.status = 'ready';
    } catch (err) {
      this.error = errorText(err);
      this.status = 'error';
    } finally {
      unlisten?.();
      this.scanProgress = null;
    }
  }
}

export const libraryStore = new LibraryStore();
