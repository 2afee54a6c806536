import { afterEach, describe, expect, it } from 'vitest';
import { LibraryStore } from '$lib/stores/library.svelte';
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
    expect(bridge!.calls[0]).toEqual({ command: 'list_fonts', args: { limit: 50000 } });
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

  it('a scan follows progress events and keeps lastScanFailed until the next scan', async () => {
    const scanReply = deferred<unknown>();
    bridge = installUnitBridge({ scan_library: () => scanReply.promise, list_fonts: catalog, list_families: [] });
    const store = new LibraryStore();
    const scan = store.scan();
    expect(store.status).toBe('scanning');
    expect(store.scanProgress).toEqual({ scanned: 0, total: null });
    await new Promise((r) => setTimeout(r, 0));
    bridge.emit('scan://progress', { scanned: 3, added: 0, updated: 0, total: 7, currentPath: '/f/a.ttf' });
    expect(store.scanProgress).toEqual({ scanned: 3, total: 7 });
    scanReply.resolve({ total: 7, added: 5, updated: 0, failed: 2 });
    await scan;
    expect([store.status, store.lastScanFailed, store.scanProgress, store.allFonts.length]).toEqual(['ready', 2, null, 3]);

    bridge.replies.set('scan_library', () => {
      throw 'database error: disk full';
    });
    await store.scan();
    expect([store.status, store.error, store.lastScanFailed]).toEqual(['error', 'database error: disk full', 2]);
    bridge.emit('scan://progress', { scanned: 1, added: 0, updated: 0, total: 1, currentPath: '' });
    expect(store.scanProgress).toBeNull();
  });

  it('bump raises the version and reloads', async () => {
    const store = await loadedStore();
    await store.bump();
    expect(store.version).toBe(1);
    expect(bridge!.calls.map((c) => c.command)).toEqual(['list_fonts', 'list_families', 'list_fonts', 'list_families']);
  });

  it('typing on, back, across categories and over a reloaded catalog gives what a fresh search gives', async () => {
    const store = await loadedStore(makeFontRecords(2000, 3));
    const fresh = (fonts: FontRecord[], q: string, c: string) =>
      fonts.filter((f) => (c === 'all' || f.category === c) && `${f.familyName} ${f.fullName} ${f.postscriptName}`.toLowerCase().includes(q));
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
      ['bold i', 'all']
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
