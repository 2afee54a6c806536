// The whole front end in a plain browser: no bridge, the in-browser back end answering from the
// fixture catalogue, one profile kept across reloads, closes and new pages.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appBridge, openApp, settled } from '../../support/app';
import { baseUrl, openSession, watchPage, type Session } from '../../support/browser';
import { toastTexts } from '../../support/library';
import { paths } from '../../support/paths';
import { pickAnchor } from '../../support/pairer';
import { inkHeights, makeWebFonts, routeCatalogue, type CatalogueHits } from '../../support/web-catalogue';

const SERIF = 'web:dejavu-serif:400:normal';
const SERIF_BOLD = 'web:dejavu-serif:700:normal';
const SANS = 'web:dejavu-sans:400:normal';
const SANS_BOLD = 'web:dejavu-sans:700:normal';
const FLEX = 'web:deja-flex:400:normal';
const MONO = 'web:odd-mono:400:normal';

// The back end's chunk is the one file of the build that holds its refusal text.
function backendChunk(): string {
  const dir = path.join(paths.dist, '_app/immutable/chunks');
  const found = readdirSync(dir).filter((f) => f.endsWith('.js') && readFileSync(path.join(dir, f), 'utf8').includes('has no web implementation'));
  expect(found, 'chunks holding the in-browser back end').toHaveLength(1);
  return `/_app/immutable/chunks/${found[0]}`;
}

// Commands sent straight to the page's own back end module: the same instance the views use. The
// call goes in as text so that the test's own transform leaves its import() alone.
const command = <T>(page: Page, name: string, args: Record<string, unknown> = {}) =>
  page.evaluate(
    `import(${JSON.stringify(new URL(backendChunk(), baseUrl()).href)}).then((m) => m.handle(${JSON.stringify(name)}, ${JSON.stringify(args)}))`
  ) as Promise<T>;

// What the profile has written to IndexedDB, or null before the first write.
const stored = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<Record<string, unknown> | null>((resolve, reject) => {
        const open = indexedDB.open('zelk-web');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('state')) return resolve(null);
          const get = db.transaction('state').objectStore('state').get('app-state');
          get.onsuccess = () => resolve((get.result as Record<string, unknown>) ?? null);
          get.onerror = () => reject(get.error);
        };
      })
  );
const storedFavorites = async (page: Page) => ((await stored(page))?.favorites as string[] | undefined) ?? [];

async function download(page: Page, act: () => Promise<unknown>): Promise<{ name: string; bytes: Buffer; file: string }> {
  const [file] = await Promise.all([page.waitForEvent('download'), act()]);
  const saved = path.join(paths.artifacts, `browser-mode-${(file as Download).suggestedFilename()}`);
  await (file as Download).saveAs(saved);
  return { name: (file as Download).suggestedFilename(), bytes: readFileSync(saved), file: saved };
}

describe('the front end in a plain browser', () => {
  let fonts: ReturnType<typeof makeWebFonts>;
  let session: Session;
  let page: Page;
  let hits: CatalogueHits;

  // Every page of the profile reports its errors and policy violations into the session's lists.
  async function newPage(): Promise<Page> {
    const p = await session.context.newPage();
    await watchPage(p, session.violations, session.errors);
    await p.goto(baseUrl() + '/');
    await settled({ ...session, page: p });
    return p;
  }
  async function reload() {
    await page.reload();
    await settled({ ...session, page });
  }
  const screenshot = (name: string) => page.screenshot({ path: path.join(paths.artifacts, `${name}.png`) });
  const pillar = async (id: string) => {
    await page.locator(`[data-pillar="${id}"]`).click();
    await page.locator(`[data-view="${id}"]`).waitFor();
  };
  const card = (id: string) => page.locator(`[data-font-card="${id}"]`);
  async function showDetails(id: string) {
    await pillar('viewer');
    await card(id).click();
    await page.locator(`[data-detail-panel="${id}"]`).waitFor();
  }
  async function favorite(id: string) {
    await showDetails(id);
    await page.getByRole('button', { name: 'Add to favorites' }).click();
    await page.getByRole('button', { name: 'Remove from favorites' }).waitFor();
  }
  const settingsButton = (cardId: string, name: string) =>
    page.locator(`[data-settings-card="${cardId}"]`).getByRole('button', { name, exact: true });
  const toasted = (text: RegExp) => expect.poll(() => toastTexts({ ...session, page })).toContainEqual(expect.stringMatching(text));

  beforeAll(async () => {
    fonts = makeWebFonts();
    session = await openSession({ bridge: null, viewport: { width: 1440, height: 900 } });
    hits = await routeCatalogue(session.context, fonts);
    page = session.page;
    await page.goto(baseUrl() + '/');
    await settled(session);
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
    fonts.dispose();
  });

  it('a fresh profile starts empty, on the browser welcome, with the back end loaded lazily', async () => {
    const welcome = page.getByRole('dialog', { name: 'Welcome to ZELK' });
    await welcome.waitFor();
    expect(await welcome.locator('h2').textContent()).toBe('Thousands of fonts, ready to browse');
    await screenshot('browser-mode-welcome');
    expect(session.requests.filter((u) => u.endsWith(backendChunk()))).toHaveLength(1);
    expect(await command(page, 'list_favorites')).toEqual([]);
    expect(await command(page, 'list_collections')).toEqual([]);
    expect(await command(page, 'list_tags')).toEqual([]);
    for (const key of ['themeId', 'sampleText', 'lastPillar']) expect(await command(page, 'get_setting', { key })).toBeNull();
    // The theme chosen on the way in is the user's own from now on.
    await welcome.getByRole('button', { name: 'Next', exact: true }).click();
    await welcome.getByRole('button', { name: /^Ocean/ }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe('ocean');
    await page.keyboard.press('Escape');
    await welcome.waitFor({ state: 'detached' });
  });

  it('the Library lists one card per web style, icons left out, and the previews load', async () => {
    await page.locator('[data-font-grid]').waitFor();
    await expect
      .poll(() => page.$$eval('[data-font-card]', (els) => els.map((e) => e.getAttribute('data-font-card')).sort()))
      .toEqual([FLEX, 'web:deja-flex:200:normal', 'web:deja-flex:800:normal', SANS, SANS_BOLD, SERIF, SERIF_BOLD, MONO].sort());
    const loaded = () =>
      page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, ''));
      });
    await expect.poll(loaded).toEqual(expect.arrayContaining(['zelk-web-dejavu-serif-400-normal', 'zelk-web-odd-mono-400-normal']));
    expect(hits.files).toContain('/fontsource/fonts/odd-mono@latest/latin-ext-400-normal.woff2');
    await screenshot('browser-mode-library');
  });

  it('weekly discovery is the same list after a reload', async () => {
    const discovered = async () => {
      await pillar('pairer');
      await page.locator('[data-pairer-tab="discover"]').click();
      await expect.poll(() => page.locator('[data-result]').count()).toBeGreaterThan(0);
      return page.$$eval('[data-result]', (els) => els.map((e) => e.getAttribute('data-result')!));
    };
    const first = await discovered();
    const families = first.map((id) => id.split(':')[1]);
    expect(new Set(families).size).toBe(families.length);
    await reload();
    expect(await discovered()).toEqual(first);
  });

  it('the Pairer answers from measured metrics', async () => {
    await pillar('pairer');
    await page.locator('[data-pairer-tab="pair"]').click();
    await pickAnchor({ ...session, page }, { id: SANS } as never);
    await expect.poll(() => page.$$eval('[data-suggestion]', (els) => els.map((e) => e.getAttribute('data-suggestion')!).sort())).toEqual([FLEX, MONO, SERIF].sort());
    // Deja Flex is served from the same file as the anchor: only measurement finds them equal.
    expect(await page.locator(`[data-suggestion="${FLEX}"] [data-reasons]`).textContent()).toContain('Matched x-height');
    await page.locator('[data-anchor-picker]').waitFor({ state: 'detached' });
    await screenshot('browser-mode-pairer');
    for (const [id, face] of [
      [SANS, 'DejaVuSans'],
      [SERIF, 'DejaVuSerif']
    ] as const) {
      const record = await command<Record<string, number>>(page, 'get_font', { id });
      const expected = inkHeights(fonts.ttf[face]);
      for (const k of ['xHeightEm', 'capHeightEm', 'ascenderEm', 'descenderEm'] as const) {
        expect(record[k], `${id} ${k}`).not.toBe(0);
        expect(Math.abs(record[k] - expected[k]), `${id} ${k}`).toBeLessThanOrEqual(1 / 64);
      }
    }
  });

  it('favorites survive a reload', async () => {
    await favorite(SERIF);
    await expect.poll(() => storedFavorites(page)).toEqual([SERIF]);
    await reload();
    await showDetails(SERIF);
    await page.getByRole('button', { name: 'Remove from favorites' }).waitFor();
    expect(await command(page, 'list_favorites')).toEqual([SERIF]);
  });

  it('a change followed at once by closing the page is there in the next page', async () => {
    await favorite(SANS_BOLD);
    await page.close();
    page = await newPage();
    expect(await command(page, 'list_favorites')).toEqual([SERIF, SANS_BOLD]);
  });

  it('downloads fonts.css, the backup and an installed font under their names with their bytes', async () => {
    await showDetails(SERIF);
    const css = await download(page, () => page.getByRole('button', { name: 'Export web font' }).click());
    expect(css.name).toBe('fonts.css');
    expect(css.bytes.toString('utf8')).toBe(
      [
        '@font-face {',
        '  font-family: "DejaVu Serif";',
        '  font-style: normal;',
        '  font-weight: 400;',
        '  font-display: swap;',
        '  src: url("https://cdn.jsdelivr.net/fontsource/fonts/dejavu-serif@latest/latin-400-normal.woff2") format("woff2");',
        '}'
      ].join('\n')
    );
    expect(await page.locator('[data-export-text]').textContent()).toBe(css.bytes.toString('utf8'));

    await pillar('settings');
    const backup = await download(page, () => settingsButton('backup', 'Export backup').click());
    expect(backup.name).toBe('zelk-backup.json');
    const exported = JSON.parse(backup.bytes.toString('utf8'));
    expect(exported.favorites).toEqual(await command(page, 'list_favorites'));
    expect(exported.favorites).toContain(SERIF);
    expect(exported.settings.themeId).toBe('ocean');
    expect(backup.bytes.toString('utf8')).toBe(JSON.stringify(exported, null, 2));

    await pillar('marketplace');
    await page.locator('[data-skeletons]').waitFor({ state: 'detached' });
    // Every catalogue family counts as in the library here: the install goes through the wishlist.
    const entry = page.locator('[data-market-card="google:dejavu-sans"]');
    await entry.locator('[data-heart]').click();
    await page.locator('[data-market-card="google:dejavu-sans"] [data-heart][aria-pressed="true"]').waitFor();
    await page.locator('[data-switch="wishlist"]').click();
    await expect.poll(() => page.$$eval('[data-market-card]', (els) => els.map((e) => e.getAttribute('data-market-card')))).toEqual(['google:dejavu-sans']);
    const woff2 = await download(page, () => page.locator('[data-batch-install]').click());
    expect(woff2.name).toBe('dejavu-sans-400-normal.woff2');
    expect(woff2.bytes.equals(fonts.woff2.DejaVuSans)).toBe(true);
    await toasted(/^Installed 1 wishlist fonts/);
    await screenshot('browser-mode-market');

    // Kept for the import below: a favorite added after the export must survive it.
    writeFileSync(path.join(paths.artifacts, 'browser-mode-import.json'), backup.bytes);
  });

  it('importing a backup keeps the favorites added since', async () => {
    await favorite(MONO);
    const before = await command<string[]>(page, 'list_favorites');
    await pillar('settings');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), settingsButton('backup', 'Import backup').click()]);
    await chooser.setFiles(path.join(paths.artifacts, 'browser-mode-import.json'));
    await toasted(/^Backup imported/);
    expect(await command(page, 'list_favorites')).toEqual(before);
  });

  it('Clear library keeps the theme and the favorites', async () => {
    const favorites = await command<string[]>(page, 'list_favorites');
    expect(favorites).toEqual(expect.arrayContaining([SERIF, MONO]));
    await pillar('settings');
    page.once('dialog', (d) => void d.accept());
    await settingsButton('management', 'Clear library').click();
    await toasted(/^Library cleared$/);
    await reload();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('ocean');
    expect(await command(page, 'list_favorites')).toEqual(favorites);
    await pillar('viewer');
    await page.locator('[data-font-card]').first().waitFor();
  });

  it("the Lab's shaping panel names the desktop app", async () => {
    await pillar('lab');
    await page.locator(`[data-picker-family="DejaVu Sans"] > button`).click();
    await page.locator(`[data-picker-font="${SANS}"]`).click();
    await page.locator('[data-lab-tab="shaping"]').click();
    await expect.poll(() => page.locator('[data-shaping-error]').textContent()).toBe('OpenType shaping requires the desktop app.');
    await screenshot('browser-mode-lab-shaping');
  });
});

describe('the desktop app', () => {
  it('never fetches the in-browser back end', async () => {
    const session = await openApp({ bridge: appBridge() });
    await settled(session);
    await session.page.locator('[data-font-card]').first().waitFor();
    for (const id of ['pairer', 'settings', 'viewer']) {
      await session.page.locator(`[data-pillar="${id}"]`).click();
      await session.page.locator(`[data-view="${id}"]`).waitFor();
    }
    expect(session.requests.some((u) => u.includes('/_app/immutable/'))).toBe(true);
    expect(session.requests.filter((u) => u.endsWith(backendChunk()))).toEqual([]);
    session.assertClean();
    await session.close();
  });
});
