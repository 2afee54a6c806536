import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UnsupportedOnWebError } from '$lib/client/errors';
import { listenEvent } from '$lib/client/invoke';
import type { ChooserEntry } from '$lib/client/platform';
import { WebBackend } from '$lib/client/web/backend';
import type { Metrics } from '$lib/client/web/measure';
import type { PageFiles } from '$lib/client/web/services';
import { openWebDb, STATE_KEY, STATE_STORE } from '$lib/client/web/state';
import catalogueFixture from '../../../fixtures/web-catalogue.json';

const CATALOGUE = JSON.stringify(catalogueFixture);
const CATALOGUE_URL = 'https://api.fontsource.org/v1/fonts';
const IDENTIFY_URL = 'https://api.whatfontis.com/v1/identify';

// The outside world of one page: the catalogue list, font files on the CDN and the identification
// service, each answered from a table; every request is recorded.
function outside() {
  const requests: { url: string; init?: RequestInit }[] = [];
  const routes = {
    catalogue: (): Response => new Response(CATALOGUE, { status: 200 }),
    file: (url: string): Response => (url.includes('odd-mono') ? new Response('', { status: 404 }) : new Response(new Uint8Array([119, 79, 70, 50]))),
    identify: (): Response | Promise<Response> => Response.json({ matches: [{ font: 'DejaVu Sans', confidence: 0.8 }] })
  };
  const fetcher = async (url: string, init?: RequestInit) => {
    requests.push({ url, init });
    if (url === CATALOGUE_URL) return routes.catalogue();
    if (url === IDENTIFY_URL) return routes.identify();
    return routes.file(url);
  };
  return { requests, routes, fetcher, catalogueLoads: () => requests.filter((r) => r.url === CATALOGUE_URL).length };
}

// Faces load unless their file is on the CDN's missing list; every loaded face draws alike.
const faces = {
  load: async (_family: string, url: string) => !url.includes('odd-mono'),
  draw: async (): Promise<Metrics> => ({ xHeightEm: 0.5, capHeightEm: 0.7, ascenderEm: 0.75, descenderEm: -0.2 })
};

function pageFiles(picked: ChooserEntry | null = null) {
  const downloads: { name: string; text: string; type: string }[] = [];
  const pickerOptions: unknown[] = [];
  const files: PageFiles = {
    openFile: async (options) => {
      pickerOptions.push(options);
      return picked;
    },
    downloadBlob: async (name, data, type) => {
      downloads.push({ name, text: await new Blob([data]).text(), type });
    }
  };
  return { files, downloads, pickerOptions };
}

let net: ReturnType<typeof outside>;
let backend: WebBackend | undefined;
let downloads: ReturnType<typeof pageFiles>['downloads'];
const call = (command: string, args: Record<string, unknown> = {}) => backend!.handle(command, args);
const failure = (command: string, args: Record<string, unknown> = {}) => call(command, args).then(
  () => {
    throw new Error(`${command} answered`);
  },
  (err: Error) => err
);

// A reload: the page going away writes what is pending, the next one reads it back.
async function openPage(picked: ChooserEntry | null = null) {
  await backend?.services.store.flush();
  const page = pageFiles(picked);
  downloads = page.downloads;
  backend = await WebBackend.open({ fetcher: net.fetcher, faces, files: page.files });
  return page;
}

const storedRecord = async () => {
  const db = (await openWebDb())!;
  const record = await db.get(STATE_STORE, STATE_KEY);
  db.close();
  return record as Record<string, unknown> | undefined;
};

beforeEach(async () => {
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
  net = outside();
  backend = undefined;
  await openPage();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('dispatch', () => {
  it.each([
    ['add_source', {}, 'Adding a local font folder requires the desktop app.'],
    ['render_glyphs', {}, 'Glyph rasterization requires the desktop app.'],
    ['shape_text', {}, 'OpenType shaping requires the desktop app.'],
    ['delete_fonts', {}, 'The web catalog is read-only. Use the desktop app to manage files.'],
    ['not_a_command', {}, '"not_a_command" has no web implementation. It is available in the ZELK desktop app.'],
    ['ping', {}, '"ping" has no web implementation. It is available in the ZELK desktop app.'],
    ['rebuild_fontid_index', {}, '"rebuild_fontid_index" has no web implementation. It is available in the ZELK desktop app.'],
    ['scan_figma_fonts', { path: '/x.json' }, 'Pick a Figma JSON export to scan it in the browser.'],
    ['identify_font', { apiKey: 'k', imagePath: '/x.png' }, 'Pick a screenshot to identify a font in the browser.']
  ])('%s is refused with a message naming the desktop app or the picker', async (command, args, message) => {
    const err = await failure(command, args);
    expect(err).toBeInstanceOf(UnsupportedOnWebError);
    expect(err).toMatchObject({ name: 'UnsupportedOnWebError', command, message });
  });

  it('answers stored data without the network and reads bad arguments as empty', async () => {
    expect(await call('set_setting', { input: { key: 'theme', value: 7 } })).toBeNull();
    expect(await call('get_setting', { key: 'theme' })).toBe('');
    expect(await call('list_sources')).toEqual([]);
    expect(await call('vault_is_source')).toBe(false);
    expect(await call('sync_status')).toEqual({ enabled: false, folder: null, machineId: '' });
    expect(net.requests).toEqual([]);
  });

  it('handles: an unknown collection lists no fonts and activates none', async () => {
    const id = await call('create_collection', { name: 'Work', collectionType: 'static' });
    await call('add_fonts_to_collection', { collectionId: id, fontIds: ['web:dejavu-sans:700:normal', 'web:gone:400:normal'] });
    expect(((await call('list_collection_fonts', { collectionId: id })) as { id: string }[]).map((r) => r.id)).toEqual([
      'web:dejavu-sans:700:normal'
    ]);
    expect(await call('list_collection_fonts', { collectionId: 77 })).toEqual([]);
    expect(await call('activate_collection', { collectionId: 77 })).toBe(0);
  });
});

describe('catalogue', () => {
  it('loads once for concurrent commands, drops icon sets and builds records per weight and style', async () => {
    const [stats, families] = await Promise.all([call('library_stats'), call('list_families'), call('get_font', { id: 'web:deja-flex:800:normal' })]);
    expect(net.catalogueLoads()).toBe(1);
    expect(stats).toEqual({ fonts: 8, families: 4 });
    expect(families).toEqual([
      ['Deja Flex', 3],
      ['DejaVu Sans', 2],
      ['DejaVu Serif', 2],
      ['Odd "Mono"', 1]
    ]);
    expect(await call('list_fonts', { query: ' BOLD ', limit: 'x', offset: -3 })).toHaveLength(3);
    expect(((await call('list_fonts', { limit: 1, offset: 1 })) as { id: string }[])[0].id).toBe('web:dejavu-serif:700:normal');
  });

  it('fetches again after a failed load and reports the status', async () => {
    net.routes.catalogue = () => new Response('', { status: 503 });
    expect((await failure('library_stats')).message).toBe('Fontsource API returned 503');
    net.routes.catalogue = () => new Response(CATALOGUE);
    expect(await call('library_stats')).toEqual({ fonts: 8, families: 4 });
    expect(net.catalogueLoads()).toBe(2);
  });

  it('finds fonts only under listed weights and styles', async () => {
    expect((await failure('get_font', { id: 'web:dejavu-sans:450:normal' })).message).toBe('Font not found: web:dejavu-sans:450:normal');
    expect((await failure('font_mood', { id: 7 })).message).toBe('Font not found: ');
  });

  it('scans by fetching the catalogue anew, with progress through the local events', async () => {
    const seen: unknown[] = [];
    const stop = await listenEvent('scan://progress', (e) => seen.push(e.payload));
    await call('library_stats');
    expect(await call('scan_library')).toEqual({ total: 8, added: 8, updated: 0, failed: 0, missingSources: [] });
    stop();
    expect(seen).toEqual([
      { scanned: 0, added: 0, updated: 0, total: null, currentPath: 'Fetching the Fontsource catalog…' },
      { scanned: 8, added: 8, updated: 0, total: 8, currentPath: '4 families' }
    ]);
    expect(net.catalogueLoads()).toBe(2);
  });

  it('numbers blocks by use and answers [] for an index beyond the end', async () => {
    const blocks = (await call('list_unicode_blocks')) as { index: number; name: string }[];
    const latin = blocks.find((b) => b.name === 'Basic Latin')!;
    expect((await call('fonts_covering_block', { blockIndex: latin.index })) as unknown[]).toHaveLength(7);
    expect(await call('fonts_covering_block', { blockIndex: blocks.length })).toEqual([]);
    expect(await call('fonts_covering_block', {})).toEqual([]);
    expect(await call('font_unicode_coverage', { id: 'web:odd-mono:400:normal' })).toEqual(['Symbols', 'Old-Hungarian', 'Latin Extended']);
  });
});

describe('activation and analysis', () => {
  it('activates fonts whose files load, skipping unknown and unloadable ones', async () => {
    const ids = ['web:dejavu-sans:400:normal', 'web:odd-mono:400:normal', 'web:nope:400:normal', 'web:dejavu-sans:400:normal'];
    expect(await call('activate_fonts', { ids })).toBe(1);
    expect(await call('list_active_font_details')).toEqual([{ id: 'web:dejavu-sans:400:normal', label: 'DejaVu Sans Regular' }]);
    await call('save_activation_profile', { profile: { id: 'p', name: 'P', fontIds: ['web:deja-flex:200:normal'], scope: 'temporary' } });
    expect(await call('apply_activation_profile', { id: 'p' })).toBe(1);
    expect(await call('apply_activation_profile', { id: 'missing' })).toBe(0);
    expect(await call('deactivate_all_fonts')).toBe(2);
  });

  it('pairs with other families only, in the native shape', async () => {
    const pairs = (await call('suggest_pairs', { id: 'web:dejavu-serif:400:normal', limit: 2 })) as Record<string, unknown>[];
    expect(pairs).toHaveLength(2);
    expect(pairs.map((p) => p.familyName)).not.toContain('DejaVu Serif');
    expect(Object.keys(pairs[0])).toEqual(['fontId', 'familyName', 'subfamilyName', 'category', 'score', 'breakdown']);
    expect(pairs[0].familyName).toBe('DejaVu Sans');
    expect(await call('marketplace_metric_pair', { id: 'dejavu-serif', source: 'google', limit: 1 })).toEqual(pairs.slice(0, 1));
    expect(await call('marketplace_metric_pair', { id: 'nope' })).toEqual([]);
  });

  it('reports a font that will not load, and one not in the catalogue, as health issues', async () => {
    expect(await call('check_font_health', { id: 'web:dejavu-sans:400:normal' })).toEqual({ issues: [], healthy: true, highestSeverity: null });
    expect(await call('check_font_health', { id: 'web:odd-mono:400:normal' })).toMatchObject({
      issues: [{ code: 'unloadable', severity: 'error' }],
      healthy: false
    });
    expect(await call('check_font_health', { id: 'web:x:1:y' })).toMatchObject({ issues: [{ code: 'not-found' }], highestSeverity: 'error' });
  });
});

describe('marketplace', () => {
  it('suggests containing names first, then by shared prefix', async () => {
    expect(await call('marketplace_suggest', { query: 'DejaVu x' })).toEqual(['DejaVu Serif', 'DejaVu Sans', 'Deja Flex']);
    expect(await call('marketplace_suggest', { query: 'flex', n: 5 })).toEqual(['Deja Flex']);
    expect(await call('marketplace_suggest', { query: 'deja', n: 1 })).toEqual(['DejaVu Serif']);
    expect(await call('marketplace_suggest', { query: '  ' })).toEqual([]);
  });

  it('installs the Regular file as a download and reports failures per item', async () => {
    expect(await call('marketplace_install', { id: 'deja-flex', source: 'google', destDir: '/ignored' })).toEqual({ kind: 'installed', count: 1 });
    expect(downloads).toEqual([{ name: 'deja-flex-400-normal.woff2', text: 'wOF2', type: 'font/woff2' }]);
    expect(net.requests.at(-1)!.url).toBe('https://cdn.jsdelivr.net/fontsource/fonts/deja-flex@latest/latin-400-normal.woff2');
    expect((await failure('marketplace_install', { id: 'nope' })).message).toBe('Unknown marketplace family: nope');
    expect((await failure('marketplace_install', { id: 'odd-mono' })).message).toBe('Downloading Odd "Mono" failed (404)');
    const items = [
      { id: 'dejavu-sans', family: 'DejaVu Sans', source: 'google' },
      { id: 'odd-mono', family: 'Odd "Mono"', source: 'fontsource' },
      { id: 'nope', family: 'Nope', source: 'google' }
    ];
    expect(await call('marketplace_install_batch', { items, destDir: '' })).toEqual([
      { family: 'DejaVu Sans', source: 'google', ok: true, count: 1, error: '' },
      { family: 'Odd "Mono"', source: 'fontsource', ok: false, count: 0, error: 'HTTP 404' },
      { family: 'Nope', source: 'google', ok: false, count: 0, error: 'not in catalog' }
    ]);
  });
});

describe('exports', () => {
  it('escapes quotes in family names and downloads the CSS', async () => {
    const css = await call('generate_fontface_css', { id: 'web:odd-mono:400:normal' });
    expect(css).toBe(
      [
        '@font-face {',
        '  font-family: "Odd \\"Mono\\"";',
        '  font-style: normal;',
        '  font-weight: 400;',
        '  font-display: swap;',
        '  src: url("https://cdn.jsdelivr.net/fontsource/fonts/odd-mono@latest/latin-ext-400-normal.woff2") format("woff2");',
        '}'
      ].join('\n')
    );
    const subsets = (await call('export_webfont_subsets', { id: 'web:odd-mono:400:normal' })) as string;
    expect(subsets.split('\n').slice(0, 2)).toEqual(['/* latin-ext */', '@font-face {']);
    expect(subsets).toContain('  font-family: "Odd \\"Mono\\"";');
    expect(await call('export_webfont', { id: 'web:deja-flex:200:normal', destDir: '/x' })).toContain('font-weight: 200;');
    expect(downloads.map((d) => [d.name, d.type])).toEqual([
      ['fonts.css', 'text/css'],
      ['fonts.css', 'text/css']
    ]);
  });

  it('downloads written files under the last segment of their path', async () => {
    await call('write_file', { path: 'C:\\out\\pair.png', data: [1, 2] });
    await call('write_file', { path: '', data: 42 });
    await call('write_file', { path: '/out/three.bin', data: 'AQID' });
    expect(downloads.map((d) => [d.name, d.text.length, d.type])).toEqual([
      ['pair.png', 2, 'application/octet-stream'],
      ['export.bin', 0, 'application/octet-stream'],
      ['three.bin', 3, 'application/octet-stream']
    ]);
    expect((await failure('write_file', { path: '/out/x.bin', data: 'not base64!' })).message).toBe('file contents are not base64 text');
  });
});

describe('stored state through commands', () => {
  it('writes several changes once, and a pending one when the page is hidden', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const put = vi.spyOn(IDBObjectStore.prototype, 'put');
    await call('toggle_favorite', { fontId: 'a' });
    await call('create_tag', { name: 'x' });
    await call('mark_font_viewed', { fontId: 'a' });
    await vi.advanceTimersByTimeAsync(120);
    await vi.waitFor(async () => expect((await storedRecord())?.recentlyViewed).toEqual(['a']));
    expect(put).toHaveBeenCalledTimes(1);

    await call('toggle_favorite', { fontId: 'b' });
    window.dispatchEvent(new Event('pagehide'));
    expect(backend!.services.store.pending).toBe(false);
    await vi.waitFor(async () => expect((await storedRecord())?.favorites).toEqual(['a', 'b']));
  });

  it('imports a picked file additively, keeping the key, and counts only what is new', async () => {
    await call('set_setting', { input: { key: 'fontIdApiKey', value: 'sk-live' } });
    await call('toggle_favorite', { fontId: 'web:dejavu-sans:400:normal' });
    await call('create_collection', { name: 'Work', collectionType: 'static' });
    await call('create_tag', { name: 'bold' });
    const document = {
      library: ['web:dejavu-sans:400:normal', 'web:gone:400:normal', 42],
      favorites: ['web:dejavu-sans:400:normal', 'web:deja-flex:200:normal', ['web:x', '2024']],
      collections: [{ id: 'c1', name: 'Work', type: 'static', parentId: null, ruleJson: null }],
      collectionFonts: { c1: ['web:deja-flex:200:normal'] },
      tags: [{ id: 't1', name: 'bold', color: '#000' }],
      settings: { fontIdApiKey: 'from-file' }
    };
    const page = await openPageWith(new File([JSON.stringify(document)], 'backup.json'));
    expect(await call('import_user_data', { path: '' })).toEqual({
      collectionsCreated: 0,
      tagsCreated: 0,
      favoritesAdded: 1,
      samplesSet: 0,
      fontsResolved: 1,
      fontsMissing: 1
    });
    expect(page.pickerOptions).toEqual([{ title: 'Import ZELK data', filters: [{ name: 'ZELK data', extensions: ['json'] }] }]);
    expect(await call('get_setting', { key: 'fontIdApiKey' })).toBe('sk-live');
    expect(await call('list_favorites')).toEqual(['web:dejavu-sans:400:normal', 'web:deja-flex:200:normal']);
    const [work] = (await call('list_collections')) as { id: number }[];
    expect(((await call('list_collection_fonts', { collectionId: work.id })) as { id: string }[]).map((r) => r.id)).toEqual([
      'web:deja-flex:200:normal'
    ]);
    expect(await call('list_tags')).toHaveLength(1);
  });

  it('imports nothing when the picker is dismissed, and rejects a file that is not JSON', async () => {
    await openPage(null);
    expect(await call('import_user_data')).toMatchObject({ collectionsCreated: 0, favoritesAdded: 0, fontsMissing: 0 });
    await call('toggle_favorite', { fontId: 'keep' });
    await openPageWith(new File(['{oops'], 'notes.json'));
    expect((await failure('import_user_data')).message).toMatch(/^notes\.json is not a ZELK data file: /);
    expect(await call('list_favorites')).toEqual(['keep']);
  });
});

describe('identification key', () => {
  it('is sealed in the stored record, left out of exports and read back in a later page', async () => {
    await call('set_setting', { input: { key: 'fontIdApiKey', value: 'sk-live-123' } });
    await call('set_setting', { input: { key: 'theme', value: 'dark' } });
    await backend!.services.store.flush();
    const record = await storedRecord();
    expect(JSON.stringify(record)).not.toContain('sk-live-123');
    expect((record?.settings as Record<string, string>).fontIdApiKey).toMatch(/^aes-gcm:/);

    await call('export_user_data', { path: '/home/me/zelk-backup.json' });
    expect(downloads[0]).toMatchObject({ name: 'zelk-backup.json', type: 'application/json' });
    expect(downloads[0].text).not.toContain('fontIdApiKey');
    expect(downloads[0].text).not.toContain('sk-live-123');
    expect(JSON.parse(downloads[0].text).settings).toEqual({ theme: 'dark' });

    await openPage();
    expect(await call('get_setting', { key: 'fontIdApiKey' })).toBe('sk-live-123');
  });

  it('reads as unset when its browser key is gone, and the settings after it still load', async () => {
    await call('set_setting', { input: { key: 'fontIdApiKey', value: 'sk-live-123' } });
    await call('set_setting', { input: { key: 'themeId', value: 'ocean' } });
    await backend!.services.store.flush();
    const db = (await openWebDb())!;
    await db.delete(STATE_STORE, 'settings-key');
    db.close();
    await openPage();
    expect(await call('get_setting', { key: 'fontIdApiKey' })).toBeNull();
    expect(await call('get_setting', { key: 'themeId' })).toBe('ocean');
  });

  it('is refused rather than kept in clear on a page without Web Crypto', async () => {
    vi.stubGlobal('crypto', { getRandomValues: (a: Uint8Array) => a });
    const err = await failure('set_setting', { input: { key: 'fontIdApiKey', value: 'sk-live-123' } });
    vi.unstubAllGlobals();
    expect(err.message).toBe('Keeping the identification key needs a secure page (https or localhost).');
    expect(backend!.services.store.state.settings).toEqual({});
  });

  it('reads a key stored in clear by an earlier version', async () => {
    const db = (await openWebDb())!;
    await db.put(STATE_STORE, { settings: { fontIdApiKey: 'plain-old' } }, STATE_KEY);
    db.close();
    await openPage();
    expect(await call('get_setting', { key: 'fontIdApiKey' })).toBe('plain-old');
  });

  it('is sent as a Bearer header and shows as [redacted] in a failure carrying it', async () => {
    const imageBytes = [137, 80, 78, 71];
    expect(await call('identify_font', { apiKey: 'sk-live-123', imageBytes, imagePath: 'shot.png' })).toEqual([
      { fontName: 'DejaVu Sans', confidence: 0.8, source: 'whatfontis', installed: true }
    ]);
    const sent = net.requests.find((r) => r.url === IDENTIFY_URL)!;
    expect(sent.init?.headers).toMatchObject({ Authorization: 'Bearer sk-live-123' });
    expect([...(sent.init?.body as Uint8Array)]).toEqual(imageBytes);

    net.routes.identify = () => Promise.reject(new TypeError('token sk-live-123 refused'));
    const err = await failure('identify_font', { apiKey: 'sk-live-123', imageBytes });
    expect(err.message).toBe('whatfontis request failed: token [redacted] refused');
    expect((await failure('identify_font', { apiKey: '', imageBytes })).message).toBe('No API key set. Add your WhatFontIs key in Settings.');
  });
});

async function openPageWith(file: File) {
  return openPage({ path: file.name, file });
}
