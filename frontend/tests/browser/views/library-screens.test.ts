// Screenshots of the Library in both modes over real type, for people to look at.
import { afterEach, describe, expect, inject, it } from 'vitest';
import type { Session } from '../../support/browser';
import { card, openLibrary, rail } from '../../support/library';
import { realFontRecords, serveRealFonts } from '../../support/real-fonts';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

describe('library screens', () => {
  it.each(['light', 'dark'] as const)('grid, table, menu and duplicates in %s mode', async (mode) => {
    const fonts = realFontRecords(inject('cli'));
    expect(fonts.length).toBeGreaterThan(8);
    const collections = ['Book faces', 'Display', 'Editorial', 'Monospace'].map((name, i) => ({
      id: i + 1, name, type: i === 2 ? 'smart' : 'static', ruleJson: null, parentId: null, createdAt: '2026-01-01T00:00:00Z'
    }));
    const byFamily = (family: string) => fonts.filter((f) => f.familyName.startsWith(family));
    session = await openLibrary({
      fonts,
      localStorage: { 'zelk.mode': mode },
      viewport: { width: 1600, height: 1000 },
      replies: {
        list_collections: collections,
        list_collection_fonts: (a: Record<string, unknown>) => fonts.slice(0, 2 + (a.collectionId as number) * 3),
        list_tags: [{ id: 1, name: 'Warm', color: '' }, { id: 2, name: 'Editorial', color: '' }],
        find_duplicates: [
          { key: fonts[0].sha256, kind: 'exact', fonts: byFamily('Cantarell').slice(0, 2) },
          { key: 'noto serif/regular', kind: 'near', fonts: byFamily('Noto Serif').slice(0, 3) }
        ]
      }
    });
    await serveRealFonts(session.page, fonts);
    await session.page.reload();
    await session.page.locator('[data-font-card]').first().waitFor();
    const settle = async () => {
      await session!.page.evaluate(() => document.fonts.ready);
      await session!.page.waitForTimeout(450);
    };
    await card(session, fonts[3].id).click();
    await settle();
    await session.screenshot(`library-grid-${mode}`);

    await card(session, fonts[6].id).click({ button: 'right' });
    await session.page.getByRole('menuitem', { name: 'Add to collection' }).click();
    await settle();
    await session.screenshot(`library-menu-${mode}`);
    await session.page.keyboard.press('Escape');

    await session.page.getByLabel('Table view (metadata)').click();
    await settle();
    await session.screenshot(`library-table-${mode}`);
    // The search in force shows in the table too, with its way out.
    await session.page.getByPlaceholder('Search fonts…').fill('noto');
    await settle();
    await session.screenshot(`library-table-search-${mode}`);
    await session.page.locator('[data-clear-filters]').click();
    await session.page.getByLabel('Grid view').click();

    // Amiri's tall marks and deep descenders: the Organize tab, the comparison and Focus mode.
    const amiri = fonts.find((f) => f.fullName === 'Amiri Regular')!;
    await card(session, amiri.id).click();
    await session.page.getByRole('tab', { name: 'Organize' }).click();
    await session.page.getByLabel('Add to comparison').click();
    await settle();
    await session.screenshot(`library-organize-compare-${mode}`);
    await session.page.getByRole('tab', { name: 'Details' }).click();
    await session.page.getByRole('button', { name: 'Focus mode' }).click();
    await session.page.locator('[data-focus-stage]').fill('جميل jumpy Typography');
    await settle();
    await session.screenshot(`library-focus-${mode}`);
    await session.page.keyboard.press('Escape');
    await session.page.locator('[data-focus-stage]').waitFor({ state: 'detached' });
    await session.page.getByRole('button', { name: 'Close comparison' }).click();

    await rail(session).getByRole('button', { name: 'All Fonts' }).waitFor();
    await session.page.getByRole('button', { name: 'Duplicates' }).click();
    await session.page.locator('[data-group]').first().waitFor();
    await settle();
    await session.screenshot(`library-duplicates-${mode}`);
  });
});
