// The Market with the fake bridge: paging, searches, collections, card actions, installs, the
// details dialog, and replies that arrive late.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import { FakeBridge, Rejection } from '../../support/fake-bridge';
import { openHarness } from '../../support/harness';
import { toastTexts } from '../../support/library';
import {
  marketCard, marketEntry, marketReplies, numbered, openMarket, pager, paging, remount, scrollToGridEnd, searchOffsets, status, VAULT
} from '../../support/market';
import { roundTrip } from '../../support/studio';

type Args = Record<string, unknown>;
const fonts = fixtureRecords();
const libraryFamily = fonts[0].familyName;

let session: Session;
let bridge: FakeBridge;
const page = () => session.page;
const commandsSince = (n: number) => bridge.calls.slice(n).map((c) => c.command).filter((c) => !c.startsWith('plugin:event'));
const dialog = () => page().locator('[data-market-dialog]');
const openDialog = async (key: string) => {
  await marketCard(session, key).click();
  await dialog().waitFor();
};
const closeDialog = async () => {
  await page().keyboard.press('Escape');
  await dialog().waitFor({ state: 'detached' });
};
const toasts = () => toastTexts(session);

const shop = [
  marketEntry(libraryFamily.toUpperCase(), { id: 'owned' }),
  marketEntry('Open Grotesk', { source: 'openfoundry', id: 'open-grotesk', downloadUrl: 'https://example.org/open-grotesk' }),
  marketEntry('Basteleur', { source: 'velvetyne', id: 'basteleur', downloadUrl: 'https://example.org/basteleur', category: 'display' }),
  marketEntry('Tabler Icons', { source: 'iconify', id: 'tabler', downloadUrl: 'https://example.org/tabler', popularity: 4200 }),
  marketEntry('Priced Serif', { source: 'commercial', id: 'priced-serif', free: false, price: '$40', purchaseUrl: 'https://example.org/buy', category: 'serif' }),
  marketEntry('Unpriced Sans', { source: 'commercial', id: 'unpriced-sans', free: false }),
  marketEntry('Shared Face', { source: 'google', id: 'shared' }),
  marketEntry('Shared Face', { source: 'fontsource', id: 'shared', weights: [], isVariable: true }),
  marketEntry('Satoshi', { source: 'fontshare', id: 'satoshi', weights: [700, 300], license: 'ITF FFL', category: 'serif', subsets: ['latin', 'menu'] }),
  marketEntry('Inter', { source: 'fontsource', id: 'inter', popularity: 12345, designer: 'Rasmus Andersson', styles: ['normal', 'italic'], licenseUrl: 'file:///etc/passwd' })
];

describe('market', () => {
  beforeAll(async () => {
    session = await openMarket({ entries: numbered(300), viewport: { width: 1440, height: 900 } });
    bridge = session.bridge!;
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('paging: a full page shows "+"; scrolling within 800 px fetches; an empty page ends the catalogue', async () => {
    expect(await page().title()).toBe('ZELK — Marketplace');
    await expect.poll(() => status(session)).toBe('300+ fonts');
    expect(bridge.callsOf('marketplace_search')).toEqual([{ limit: 300, offset: 0 }]);
    expect(bridge.callsOf('marketplace_suggest')).toEqual([]);
    await scrollToGridEnd(session, 900);
    await roundTrip(session);
    expect(searchOffsets(session)).toEqual([0]);
    // The measured row height can change the grid's height under the scroll: scroll again.
    await expect.poll(async () => (await scrollToGridEnd(session, 790), searchOffsets(session))).toEqual([0, 300]);
    await expect.poll(() => paging(session)).toBe('End of catalog');
    expect(await status(session)).toBe('300 fonts');
  });

  it('a narrow filter keeps fetching pages until the area is filled or the catalogue ends', async () => {
    bridge.reply('marketplace_search', pager(numbered(700)));
    bridge.reply('list_favorites', ['google:family-0650', 'library-font-id']);
    await remount(session);
    expect(await page().locator('[data-wishlist-count]').textContent()).toBe('1');
    const before = searchOffsets(session).length;
    await page().locator('[data-switch="wishlist"]').click();
    await expect.poll(() => searchOffsets(session).slice(before)).toEqual([300, 600]);
    await expect.poll(() => status(session)).toBe('1 font · wishlist');
    expect(await page().locator('[data-market-card]').count()).toBe(1);
    bridge.reply('list_favorites', []);
  });

  it('a failed page offers Retry, which fetches it again', async () => {
    let failures = 1;
    const all = pager(numbered(600));
    bridge.reply('marketplace_search', (a: Args) => {
      if (a.offset === 300 && failures-- > 0) throw new Rejection('catalogue unreachable');
      return all(a);
    });
    await remount(session);
    await scrollToGridEnd(session, 100);
    await expect.poll(() => paging(session)).toBe('Couldn’t load more fonts. Retry');
    expect(await status(session)).toBe('300 fonts');
    await page().getByRole('button', { name: 'Retry' }).click();
    await expect.poll(() => status(session)).toBe('600+ fonts');
  });

  it('collections: a chip turns off VF, category and wishlist and hides the filter bar; a second press clears it', async () => {
    const entries = [...numbered(3), marketEntry('Lobster', { category: 'display' }), marketEntry('LOBSTER', { source: 'fontsource', category: 'display' }), marketEntry('Pacifico', { category: 'handwriting', isVariable: true })];
    bridge.reply('marketplace_search', entries);
    await remount(session);
    await page().locator('[data-category="display"]').click();
    await page().locator('[data-switch="vf"]').click();
    await page().locator('[data-switch="wishlist"]').click();
    await page().locator('[data-collection="retro"]').click();
    await expect.poll(() => status(session)).toBe('2 fonts · collection');
    expect(await page().locator('[data-card-family]').allTextContents()).toEqual(['Lobster', 'Pacifico']);
    for (const s of ['vf', 'wishlist']) expect(await page().locator(`[data-switch="${s}"]`).getAttribute('aria-pressed')).toBe('false');
    expect(await page().locator('[data-filter-bar]').count()).toBe(0);
    expect(await page().locator('[data-collection-banner]').textContent()).toContain('Retro & display');
    expect(await page().locator('[data-batch-install]').textContent()).toContain('Install 2');
    await page().locator('[data-collection="retro"]').click();
    await expect.poll(() => status(session)).toBe('6 fonts');
    expect(await page().locator('[data-filter-bar]').count()).toBe(1);
    // A source button clears the collection too and searches at once.
    await page().locator('[data-collection="retro"]').click();
    await page().locator('[data-source-button="google"]').click();
    await expect.poll(() => bridge.callsOf('marketplace_search').at(-1)).toEqual({ sourceFilter: 'google', limit: 300, offset: 0 });
    expect(await page().locator('[data-collection-banner]').count()).toBe(0);
    await page().locator('[data-source-button=""]').click();
  });

  it('card actions, badges and one style-sheet link per distinct preview URL', async () => {
    bridge.reply('marketplace_search', shop);
    await remount(session);
    const action = (key: string) => marketCard(session, key).locator('[data-action]');
    expect(await action('google:owned').textContent()).toBe('Installed');
    expect(await action('openfoundry:open-grotesk').textContent()).toBe('Install');
    expect(await action('velvetyne:basteleur').textContent()).toBe('Get');
    expect(await action('iconify:tabler').textContent()).toBe('Get');
    expect(await action('commercial:priced-serif').textContent()).toBe('$40');
    expect(await action('commercial:unpriced-sans').textContent()).toBe('Get');
    expect(await marketCard(session, 'iconify:tabler').getByTitle('4200 icons').textContent()).toBe('★ 4,200');
    const links = await page().locator('link[data-preview-sheet]').evaluateAll((els) => els.map((e) => e.getAttribute('href')));
    expect(links.sort()).toEqual([
      'https://api.fontshare.com/v2/css?f[]=satoshi@300;700&display=swap',
      'https://cdn.jsdelivr.net/npm/@fontsource/inter/index.css',
      'https://cdn.jsdelivr.net/npm/@fontsource/owned/index.css',
      'https://cdn.jsdelivr.net/npm/@fontsource/shared/index.css'
    ]);
    // Browse-only families show in the fallback face.
    expect(await marketCard(session, 'velvetyne:basteleur').locator('[data-card-family]').getAttribute('style')).toBeNull();
    expect(await marketCard(session, 'google:shared').locator('[data-card-family]').getAttribute('style')).toBe('font-family: "Shared Face", sans-serif;');

    const before = bridge.calls.length;
    await action('openfoundry:open-grotesk').click();
    await expect.poll(toasts).toContain('Opening openfoundry for Open Grotesk Download from the source');
    expect(bridge.callsOf('plugin:opener|open_url').at(-1)).toMatchObject({ url: 'https://example.org/open-grotesk' });
    expect(commandsSince(before).filter((c) => c.startsWith('marketplace_'))).toEqual([]);
    expect(await dialog().count()).toBe(0);
  });

  it('install: the vault becomes a source before the install and the rescan', async () => {
    bridge.reply('vault_is_source', false);
    await remount(session);
    const before = bridge.calls.length;
    await marketCard(session, 'fontshare:satoshi').locator('[data-action="install"]').click();
    await expect.poll(toasts).toContain('Font installed Satoshi added to your library');
    expect(commandsSince(before).filter((c) => !c.startsWith('plugin:') && c !== 'list_fonts' && c !== 'list_families')).toEqual([
      'vault_is_source', 'add_vault_source', 'marketplace_install', 'scan_library'
    ]);
    expect(bridge.callsOf('marketplace_install').at(-1)).toEqual({ source: 'fontshare', id: 'satoshi', family: 'Satoshi', destDir: VAULT });
    bridge.reply('vault_is_source', true);
  });

  it('Shift asks for a folder even with the vault known and registers it; a cancelled chooser sends nothing', async () => {
    bridge.reply('plugin:dialog|open', '/tmp/picked');
    bridge.reply('marketplace_install', { kind: 'installed', count: 3 });
    await marketCard(session, 'google:shared').locator('[data-action="install"]').click({ modifiers: ['Shift'] });
    await expect.poll(toasts).toContain('Font installed Shared Face · 3 weights added to your library');
    expect(bridge.callsOf('plugin:dialog|open').at(-1)).toMatchObject({ title: 'Install font to folder…', directory: true });
    expect(bridge.callsOf('add_source').at(-1)).toEqual({ path: '/tmp/picked', recursive: true });
    expect(bridge.callsOf('marketplace_install').at(-1)!.destDir).toBe('/tmp/picked');

    bridge.reply('plugin:dialog|open', null);
    const before = bridge.calls.length;
    await marketCard(session, 'google:shared').locator('[data-action="install"]').click({ modifiers: ['Shift'] });
    await expect.poll(() => commandsSince(before)).toContain('plugin:dialog|open');
    await roundTrip(session);
    expect(commandsSince(before).filter((c) => c !== 'plugin:dialog|open' && c !== 'is_favorite')).toEqual([]);
  });

  it('batch: only browse-only entries send nothing; mixed results give the plain toast with both counts', async () => {
    bridge.reply('list_favorites', ['velvetyne:basteleur', 'iconify:tabler']);
    await remount(session);
    await page().locator('[data-switch="wishlist"]').click();
    await page().locator('[data-batch-install]').click();
    await expect.poll(toasts).toContain('Nothing to install These entries open in the browser rather than installing.');
    expect(bridge.callsOf('marketplace_install_batch')).toEqual([]);

    bridge.reply('list_favorites', ['velvetyne:basteleur', 'fontshare:satoshi', 'fontsource:inter']);
    bridge.reply('marketplace_install_batch', (a: Args) =>
      (a.items as Args[]).map((i) => ({ family: i.family, source: i.source, ok: i.id === 'inter', count: 1, error: i.id === 'inter' ? '' : 'HTTP 404' })));
    await remount(session);
    await page().locator('[data-switch="wishlist"]').click();
    await page().locator('[data-batch-install]').click();
    await expect.poll(toasts).toContain("Installed 1, 1 failed 1 wishlist fonts couldn't be downloaded");
    expect(bridge.callsOf('marketplace_install_batch').at(-1)).toEqual({
      items: [{ source: 'fontsource', id: 'inter', family: 'Inter' }, { source: 'fontshare', id: 'satoshi', family: 'Satoshi' }],
      destDir: VAULT
    });
    bridge.reply('list_favorites', []);
  });

  it('dialog: pairs asked once per family; deep link for fontsource and fontshare only; Escape and focus', async () => {
    await remount(session);
    await openDialog('fontsource:inter');
    expect(await dialog().getAttribute('aria-label')).toBe('Inter details');
    expect(await dialog().locator('[data-deep-link]').count()).toBe(1);
    expect(await page().evaluate(() => document.activeElement?.closest('[data-market-dialog]') !== null)).toBe(true);
    for (let i = 0; i < 30; i++) await page().keyboard.press('Tab');
    expect(await page().evaluate(() => document.activeElement?.closest('[data-market-dialog]') !== null)).toBe(true);
    // A licence link that is no web address is refused.
    await dialog().getByRole('button', { name: 'OFL' }).click();
    await closeDialog();
    expect(await page().evaluate(() => document.activeElement?.getAttribute('data-market-card'))).toBe('fontsource:inter');
    await openDialog('fontsource:inter');
    await closeDialog();
    expect(bridge.callsOf('marketplace_pairs')).toEqual([{ family: 'Inter', limit: 8 }]);
    expect(bridge.callsOf('plugin:opener|open_url').map((a) => a.url)).not.toContain('file:///etc/passwd');
    await openDialog('google:shared');
    expect(await dialog().locator('[data-deep-link]').count()).toBe(0);
    await closeDialog();
    await openDialog('fontshare:satoshi');
    expect(await dialog().locator('[data-deep-link]').count()).toBe(1);
    expect(await dialog().locator('[data-weights]').textContent()).toContain('2 Weights');
    await closeDialog();
  });

  it('dialog install: a failing vault path opens the chooser; openfoundry opens its page', async () => {
    bridge.fail('vault_path', 'no vault');
    bridge.reply('plugin:dialog|open', '/tmp/elsewhere');
    bridge.reply('marketplace_install', { kind: 'installed', count: 1 });
    await openDialog('fontshare:satoshi');
    await dialog().locator('[data-dialog-install]').click();
    await expect.poll(toasts).toContain('Installed Satoshi added to your library');
    expect(bridge.callsOf('marketplace_install').at(-1)!.destDir).toBe('/tmp/elsewhere');
    expect(bridge.callsOf('add_source').at(-1)).toEqual({ path: '/tmp/elsewhere', recursive: true });
    await closeDialog();
    bridge.reply('vault_path', VAULT);

    const installs = bridge.callsOf('marketplace_install').length;
    await openDialog('openfoundry:open-grotesk');
    await dialog().locator('[data-dialog-install]').click();
    await expect.poll(toasts).toContain('Opening openfoundry Open Grotesk');
    expect(bridge.callsOf('marketplace_install')).toHaveLength(installs);
    await closeDialog();
  });

  it('"Find similar in marketplace →" sets the query, closes and searches', async () => {
    await openDialog('fontsource:inter');
    await dialog().locator('[data-find-similar]').click();
    await dialog().waitFor({ state: 'detached' });
    await expect.poll(() => bridge.callsOf('marketplace_search').at(-1)).toEqual({ query: 'Inter alternative', limit: 300, offset: 0 });
    expect(await page().locator('[data-market-search]').inputValue()).toBe('Inter alternative');
  });

  it('late replies: an older search, an older page and an older deep analysis change nothing', async () => {
    bridge.reply('marketplace_search', pager(numbered(600)));
    await remount(session);
    // An older search answering after a newer one.
    const older = bridge.defer('marketplace_search');
    await page().locator('[data-source-button="google"]').click();
    await older.called;
    bridge.reply('marketplace_search', shop);
    await page().locator('[data-source-button="fontshare"]').click();
    await expect.poll(() => status(session)).toBe(`${shop.length} fonts`);
    older.resolve(numbered(300));
    await roundTrip(session);
    expect(await status(session)).toBe(`${shop.length} fonts`);

    // An older page answering after a new search.
    bridge.reply('marketplace_search', pager(numbered(600)));
    await page().locator('[data-source-button=""]').click();
    await expect.poll(() => status(session)).toBe('300+ fonts');
    const page2 = bridge.defer('marketplace_search');
    await scrollToGridEnd(session, 100);
    await page2.called;
    bridge.reply('marketplace_search', shop);
    await page().locator('[data-source-button="google"]').click();
    await expect.poll(() => status(session)).toBe(`${shop.length} fonts`);
    page2.resolve(numbered(300, 300));
    await roundTrip(session);
    expect(await status(session)).toBe(`${shop.length} fonts`);

    // A deep analysis finishing after another entry was opened.
    const deep = bridge.defer('marketplace_metric_pair');
    await openDialog('fontsource:inter');
    await dialog().locator('[data-deep-analyze]').click();
    await deep.called;
    await closeDialog();
    await openDialog('fontshare:satoshi');
    deep.resolve([{ fontId: fonts[0].id, familyName: fonts[0].familyName, subfamilyName: 'Regular', category: 'sans-serif', score: 0.9, breakdown: {} }]);
    await roundTrip(session);
    expect(await dialog().locator('[data-pair-chips]').count()).toBe(0);
    expect(await dialog().locator('[data-deep-analyze]').textContent()).toContain('Deep analyze');
    await closeDialog();
  });
});

describe('market search typing', () => {
  let timed: Session;
  let tb: FakeBridge;
  beforeAll(async () => {
    timed = await openMarket({
      entries: numbered(2),
      replies: {
        marketplace_search: (a: Args) => (a.query === 'int' ? [marketEntry('Inter')] : a.query === 'Inter' ? numbered(5) : numbered(2)),
        marketplace_suggest: ['Inter', 'Intel One Mono']
      }
    });
    tb = timed.bridge!;
    await timed.page.clock.install();
    await timed.page.clock.pauseAt(Date.now() + 1000);
  });
  afterAll(async () => {
    timed.assertClean();
    await timed.close();
  });
  afterEach(() => roundTrip(timed));

  it('keystrokes within 300 ms send one search; few results ask for 5 names; a name searches at once', async () => {
    expect(tb.callsOf('marketplace_suggest')).toEqual([]);
    const before = tb.callsOf('marketplace_search').length;
    await timed.page.locator('[data-market-search]').pressSequentially('int');
    await timed.page.clock.runFor(299);
    await roundTrip(timed);
    expect(tb.callsOf('marketplace_search')).toHaveLength(before);
    await timed.page.clock.runFor(1);
    await expect.poll(() => tb.callsOf('marketplace_search').slice(before)).toEqual([{ query: 'int', limit: 300, offset: 0 }]);
    await expect.poll(() => tb.callsOf('marketplace_suggest')).toEqual([{ query: 'int', n: 5 }]);
    await timed.page.locator('[data-did-you-mean]').getByRole('button', { name: 'Inter', exact: true }).click();
    await expect.poll(() => tb.callsOf('marketplace_search').at(-1)).toEqual({ query: 'Inter', limit: 300, offset: 0 });
    await expect.poll(() => timed.page.locator('[data-did-you-mean]').count()).toBe(0);
    expect(tb.callsOf('marketplace_suggest')).toHaveLength(1);
  });
});

describe('market with a pending family', () => {
  it.each([
    ['lora', 'LORA details'],
    ['Missing Family', 'Alpha details']
  ])('%s opens %s', async (family, label) => {
    const bridge = new FakeBridge(marketReplies([marketEntry('Alpha'), marketEntry('LORA', { source: 'fontsource' }), marketEntry('Lora')]));
    const s = await openHarness({ bridge });
    await s.page.evaluate((f) => window.zelkHarness.mountMarket(f, f), family);
    await expect.poll(() => s.page.locator('[data-market-dialog]').getAttribute('aria-label')).toBe(label);
    expect(bridge.callsOf('marketplace_search')[0]).toEqual({ query: family, limit: 300, offset: 0 });
    s.assertClean();
    await s.close();
  });
});
