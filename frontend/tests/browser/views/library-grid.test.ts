import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { card, cardIds, cards, openLibrary, title } from '../../support/library';
import { makeFontRecord, makeFontRecords } from '../../support/records';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const grid = (s: Session) => s.page.getByRole('grid', { name: 'Font library' });
const columns = (s: Session) => grid(s).getAttribute('data-columns');
const count = (s: Session) => s.page.locator('[data-library-count]').textContent();
// The store's first page: what a first load shows before the whole catalog.
const FIRST_PAGE = 200;
const CATALOG_SLICE = 1000;

const named = (id: string, familyName: string, extra = {}) =>
  makeFontRecord({ id, sha256: id, familyName, fullName: `${familyName} Regular`, postscriptName: `${familyName}-Regular`, ...extra });

describe('library grid', () => {
  it('windows 50,000 records: columns by width, bounded cards and faces at every scroll position', async () => {
    const fonts = makeFontRecords(50_000);
    session = await openLibrary({ fonts: [], generated: 50_000 });
    await expect.poll(() => count(session!)).toBe('· 50,000 fonts');
    for (const [width, expected] of [[1279, '3'], [1280, '4']] as const) {
      await grid(session).evaluate((el, w) => ((el as HTMLElement).style.width = `${w}px`), width);
      await expect.poll(() => columns(session!)).toBe(expected);
    }
    const view = await grid(session).evaluate((el) => ({ height: el.clientHeight, scrollHeight: el.scrollHeight }));
    expect(await grid(session).evaluate((el) => (el.firstElementChild as HTMLElement).offsetHeight)).toBe(Math.ceil(50_000 / 4) * 170);
    for (const top of [170 * 3 + 40, 1_000_000, view.scrollHeight - view.height]) {
      await grid(session).evaluate((el, t) => (el.scrollTop = t), top);
      const first = Math.max(0, Math.floor(top / 170) - 2);
      await expect.poll(() => session!.page.$eval('[data-font-grid] [role="row"]', (el) => (el as HTMLElement).offsetTop)).toBe(first * 170);
      const visibleRows = Math.floor((top + view.height - 1) / 170) - Math.floor(top / 170) + 1;
      expect(await cards(session).count()).toBeLessThanOrEqual((visibleRows + 4) * 4);
      expect((await cardIds(session))[0]).toBe(fonts[first * 4].id);
      const faces = await session.page.evaluate(() =>
        document.adoptedStyleSheets.reduce((n, sheet) => n + [...sheet.cssRules].filter((r) => r instanceof CSSFontFaceRule).length, 0)
      );
      expect(faces).toBeGreaterThan(0);
      expect(faces).toBeLessThanOrEqual(192);
    }
  }, 300_000);

  it('a large catalog shows its first page at once, counted as a lower bound, then the whole catalog and the lists built from it', async () => {
    const fonts = makeFontRecords(FIRST_PAGE * 2 + 5);
    const late = fonts[FIRST_PAGE + 3];
    let release!: () => void;
    const whole = new Promise<void>((r) => (release = r));
    session = await openLibrary({
      fonts: [],
      replies: {
        list_fonts: async (args: { limit: number; offset?: number }) => {
          if (args.offset !== undefined) await whole;
          const offset = args.offset ?? 0;
          return fonts.slice(offset, offset + args.limit);
        },
        list_favorites: [late.id]
      }
    });
    const footer = session.page.locator('[data-grid-total]');
    await expect.poll(() => count(session!)).toBe(`· ${FIRST_PAGE}+ fonts`);
    expect((await footer.textContent())?.replace(/\s+/g, ' ')).toMatch(new RegExp(`\\+ families · ${FIRST_PAGE}\\+ total$`));
    expect((await cardIds(session))[0]).toBe(fonts[0].id);
    await session.page.getByRole('button', { name: 'Favorites' }).click();
    await expect.poll(() => count(session!)).toBe('· 0 fonts');
    release();
    await expect.poll(() => count(session!)).toBe('· 1 font');
    expect(await cardIds(session)).toEqual([late.id]);
    await session.page.getByRole('button', { name: 'All Fonts' }).click();
    await expect.poll(() => count(session!)).toBe(`· ${fonts.length} fonts`);
    expect((await footer.textContent())?.replace(/\s+/g, ' ')).toMatch(new RegExp(` families · ${fonts.length} total$`));
    expect(session.bridge!.callsOf('list_fonts')).toEqual([{ limit: FIRST_PAGE }, { limit: CATALOG_SLICE, offset: FIRST_PAGE }, { limit: CATALOG_SLICE, offset: FIRST_PAGE + CATALOG_SLICE }, { limit: CATALOG_SLICE, offset: FIRST_PAGE + 2 * CATALOG_SLICE }]);
  });

  it('search filters once per pause, by the last text; min x-height keeps 0.5 and drops 0.499', async () => {
    const fonts = [
      named('1', 'Abacus'),
      named('2', 'Abcissa', { xHeightEm: 0.499 }),
      named('3', 'Abc Grotesk', { xHeightEm: 0.5 }),
      named('4', 'Zephyr')
    ];
    session = await openLibrary({ fonts });
    await expect.poll(() => count(session!)).toBe('· 4 fonts');
    await session.page.clock.install();
    await session.page.clock.pauseAt(Date.now() + 1000);
    await session.page.evaluate(() => {
      const seen: string[] = ((window as unknown as { seen: string[] }).seen = []);
      const el = document.querySelector('[data-library-count]')!;
      new MutationObserver(() => seen.push(el.textContent!)).observe(el, { characterData: true, subtree: true, childList: true });
    });
    const box = session.page.getByPlaceholder('Search fonts…');
    await box.pressSequentially('ab');
    await session.page.clock.runFor(60);
    await box.pressSequentially('c');
    await session.page.clock.runFor(119);
    expect(await session.page.evaluate(() => (window as unknown as { seen: string[] }).seen)).toEqual([]);
    await session.page.clock.runFor(1);
    await expect.poll(() => session!.page.evaluate(() => (window as unknown as { seen: string[] }).seen)).toEqual(['· 2 fonts']);
    expect(await cardIds(session)).toEqual(['2', '3']);

    await session.page.getByLabel('Advanced filters').click();
    await session.page.getByLabel('Min x-height').fill('500');
    await expect.poll(() => cardIds(session!)).toEqual(['3']);
    await session.page.getByRole('button', { name: 'Clear', exact: true }).click();
    await expect.poll(() => cardIds(session!)).toEqual(['2', '3']);
  });

  it('keyboard: arrows stay within the list, Enter selects; category chips filter the store', async () => {
    const fonts = makeFontRecords(10);
    session = await openLibrary({ fonts });
    await grid(session).evaluate((el) => ((el as HTMLElement).style.width = '1280px'));
    await expect.poll(() => columns(session!)).toBe('4');
    await card(session, fonts[9].id).click();
    await session.page.keyboard.press('ArrowDown');
    await session.page.keyboard.press('Enter');
    await expect.poll(() => session!.page.locator('[data-details]').textContent()).toContain(fonts[9].fullName);
    for (const key of ['ArrowUp', 'ArrowUp', 'Enter']) await session.page.keyboard.press(key);
    await expect.poll(() => session!.page.locator('[data-details]').textContent()).toContain(fonts[1].fullName);
    for (const key of ['ArrowUp', 'ArrowUp', 'ArrowRight', 'ArrowLeft', 'ArrowLeft', 'Enter']) await session.page.keyboard.press(key);
    await expect.poll(() => session!.page.locator('[data-details]').textContent()).toContain(fonts[0].fullName);
    expect(await session.page.locator('[data-font-card][data-selected]').count()).toBe(1);

    const serif = fonts.filter((f) => f.category === 'serif').map((f) => f.id);
    await session.page.getByRole('group', { name: 'Category' }).getByRole('button', { name: 'Serif' }).click();
    await expect.poll(() => cardIds(session!)).toEqual(serif);
    expect(await title(session)).toBe('All Fonts');
  });

  it('an empty catalog offers a scan; an empty collection does not', async () => {
    const collection = { id: 7, name: 'Empty', type: 'static', ruleJson: null, parentId: null, createdAt: '2026-01-01T00:00:00Z' };
    session = await openLibrary({ fonts: [], replies: { list_collections: [collection] } });
    await session.page.getByRole('button', { name: 'Scan for fonts' }).waitFor();
    await session.page.locator('[data-collection="7"]').click();
    await expect.poll(() => title(session!)).toBe('Empty');
    await session.page.getByText('No fonts match your search or filter.').waitFor();
    expect(await session.page.getByRole('button', { name: 'Scan for fonts' }).count()).toBe(0);
  });
});
