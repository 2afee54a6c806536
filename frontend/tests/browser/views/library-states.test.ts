// The Library's states over real records of Debian fonts: one search and filter state in every
// layout, counts and the Organize tab following membership, line boxes that fit the font, the
// catalogue labels in the chosen language, and the keyboard's ways around the grid.
import { afterEach, describe, expect, inject, it } from 'vitest';
import type { FontRecord } from '../../../src/lib/client/types';
import type { Session } from '../../support/browser';
import { card, openLibrary, rail } from '../../support/library';
import { realFontRecords, serveRealFonts } from '../../support/real-fonts';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const collection = (id: number, name: string, type = 'static') => ({ id, name, type, ruleJson: null, parentId: null, createdAt: '2026-01-01T00:00:00Z' });
const count = (s: Session) => s.page.locator('[data-library-count]').textContent();
const byName = (fonts: FontRecord[], fullName: string) => {
  const found = fonts.find((f) => f.fullName === fullName);
  if (!found) throw new Error(`no record of ${fullName}`);
  return found;
};

// A catalog whose collections keep what is added to them, as the native side does.
function membership(fonts: FontRecord[], start: Record<number, string[]>) {
  const members: Record<number, string[]> = structuredClone(start);
  return {
    members,
    replies: {
      list_collection_fonts: (a: Record<string, unknown>) => fonts.filter((f) => (members[a.collectionId as number] ?? []).includes(f.id)),
      add_font_to_collection: (a: Record<string, unknown>) => {
        const list = (members[a.collectionId as number] ??= []);
        if (!list.includes(a.fontId as string)) list.push(a.fontId as string);
        return null;
      }
    }
  };
}

describe('one search and filter state', () => {
  it('the table shows the search in force with its way out; counts read "1 font"', async () => {
    const fonts = realFontRecords(inject('cli'));
    const amiri = fonts.filter((f) => f.familyName === 'Amiri');
    expect(amiri.length).toBeGreaterThan(0);
    session = await openLibrary({ fonts, viewport: { width: 1600, height: 1000 } });
    await session.page.getByPlaceholder('Search fonts…').fill('amiri slanted');
    await expect.poll(() => count(session!)).toBe('· 1 font');
    expect(await session.page.locator('[data-grid-count]').textContent()).toBe('1 font');

    await session.page.getByLabel('Table view (metadata)').click();
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(1);
    const box = session.page.getByPlaceholder('Search fonts…');
    expect(await box.inputValue()).toBe('amiri slanted');
    await box.fill('amiri');
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(amiri.length);
    await session.page.getByRole('group', { name: 'Category' }).getByRole('button', { name: 'Sans' }).click();
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(amiri.filter((f) => f.category === 'sans-serif').length);
    await session.page.locator('[data-clear-filters]').click();
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(fonts.length);
    expect(await box.inputValue()).toBe('');
    expect(await count(session)).toBe(`· ${fonts.length} fonts`);

    await session.page.getByLabel('Grid view').click();
    await expect.poll(() => session!.page.locator('[data-font-card]').count()).toBeGreaterThan(0);
    expect(await session.page.getByPlaceholder('Search fonts…').inputValue()).toBe('');
  });

  it('a collection counts what is added at once; Organize names the holders and offers only what applies', async () => {
    const fonts = realFontRecords(inject('cli'));
    const [inIt, outside] = [byName(fonts, 'Amiri Regular'), byName(fonts, 'DejaVu Serif')];
    const { members, replies } = membership(fonts, { 1: [inIt.id], 2: [inIt.id] });
    session = await openLibrary({
      fonts,
      viewport: { width: 1600, height: 1000 },
      replies: { ...replies, list_collections: [collection(1, 'Arabic'), collection(2, 'Book faces'), collection(3, 'Serif rule', 'smart')] }
    });
    const rowCount = (id: number) => rail(session!).locator(`[data-collection="${id}"] [data-count]`).textContent();
    await expect.poll(() => rowCount(1)).toBe('1');

    // Three fonts dropped on a collection: its count follows without a reload of the rail.
    const target = session.page.locator('[data-collection="1"]');
    for (const f of fonts.slice(0, 3)) if (f.id !== inIt.id) await card(session, f.id).dragTo(target);
    await expect.poll(() => rowCount(1)).toBe(String(members[1].length));
    expect(members[1].length).toBeGreaterThanOrEqual(3);

    await session.page.locator('[data-collection="2"]').click();
    await card(session, inIt.id).click();
    await session.page.getByRole('tab', { name: 'Organize' }).click();
    const holders = session.page.locator('[data-font-collections] button:not([data-add-to-current])');
    await expect.poll(() => holders.allTextContents()).toEqual(['Arabic', 'Book faces']);
    expect(await session.page.locator('[data-add-to-current]').count()).toBe(0);

    // A font the shown collection lacks is offered for it, and then named among its holders.
    await rail(session).getByRole('button', { name: 'All Fonts' }).click();
    await card(session, outside.id).click();
    await session.page.locator('[data-collection="2"]').click();
    await expect.poll(() => holders.allTextContents()).toEqual([]);
    await session.screenshot('library-organize-offer');
    await session.page.locator('[data-add-to-current]').click();
    await expect.poll(() => holders.allTextContents()).toEqual(['Book faces']);
    expect(await session.page.locator('[data-add-to-current]').count()).toBe(0);
    await expect.poll(() => rowCount(2)).toBe('2');
    expect(session.bridge!.callsOf('add_font_to_collection').at(-1)).toEqual({ collectionId: 2, fontId: outside.id });

    // The menu offers static collections that do not hold the font yet.
    await card(session, outside.id).click({ button: 'right' });
    await session.page.getByRole('menuitem', { name: 'Add to collection' }).click();
    expect(await session.page.getByRole('group', { name: 'Collections' }).getByRole('menuitem').allTextContents()).toEqual(['Arabic']);
  });
});

describe('line boxes from the font', () => {
  it('Focus mode and the comparison dock give Amiri its own span, so descenders are not cut', async () => {
    const fonts = realFontRecords(inject('cli'));
    const amiri = byName(fonts, 'Amiri Regular');
    session = await openLibrary({ fonts, viewport: { width: 1600, height: 1000 } });
    await serveRealFonts(session.page, fonts);
    await card(session, amiri.id).click();
    await session.page.getByLabel('Add to comparison').click();
    const span = amiri.ascenderEm! - amiri.descenderEm!;
    const ratio = (selector: string) =>
      session!.page.locator(selector).first().evaluate((el) => {
        const style = getComputedStyle(el);
        return parseFloat(style.lineHeight) / parseFloat(style.fontSize);
      });
    expect(await ratio('[data-sample]')).toBeGreaterThanOrEqual(span);
    const sample = await session.page.locator('[data-sample]').first().evaluate((el) => {
      const area = el.parentElement!.getBoundingClientRect();
      const line = el.getBoundingClientRect();
      return { area: area.height, line: line.height };
    });
    expect(sample.area).toBeGreaterThanOrEqual(sample.line);

    await session.page.getByRole('button', { name: 'Focus mode' }).click();
    const stage = session.page.locator('textarea[data-focus-stage]');
    await stage.waitFor();
    expect(await ratio('textarea[data-focus-stage]')).toBeGreaterThanOrEqual(span);
    await session.page.evaluate(() => document.fonts.ready);
    await session.screenshot('focus-amiri');
  });
});

describe('language', () => {
  it('Deutsch turns the catalogue labels at once; other texts stay English', async () => {
    const fonts = realFontRecords(inject('cli'));
    session = await openLibrary({ fonts, viewport: { width: 1600, height: 1000 } });
    const label = async (pillar: string) => (await session!.page.locator(`[data-pillar="${pillar}"]`).textContent())?.trim();
    expect(await label('viewer')).toBe('Library');
    await session.page.locator('[data-pillar="settings"]').click();
    await session.page.getByRole('combobox', { name: 'Language' }).selectOption({ label: 'Deutsch' });
    await expect.poll(() => label('viewer')).toBe('Bibliothek');
    expect(await label('settings')).toBe('Einstellungen');
    expect(await session.page.getByRole('heading', { name: 'Einstellungen', level: 1 }).count()).toBe(1);
    await session.page.getByRole('button', { name: 'Ordner hinzufügen' }).waitFor();
    await session.screenshot('settings-deutsch');
    await session.page.locator('[data-pillar="viewer"]').click();
    await expect.poll(() => session!.page.locator('[data-library-title]').textContent()).toBe('Alle Schriften');
    expect(await rail(session).getByRole('button', { name: 'Favoriten' }).count()).toBe(1);
    expect(await session.page.getByPlaceholder('Schriften suchen…').count()).toBe(1);
    // Not a catalogue label: left in English.
    expect(await session.page.getByLabel('Advanced filters').count()).toBe(1);
  });
});

describe('keyboard and choosers', () => {
  it('the first Tab stop skips to the grid; Escape lets go of the selection', async () => {
    const fonts = realFontRecords(inject('cli'));
    session = await openLibrary({ fonts, viewport: { width: 1600, height: 1000 } });
    await session.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await session.page.keyboard.press('Tab');
    expect(await session.page.evaluate(() => document.activeElement?.hasAttribute('data-skip-link'))).toBe(true);
    expect(await session.page.locator('[data-skip-link]').isVisible()).toBe(true);
    await session.screenshot('skip-link');
    await session.page.keyboard.press('Enter');
    expect(await session.page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('grid');

    for (const f of fonts.slice(0, 3)) await card(session, f.id).click({ modifiers: ['ControlOrMeta'] });
    await expect.poll(() => session!.page.locator('[data-bulk-bar]').count()).toBe(1);
    await session.page.keyboard.press('Escape');
    await expect.poll(() => session!.page.locator('[data-bulk-bar]').count()).toBe(0);
    expect(await session.page.locator('[data-font-card][data-selected]').count()).toBeLessThanOrEqual(1);
  });

  it('two quick clicks on the web-font export open one folder chooser', async () => {
    const fonts = realFontRecords(inject('cli'));
    session = await openLibrary({ fonts, viewport: { width: 1600, height: 1000 }, replies: { export_webfont: '@font-face {}' } });
    const chooser = session.bridge!.defer('plugin:dialog|open');
    await card(session, fonts[0].id).click();
    const exportButton = session.page.getByRole('button', { name: 'Export web font' });
    await exportButton.click();
    await chooser.called;
    await exportButton.click();
    await exportButton.click();
    chooser.resolve('/home/me/web');
    await expect.poll(() => session!.bridge!.callsOf('export_webfont').length).toBe(1);
    expect(session.bridge!.callsOf('plugin:dialog|open')).toHaveLength(1);
  });
});
