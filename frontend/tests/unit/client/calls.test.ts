import { afterEach, describe, expect, it } from 'vitest';
import * as commands from '$lib/client/commands';
import * as organisation from '$lib/client/organisation';
import * as market from '$lib/client/marketplace';
import * as shaping from '$lib/client/shaping';
import * as userData from '$lib/client/user-data';
import { installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

let bridge: UnitBridge | undefined;
afterEach(() => bridge?.remove());

// Every call sends exactly these keys; defaults only where the calls give them.
const cases: [name: string, call: () => Promise<unknown>, command: string, args: Record<string, unknown>][] = [
  ['listFonts()', () => commands.listFonts(), 'list_fonts', {}],
  ['listFonts(limit)', () => commands.listFonts({ limit: 50000 }), 'list_fonts', { limit: 50000 }],
  ['addSource(path)', () => commands.addSource('/f'), 'add_source', { path: '/f', recursive: true }],
  ['addSource(path, false)', () => commands.addSource('/f', false), 'add_source', { path: '/f', recursive: false }],
  ['scanLibrary', () => commands.scanLibrary(), 'scan_library', {}],
  ['setSetting', () => commands.setSetting('k', 'v'), 'set_setting', { input: { key: 'k', value: 'v' } }],
  ['getSetting', () => commands.getSetting('k'), 'get_setting', { key: 'k' }],
  ['renderGlyph defaults', () => commands.renderGlyph('x', 3), 'render_glyph', { id: 'x', gid: 3, size: 48, variations: [] }],
  ['renderGlyphs', () => commands.renderGlyphs('x', [1, 2]), 'render_glyphs', { id: 'x', gids: [1, 2], size: 48, variations: [] }],
  ['exportWebfont', () => commands.exportWebfont('x', '/d'), 'export_webfont', { id: 'x', destDir: '/d' }],
  ['suggestPairs', () => organisation.suggestPairs('x'), 'suggest_pairs', { id: 'x', contrast: 0.5, limit: 12, context: 'general' }],
  ['findSimilarFonts', () => organisation.findSimilarFonts('x'), 'find_similar_fonts', { id: 'x', limit: 12 }],
  ['discoverWeekly', () => organisation.discoverWeekly(), 'discover_weekly', { limit: 20, excludeRecent: 100 }],
  ['checkFontHealth', () => organisation.checkFontHealth('x'), 'check_font_health', { id: 'x', force: false }],
  ['deactivateAllFonts', () => organisation.deactivateAllFonts(), 'deactivate_all_fonts', { includePermanent: false }],
  ['listCollections', () => organisation.listCollections(), 'list_collections', { parentId: null }],
  ['createCollection', () => organisation.createCollection('n', 'static'), 'create_collection', { name: 'n', collectionType: 'static', ruleJson: null, parentId: null }],
  ['createTag without color', () => organisation.createTag('t'), 'create_tag', { name: 't' }],
  ['createTag with color', () => organisation.createTag('t', '#f00'), 'create_tag', { name: 't', color: '#f00' }],
  ['setSampleText', () => organisation.setSampleText('x', 'hi'), 'set_sample_text', { fontId: 'x', text: 'hi' }],
  ['saveActivationProfile', () => organisation.saveActivationProfile({ id: '', name: 'p', fontIds: ['x'], scope: 'temporary' }), 'save_activation_profile', { profile: { id: '', name: 'p', fontIds: ['x'], scope: 'temporary' } }],
  ['keepDuplicateWinner', () => organisation.keepDuplicateWinner('a', ['b']), 'keep_duplicate_winner', { keepId: 'a', removeIds: ['b'] }],
  ['marketplaceSearch, blanks left out', () => market.marketplaceSearch('inter', undefined, undefined, 300, 0), 'marketplace_search', { query: 'inter', limit: 300, offset: 0 }],
  ['marketplaceInstallBatch', () => market.marketplaceInstallBatch([{ id: 'a', family: 'A', source: 'google' }], '/v'), 'marketplace_install_batch', { items: [{ source: 'google', id: 'a', family: 'A' }], destDir: '/v' }],
  ['shapeText', () => shaping.shapeText('x', 'ab', [['liga', 0]]), 'shape_text', { id: 'x', text: 'ab', features: [['liga', 0]] }],
  ['calligraphyRender', () => shaping.calligraphyRender('A', { kind: 'circular', diameter: 4 }, 0.5), 'calligraphy_render', { character: 'A', nib: { kind: 'circular', diameter: 4 }, penAngle: 0.5 }],
  ['identifyFont by path', () => userData.identifyFont('/a.png', 'k'), 'identify_font', { imagePath: '/a.png', apiKey: 'k' }],
  ['scanFigmaFonts with content', () => userData.scanFigmaFonts('a.json', '{}'), 'scan_figma_fonts', { path: 'a.json', content: '{}' }],
  ['clearLibrary', () => userData.clearLibrary(), 'clear_library', {}],
  ['exportUserData', () => userData.exportUserData('/b.json'), 'export_user_data', { path: '/b.json' }]
];

describe('call functions', () => {
  it.each(cases)('%s', async (_, call, command, args) => {
    bridge = installUnitBridge({ [command]: () => null });
    await call().catch(() => {});
    expect(bridge.calls).toHaveLength(1);
    expect(bridge.calls[0].command).toBe(command);
    // JSON is what crosses the bridge: undefined keys never arrive.
    expect(JSON.parse(JSON.stringify(bridge.calls[0].args))).toStrictEqual(args);
  });

  it('renderGlyphs([]) answers [] and sends nothing', async () => {
    bridge = installUnitBridge();
    expect(await commands.renderGlyphs('x', [])).toEqual([]);
    expect(bridge.calls).toEqual([]);
  });

  it('glyph replies become PNG data URLs, null stays null', async () => {
    bridge = installUnitBridge({
      render_glyph: null,
      render_glyphs: [{ data: 'QUJD', width: 1, height: 1 }, null]
    });
    expect(await commands.renderGlyph('x', 1)).toBeNull();
    expect(await commands.renderGlyphs('x', [1, 2])).toEqual(['data:image/png;base64,QUJD', null]);
  });

  it('the three module objects publish their functions', () => {
    expect(Object.keys(organisation.favoritesModule)).toHaveLength(11);
    expect(Object.keys(organisation.vaultModule).sort()).toEqual(['addVaultSource', 'copyToVault', 'vaultIsSource', 'vaultPath']);
    expect(Object.keys(organisation.activationModule)).toHaveLength(12);
    expect(organisation.favoritesModule.SAMPLE_PRESETS[4]).toBe('Hamburgefonts');
    expect(organisation.PAIRING_CONTEXTS.map((c) => c.id)).toEqual(['general', 'wedding', 'techBlog', 'editorial', 'logo', 'poster', 'minimal', 'playful']);
  });
});

describe('formatBytes', () => {
  it.each([
    [0, undefined, '0 B'],
    [1023, undefined, '1023 B'],
    [1024, undefined, '1 KB'],
    [1536, undefined, '1.5 KB'],
    [2_097_152, undefined, '2 MB'],
    [1_288_490_189, undefined, '1.2 GB'],
    [1500, 2, '1.46 KB']
  ])('%d (decimals %s) → %s', (bytes, decimals, text) => expect(organisation.formatBytes(bytes, decimals)).toBe(text));
});

describe('preview style-sheet URLs', () => {
  it.each([
    [{ source: 'google', id: 'inter', weights: [700] }, 'https://cdn.jsdelivr.net/npm/@fontsource/inter/index.css'],
    [{ source: 'fontsource', id: 'roboto', weights: [] }, 'https://cdn.jsdelivr.net/npm/@fontsource/roboto/index.css'],
    [{ source: 'fontshare', id: 'general-sans', weights: [700, 400, 700] }, 'https://api.fontshare.com/v2/css?f[]=general-sans@400;700&display=swap'],
    [{ source: 'fontshare', id: 'general sans', weights: [400] }, null],
    [{ source: 'fontsource', id: '../../evil', weights: [400] }, null],
    [{ source: 'google', id: "x');}", weights: [400] }, null],
    [{ source: 'fontshare', id: 'satoshi', weights: [] }, 'https://api.fontshare.com/v2/css?f[]=satoshi@400&display=swap'],
    [{ source: 'velvetyne', id: 'basteleur', weights: [400] }, null],
    [{ source: 'commercial', id: 'x', weights: [400] }, null]
  ] as const)('catalogPreviewCssUrl %o', (entry, url) =>
    expect(market.catalogPreviewCssUrl({ ...entry, weights: [...entry.weights] })).toBe(url));

  it.each([
    ['  Playfair   Display ', undefined, 'https://fonts.googleapis.com/css2?family=Playfair+Display:wght@400&display=swap'],
    // Named as the catalogue names them: the API finds no "Ibm Plex Sans" nor "Mr De Haviland".
    ['IBM Plex Sans', [600, 300, 300], 'https://fonts.googleapis.com/css2?family=IBM+Plex+Sans:wght@300;600&display=swap'],
    ['JetBrains Mono', [400], 'https://fonts.googleapis.com/css2?family=JetBrains+Mono:wght@400&display=swap'],
    ['Mr de Haviland', [], 'https://fonts.googleapis.com/css2?family=Mr+de+Haviland:wght@400&display=swap'],
    ['my_font 2x', [], 'https://fonts.googleapis.com/css2?family=my_font+2x:wght@400&display=swap'],
    ['A&B=C #1', [], 'https://fonts.googleapis.com/css2?family=A%26B%3DC+%231:wght@400&display=swap'],
    ['   ', undefined, null]
  ])('googleFontsCssUrl %j', (family, weights, url) =>
    expect(market.googleFontsCssUrl(family, weights as number[] | undefined)).toBe(url));
});
