import { afterEach, describe, expect, it } from 'vitest';
import { CATALOG_LIMIT, CATALOG_SLICE, FIRST_PAGE, LibraryStore, SLICES_AHEAD } from '$lib/stores/library.svelte';
import { fontMatches, searchHay } from '$lib/client/font-search';
import type { FontRecord } from '$lib/client/types';
import { deferred, installUnitBridge, type UnitBridge } from '../../support/unit-bridge';
import { makeFontRecord, makeFontRecords } from '../../support/records';

let bridge: UnitBridge | undefined;
afterEach(() => bridge?.remove());

const catalog = [
  makeFontRecord({ id: 'a', familyName: 'Atlas', fullName: 'Atlas Bold', postscriptName: 'Atlas-Bold', category: 'serif' }),
  makeFontRecord({ id: 'b', familyName: 'Boldwin', fullName: 'Boldwin Regular', postscriptName: 'Boldwin-Regular', category: 'display' }),
  makeFontRecord({ id: 'c', familyName: 'Corda', fullName: 'Corda Light', postscriptName: 'Corda-Light', category: 'serif' })
];

async function loadedStore(fonts: FontRecord[] = catalog) {
  bridge = installUnitBridge({ list_fonts: fonts, list_families: [] });
  const store = new LibraryStore();
  await store.load();
  return store;
}

describe('library store filtering', () => {
  it.each([
    ['', 'all', ['a', 'b', 'c']],
    ['   ', 'all', ['a', 'b', 'c']],
    ['   ', 'serif', ['a', 'c']],
    ['bold', 'all', ['a', 'b']],
    ['BOLD', 'serif', ['a']],
    ['atlas-bold', 'all', ['a']],
    ['nothing', 'all', []]
  ])('query %j in %s', async (query, category, ids) => {
    const store = await loadedStore();
    store.query = query;
    store.categoryFilter = category;
    store.applyFilters();
    expect(store.fonts.map((f) => f.id)).toEqual(ids);
  });

  it('shows allFonts itself when nothing filters, and counts families', async () => {
    const store = await loadedStore();
    expect(store.fonts).toBe(store.allFonts);
    expect(store.stats).toEqual({ fonts: 3, families: 3 });
    expect(store.status).toBe('ready');
    expect(store.loaded).toBe(true);
    expect(store.partial).toBe(false);
    expect(bridge!.calls[0]).toEqual({ command: 'list_fonts', args: { limit: FIRST_PAGE } });
  });

  it('a failed load keeps the previous catalog and records the text', async () => {
    const store = await loadedStore();
    bridge!.replies.set('list_fonts', () => {
      throw 'database error: locked';
    });
    await store.loadCatalog();
    expect(store.allFonts).toHaveLength(3);
    expect(store.error).toBe('database error: locked');
    expect(store.status).toBe('ready');
  });
});

describe('library store loads and scans', () => {
  it('two loads answering out of order end on the newer one', async () => {
    const older = deferred<FontRecord[]>();
    const newer = deferred<FontRecord[]>();
    const replies = [older.promise, newer.promise];
    bridge = installUnitBridge({ list_fonts: () => replies.shift() });
    const store = new LibraryStore();
    const first = store.loadCatalog();
    const second = store.loadCatalog();
    await Promise.resolve();
    newer.resolve(catalog.slice(1));
    await second;
    older.resolve(catalog);
    await first;
    expect(store.allFonts.map((f) => f.id)).toEqual(['b', 'c']);
    expect(store.stats.fonts).toBe(2);
  });

  it('a scan follows progress events and keeps lastScanFailed and lastScanMissing until the next scan', async () => {
    const scanReply = deferred<unknown>();
    bridge = installUnitBridge({ scan_library: () => scanReply.promise, list_fonts: catalog, list_families: [] });
    const store = new LibraryStore();
    const scan = store.scan();
    expect(store.status).toBe('scanning');
    expect(store.scanProgress).toEqual({ scanned: 0, total: null });
    await new Promise((r) => setTimeout(r, 0));
    bridge.emit('scan://progress', { scanned: 3, added: 0, updated: 0, total: 7, currentPath: '/f/a.ttf' });
    expect(store.scanProgress).toEqual({ scanned: 3, total: 7 });
    scanReply.resolve({ total: 7, added: 5, updated: 0, failed: 2, missingSources: ['/media/usb/Fonts'] });
    await scan;
    expect([store.status, store.lastScanFailed, store.scanProgress, store.allFonts.length]).toEqual(['ready', 2, null, 3]);
    expect(store.lastScanMissing).toEqual(['/media/usb/Fonts']);

    bridge.replies.set('scan_library', () => {
      throw 'database error: disk full';
    });
    await store.scan();
    expect([store.status, store.error, store.lastScanFailed, store.lastScanMissing]).toEqual(['error', 'database error: disk full', 2, ['/media/usb/Fonts']]);
    bridge.emit('scan://progress', { scanned: 1, added: 0, updated: 0, total: 1, currentPath: '' });
    expect(store.scanProgress).toBeNull();
  });

  // A fake catalog that answers as the native side does: `limit` fonts from `offset`.
  const sized = (fonts: FontRecord[]) => (args: Record<string, unknown>) => {
    const offset = Number(args.offset ?? 0);
    return fonts.slice(offset, offset + Number(args.limit));
  };
  // The slices a load of a catalog of `size` fonts asks for after its first `from`: those up to
  // the first short one, and the few asked for ahead of it. A reload asks for one slice alone
  // until a full one shows the catalog goes on.
  const slicesAfter = (from: number, size: number, reload = false) => {
    const full = Math.floor((size - from) / CATALOG_SLICE);
    const count = reload && full === 0 ? 1 : full + SLICES_AHEAD;
    const out: Record<string, number>[] = [];
    for (let k = 0, offset = from; k < count && offset < CATALOG_LIMIT; k++, offset += CATALOG_SLICE)
      out.push({ limit: Math.min(CATALOG_SLICE, CATALOG_LIMIT - offset), offset });
    return out;
  };

  it('bump raises the version and reloads', async () => {
    const store = await loadedStore();
    await store.bump();
    expect(store.version).toBe(1);
    expect(bridge!.calls.map((c) => c.command)).toEqual(['list_fonts', 'list_families', ...slicesAfter(0, 3, true).map(() => 'list_fonts'), 'list_families']);
    expect(bridge!.calls.slice(2, -1).map((c) => c.args)).toEqual(slicesAfter(0, 3, true));
  });

  it.each([
    ['exactly one page', FIRST_PAGE],
    ['more than one page', FIRST_PAGE * 3 + 7],
    ['several slices', FIRST_PAGE + CATALOG_SLICE * 2 + 9],
    ['slices to their exact end', FIRST_PAGE + CATALOG_SLICE * 2]
  ])('a first load of %s shows the first page, then the whole catalog', async (_, size) => {
    const fonts = makeFontRecords(size, 5);
    const rest = deferred<void>();
    bridge = installUnitBridge({
      list_fonts: async (args: Record<string, unknown>) => {
        if (args.offset !== undefined) await rest.promise;
        return sized(fonts)(args);
      },
      list_families: []
    });
    const store = new LibraryStore();
    store.query = 'bold';
    const load = store.load();
    await new Promise((r) => setTimeout(r, 0));
    expect([store.loaded, store.partial, store.allFonts.length, store.stats.fonts]).toEqual([true, true, FIRST_PAGE, FIRST_PAGE]);
    expect(store.fonts.every((f) => f.fullName.toLowerCase().includes('bold'))).toBe(true);
    rest.resolve();
    await load;
    expect([store.partial, store.allFonts, store.searchHay.length, store.stats.fonts]).toEqual([false, fonts, size, size]);
    expect(store.stats.families).toBe(new Set(fonts.map((f) => f.familyName)).size);
    expect(store.searchHay).toEqual(fonts.map(searchHay));
    expect(store.fonts).toEqual(fonts.filter((f) => f.fullName.toLowerCase().includes('bold')));
    expect(bridge.calls.map((c) => [c.command, c.args])).toEqual([
      ['list_fonts', { limit: FIRST_PAGE }],
      ...slicesAfter(FIRST_PAGE, size).map((args) => ['list_fonts', args]),
      ['list_families', {}]
    ]);
  });

  it('a first load grows slice by slice, counted as partial until the last', async () => {
    const fonts = makeFontRecords(FIRST_PAGE + CATALOG_SLICE + 3, 5);
    const gates = [deferred<void>(), deferred<void>()];
    bridge = installUnitBridge({
      list_fonts: async (args: Record<string, unknown>) => {
        if (args.offset !== undefined) await gates[args.offset === FIRST_PAGE ? 0 : 1].promise;
        return sized(fonts)(args);
      }
    });
    const store = new LibraryStore();
    const load = store.loadCatalog();
    const settle = () => new Promise((r) => setTimeout(r, 0));
    await settle();
    gates[0].resolve();
    await settle();
    expect([store.partial, store.allFonts.length, store.stats.fonts]).toEqual([true, FIRST_PAGE + CATALOG_SLICE, FIRST_PAGE + CATALOG_SLICE]);
    gates[1].resolve();
    await load;
    expect([store.partial, store.allFonts, store.searchHay.length]).toEqual([false, fonts, fonts.length]);
  });

  it('a growing list is shown again once it has doubled, and when complete', async () => {
    const fonts = makeFontRecords(FIRST_PAGE + CATALOG_SLICE * 4 + 3, 5);
    const gates = Array.from({ length: 5 }, () => deferred<void>());
    bridge = installUnitBridge({
      list_fonts: async (args: Record<string, unknown>) => {
        if (args.offset !== undefined) await gates[(Number(args.offset) - FIRST_PAGE) / CATALOG_SLICE].promise;
        return sized(fonts)(args);
      }
    });
    const store = new LibraryStore();
    const load = store.loadCatalog();
    const settle = () => new Promise((r) => setTimeout(r, 0));
    await settle();
    // [slices come, fonts shown]
    const steps: [number, number][] = [
      [1, FIRST_PAGE + CATALOG_SLICE],
      [2, FIRST_PAGE + CATALOG_SLICE],
      [3, FIRST_PAGE + CATALOG_SLICE * 3],
      [4, FIRST_PAGE + CATALOG_SLICE * 3],
      [5, fonts.length]
    ];
    const held: [FontRecord[], number][] = [];
    for (const [come, shown] of steps) {
      gates[come - 1].resolve();
      await settle();
      expect([come, store.allFonts.length, store.searchHay.length]).toEqual([come, shown, shown]);
      held.push([store.allFonts, shown]);
    }
    await load;
    // A list once shown never grows under the views that hold it.
    expect(held.map(([list]) => list.length)).toEqual(held.map(([, shown]) => shown));
    expect([store.partial, store.allFonts, store.stats.fonts]).toEqual([false, fonts, fonts.length]);
    expect(store.searchHay).toEqual(fonts.map(searchHay));
  });

  it('a font added while the slices come is kept once', async () => {
    const fonts = makeFontRecords(FIRST_PAGE + CATALOG_SLICE + 3, 5);
    const added = makeFontRecord({ id: 'new', familyName: 'Aardvark' });
    bridge = installUnitBridge({
      // The new font sorts first, so every slice after the first page starts one font earlier.
      list_fonts: (args: Record<string, unknown>) => sized(args.offset === undefined ? fonts : [added, ...fonts])(args)
    });
    const store = new LibraryStore();
    await store.loadCatalog();
    const ids = store.allFonts.map((f) => f.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).toEqual(fonts.map((f) => f.id));
    expect(store.searchHay.length).toBe(ids.length);
  });

  it('a reload keeps the catalog on show until its last slice has come', async () => {
    const store = await loadedStore();
    const fonts = makeFontRecords(CATALOG_SLICE + 4, 5);
    const last = deferred<void>();
    bridge!.replies.set('list_fonts', async (args: Record<string, unknown>) => {
      if (args.offset !== 0) await last.promise;
      return sized(fonts)(args);
    });
    const reload = store.loadCatalog();
    await new Promise((r) => setTimeout(r, 0));
    expect([store.partial, store.allFonts]).toEqual([false, catalog]);
    last.resolve();
    await reload;
    expect([store.partial, store.allFonts, store.stats.fonts]).toEqual([false, fonts, fonts.length]);
  });

  it('a failed slice keeps what came before it, and the next load asks for the whole catalog', async () => {
    const fonts = makeFontRecords(FIRST_PAGE + 1, 5);
    bridge = installUnitBridge({
      list_fonts: (args: Record<string, unknown>) => {
        if (args.offset !== undefined) throw 'database error: locked';
        return sized(fonts)(args);
      }
    });
    const store = new LibraryStore();
    await store.loadCatalog();
    expect([store.partial, store.allFonts.length, store.error]).toEqual([true, FIRST_PAGE, 'database error: locked']);
    bridge.replies.set('list_fonts', sized(fonts));
    await store.loadCatalog();
    expect([store.partial, store.allFonts.length]).toEqual([false, FIRST_PAGE + 1]);
    expect(bridge.calls.map((c) => c.args)).toEqual([{ limit: FIRST_PAGE }, ...slicesAfter(FIRST_PAGE, FIRST_PAGE), ...slicesAfter(0, FIRST_PAGE + 1, true)]);
  });

  it('a newer load overtaking a first load keeps the newer catalog', async () => {
    const older = makeFontRecords(FIRST_PAGE * 2, 5);
    const rest = deferred<void>();
    bridge = installUnitBridge({
      list_fonts: async (args: Record<string, unknown>) => {
        if (args.offset !== undefined) await rest.promise;
        return sized(older)(args);
      }
    });
    const store = new LibraryStore();
    const first = store.loadCatalog();
    await new Promise((r) => setTimeout(r, 0));
    expect(store.partial).toBe(true);
    bridge.replies.set('list_fonts', catalog);
    await store.loadCatalog();
    rest.resolve();
    await first;
    expect([store.partial, store.allFonts.map((f) => f.id)]).toEqual([false, ['a', 'b', 'c']]);
  });

  it('typing on, back, across categories and over a reloaded catalog gives what a fresh search gives', async () => {
    const store = await loadedStore(makeFontRecords(2000, 3));
    const fresh = (fonts: FontRecord[], q: string, c: string) =>
      fonts.filter((f) => (c === 'all' || f.category === c) && fontMatches(f, q));
    const steps: [string, string][] = [
      ['a', 'all'],
      ['as', 'all'],
      ['as ', 'all'],
      ['ast', 'all'],
      ['as', 'all'],
      ['as', 'serif'],
      ['ast', 'serif'],
      ['xast', 'serif'],
      ['', 'serif'],
      ['bold', 'all'],
      ['bold i', 'all'],
      ['bold it', 'all'],
      ['bold', 'all'],
      ['bo', 'all'],
      ['bold it', 'all'],
      ['bold it', 'serif'],
      ['bold', 'all']
    ];
    for (const [query, category] of steps) {
      store.query = query;
      store.categoryFilter = category;
      store.applyFilters();
      expect(store.fonts, `${query}|${category}`).toEqual(fresh(store.allFonts, query.trim(), category));
    }
    bridge!.replies.set('list_fonts', () => makeFontRecords(1500, 9));
    await store.loadCatalog();
    store.query = 'bold it';
    store.applyFilters();
    expect(store.fonts).toEqual(fresh(store.allFonts, 'bold it', 'all'));
  });

  it('searches a large generated catalog in catalog order', async () => {
    const store = await loadedStore(makeFontRecords(5000, 7));
    store.query = 'bold italic';
    store.applyFilters();
    expect(store.fonts.length).toBe(5000 / 8);
    expect(store.fonts.every((f) => f.subfamilyName === 'Bold Italic')).toBe(true);
  });
});
