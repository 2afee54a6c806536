import { afterEach, describe, expect, it } from 'vitest';
import { fontMatches } from '../../../src/lib/client/font-search';
import type { Session } from '../../support/browser';
import { Rejection } from '../../support/fake-bridge';
import { card, cardIds, openLibrary, rail, title, toastTexts } from '../../support/library';
import { makeFontRecords } from '../../support/records';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const fonts = makeFontRecords(12);
const collection = (id: number, name: string, type = 'static') => ({ id, name, type, ruleJson: null, parentId: null, createdAt: '2026-01-01T00:00:00Z' });
const menu = (s: Session) => s.page.getByRole('menu', { name: 'Font actions' });
const menuItem = (s: Session, name: string) => menu(s).getByRole('menuitem', { name, exact: true });
const multiClick = async (s: Session, ids: string[]) => {
  for (const id of ids) await card(s, id).click({ modifiers: ['ControlOrMeta'] });
};
const rightClick = (s: Session, id: string) => card(s, id).click({ button: 'right' });
const comparisonCount = (s: Session) => s.page.locator('[data-comparison-count]').textContent();

describe('collections rail', () => {
  it('recently viewed newest first with limit 100; a fifth comparison font is ignored; the table lists the searched library', async () => {
    const recent = [fonts[5].id, 'gone', fonts[2].id, fonts[9].id];
    session = await openLibrary({ fonts, replies: { list_recently_viewed: recent, list_collections: [collection(1, 'Headlines')], list_collection_fonts: [fonts[3]] } });
    await rail(session).getByRole('button', { name: 'Recently viewed' }).click();
    await expect.poll(() => title(session!)).toBe('Recently viewed');
    await expect.poll(() => cardIds(session!)).toEqual([fonts[5].id, fonts[2].id, fonts[9].id]);
    expect(session.bridge!.callsOf('list_recently_viewed')).toEqual([{ limit: 100 }]);

    await rail(session).getByRole('button', { name: 'All Fonts' }).click();
    await expect.poll(() => cardIds(session!)).toHaveLength(12);
    for (const f of fonts.slice(0, 5)) {
      await card(session, f.id).click();
      await session.page.getByLabel('Add to comparison').click();
    }
    expect(await comparisonCount(session)).toBe('4 / 4');

    await session.page.getByPlaceholder('Search fonts…').fill(fonts[0].familyName);
    const searched = fonts.filter((f) => fontMatches(f, fonts[0].familyName)).length;
    await expect.poll(() => session!.page.locator('[data-library-count]').textContent()).toBe(`· ${searched} ${searched === 1 ? 'font' : 'fonts'}`);
    // One search for every scope and layout: the collection is searched too, and the table
    // shows the box, the same rows and the way out.
    const inCollection = [fonts[3]].filter((f) => f.familyName === fonts[0].familyName).map((f) => f.id);
    await session.page.locator('[data-collection="1"]').click();
    await expect.poll(() => session!.page.locator('[data-library-count]').textContent()).toBe(`· ${inCollection.length} ${inCollection.length === 1 ? 'font' : 'fonts'}`);
    await session.page.getByLabel('Table view (metadata)').click();
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(inCollection.length);
    expect(await session.page.getByPlaceholder('Search fonts…').inputValue()).toBe(fonts[0].familyName);
    await session.page.locator('[data-clear-filters]').click();
    await expect.poll(() => session!.page.locator('[data-row]').count()).toBe(1);
    expect(await session.page.getByPlaceholder('Search fonts…').inputValue()).toBe('');
    expect(await session.page.locator('[data-clear-filters]').count()).toBe(0);
    // The search did narrow the library.
    expect(searched).toBeLessThan(fonts.length);
  });

  it('a dropped card adds itself alone, or the whole selection it belongs to', async () => {
    session = await openLibrary({ fonts, replies: { list_collections: [collection(1, 'Headlines')], add_font_to_collection: null } });
    const target = session.page.locator('[data-collection="1"]');
    await target.waitFor();
    await card(session, fonts[0].id).dragTo(target);
    await expect.poll(() => session!.bridge!.callsOf('add_font_to_collection')).toEqual([{ collectionId: 1, fontId: fonts[0].id }]);
    await multiClick(session, [fonts[1].id, fonts[2].id, fonts[3].id]);
    await card(session, fonts[2].id).dragTo(target);
    await expect.poll(() => session!.bridge!.callsOf('add_font_to_collection').length).toBe(4);
    expect(session.bridge!.callsOf('add_font_to_collection').slice(1).map((a) => a.fontId).sort()).toEqual([fonts[1].id, fonts[2].id, fonts[3].id].sort());
  });

  it('smart rules send typed values; deleting the chosen collection returns to All Fonts', async () => {
    let listed = [collection(1, 'Headlines')];
    session = await openLibrary({ fonts, replies: { list_collections: () => listed, create_collection: 9, delete_collection: () => void (listed = []) } });
    const create = async (name: string, field: string, value: { type?: string; choose?: string }) => {
      if ((await session!.page.locator('[data-rule-form]').count()) === 0) await session!.page.getByLabel('New smart collection').click();
      await session!.page.getByLabel('Smart collection name').fill(name);
      await session!.page.getByLabel('Field').selectOption({ label: field });
      if (value.type !== undefined) await session!.page.getByLabel('Value').pressSequentially(value.type);
      if (value.choose) await session!.page.getByLabel('Value').selectOption({ label: value.choose });
      await session!.page.getByRole('button', { name: 'Create' }).click();
    };
    await create('Heavy', 'Weight', { type: 'bold' });
    await create('Flexible', 'Variable', { choose: 'Yes' });
    const rules = session.bridge!.callsOf('create_collection').map((a) => [a.name, a.collectionType, JSON.parse(a.ruleJson as string)]);
    expect(rules).toEqual([
      ['Heavy', 'smart', { rules: [{ field: 'weightClass', op: 'eq', value: 0 }] }],
      ['Flexible', 'smart', { rules: [{ field: 'isVariable', op: 'eq', value: true }] }]
    ]);

    await session.page.locator('[data-collection="1"]').click();
    await expect.poll(() => title(session!)).toBe('Headlines');
    await session.page.locator('[data-collection="1"]').hover();
    await session.page.getByLabel('Delete collection').click();
    await expect.poll(() => title(session!)).toBe('All Fonts');
    expect(session.bridge!.callsOf('delete_collection')).toEqual([{ id: 1 }]);
    await rail(session).getByText('No collections yet').waitFor();
  });

  it('a slow reply for an earlier choice never replaces the current one', async () => {
    session = await openLibrary({
      fonts,
      replies: {
        list_collections: [collection(1, 'Alpha'), collection(2, 'Beta')],
        list_collection_fonts: (a: Record<string, unknown>) => (a.collectionId === 1 ? [fonts[1]] : [fonts[2]]),
        find_duplicates: [{ key: 'k'.repeat(64), kind: 'exact', fonts: [fonts[0], fonts[4]] }]
      }
    });
    await expect.poll(() => session!.bridge!.callsOf('list_collection_fonts').length).toBe(2);
    const slow = session.bridge!.defer('list_collection_fonts');
    await session.page.locator('[data-collection="1"]').click();
    await slow.called;
    await session.page.locator('[data-collection="2"]').click();
    await expect.poll(() => cardIds(session!)).toEqual([fonts[2].id]);
    slow.resolve([fonts[1]]);
    await expect.poll(() => session!.bridge!.callsOf('list_collection_fonts').length).toBe(4);
    await session.page.waitForTimeout(100);
    expect(await cardIds(session)).toEqual([fonts[2].id]);
    expect(await title(session)).toBe('Beta');

    const dupes = session.bridge!.defer('find_duplicates');
    await session.page.getByRole('button', { name: 'Duplicates' }).click();
    await dupes.called;
    await rail(session).getByRole('button', { name: 'All Fonts' }).click();
    dupes.resolve([{ key: 'k'.repeat(64), kind: 'exact', fonts: [fonts[0], fonts[4]] }]);
    await expect.poll(() => cardIds(session!)).toHaveLength(12);
    await session.page.waitForTimeout(100);
    expect(await session.page.locator('[data-duplicates-badge]').count()).toBe(0);
  });
});

describe('context menu', () => {
  it('targets, header, closing rules and the selection it empties', async () => {
    session = await openLibrary({ fonts });
    await multiClick(session, [fonts[0].id, fonts[1].id, fonts[2].id]);
    await rightClick(session, fonts[1].id);
    await menu(session).getByText('3 fonts selected').waitFor();
    for (const label of ['Activate (3)', 'Favorite (3)', 'Compare 3', 'Copy to vault (3)', 'Remove (3) from catalog']) await menuItem(session, label).waitFor();
    await session.page.keyboard.press('Escape');
    await expect.poll(() => menu(session!).count()).toBe(0);

    await session.page.getByRole('button', { name: 'Clear', exact: true }).click();
    await multiClick(session, [fonts[0].id, fonts[1].id]);
    await session.page.locator('[data-bulk-bar]').getByText('2 selected').waitFor();
    await rightClick(session, fonts[5].id);
    await menu(session).getByText(fonts[5].subfamilyName).waitFor();
    expect(await session.page.locator('[data-bulk-bar]').count()).toBe(0);
    await menuItem(session, 'Activate for apps').waitFor();

    await session.page.getByLabel('Close menu').click({ position: { x: 5, y: 5 } });
    await expect.poll(() => menu(session!).count()).toBe(0);
    await rightClick(session, fonts[5].id);
    await menu(session).waitFor();
    await session.page.mouse.move(5, 400);
    await session.page.mouse.wheel(0, 100);
    await expect.poll(() => menu(session!).count()).toBe(0);
  });

  it('copies through the clipboard; CSS only for one font; removal asks first', async () => {
    session = await openLibrary({ fonts, replies: { generate_fontface_css: '@font-face { font-family: "A"; }', delete_font: null } });
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const clipboard = () => session!.page.evaluate(() => navigator.clipboard.readText());

    await rightClick(session, fonts[0].id);
    await menuItem(session, 'Copy @font-face CSS').click();
    await expect.poll(clipboard).toBe('@font-face { font-family: "A"; }');
    await multiClick(session, [fonts[0].id, fonts[1].id]);
    await rightClick(session, fonts[1].id);
    await menuItem(session, 'Copy family name').click();
    await expect.poll(clipboard).toBe(`${fonts[0].familyName}, ${fonts[1].familyName}`);
    await rightClick(session, fonts[1].id);
    await menuItem(session, 'Copy PostScript name').click();
    await expect.poll(clipboard).toBe(`${fonts[0].postscriptName}, ${fonts[1].postscriptName}`);
    await rightClick(session, fonts[1].id);
    await menuItem(session, 'Copy @font-face CSS').click();
    expect(session.bridge!.callsOf('generate_fontface_css')).toHaveLength(1);

    const answers = [false, true];
    const asked: string[] = [];
    session.page.on('dialog', (d) => {
      asked.push(d.message());
      void (answers.shift() ? d.accept() : d.dismiss());
    });
    for (let i = 0; i < 2; i++) {
      await rightClick(session, fonts[1].id);
      await menuItem(session, 'Remove (2) from catalog').click();
      await expect.poll(() => asked.length).toBe(i + 1);
    }
    expect(asked[0]).toBe('Remove 2 font(s) from the catalog? Files stay on disk.');
    await expect.poll(() => session!.bridge!.callsOf('delete_font').map((a) => a.id)).toEqual([fonts[0].id, fonts[1].id]);
    await expect.poll(() => toastTexts(session!)).toContain('Removed from catalog');
  });

  type Case = [what: string, path: string[], replies: Record<string, unknown>, toasts: string[]];
  const failOn = (id: string, text: string) => (a: Record<string, unknown>) => {
    if (a.fontId === id || a.id === id) throw new Rejection(text);
    return null;
  };
  const cases: Case[] = [
    ['activation fails', ['Activate (2)'], { activate_fonts: () => { throw new Rejection('activation error: none loaded'); } }, ['Activation failed activation error: none loaded']],
    ['activation counts', ['Activate (2)'], { activate_fonts: 1 }, ['Activated 1 of 2']],
    ['one collection add fails', ['Add to collection', 'Headlines'], { add_font_to_collection: failOn(fonts[1].id, 'database error: locked') }, ['Added to collection 1 of 2', 'Could not add to collection database error: locked']],
    ['every collection add fails', ['Add to collection', 'Headlines'], { add_font_to_collection: () => { throw new Rejection('database error: locked'); } }, ['Could not add to collection database error: locked']],
    ['tags all applied', ['Tag', 'Warm'], { apply_tag: null }, ['Tag applied']],
    ['tagging fails', ['Tag', 'Warm'], { apply_tag: () => { throw new Rejection('database error: full'); } }, ['Could not apply tag database error: full']],
    ['one removal fails', ['Remove (2) from catalog'], { delete_font: failOn(fonts[0].id, 'database error: busy') }, ['Removed from catalog 1 of 2', 'Could not remove database error: busy']]
  ];
  it.each(cases)('%s: toasts only for what the native side did', async (_what, path, replies, toasts) => {
    session = await openLibrary({
      fonts,
      replies: { list_collections: [collection(1, 'Headlines')], list_tags: [{ id: 3, name: 'Warm', color: '' }], ...(replies as object) }
    });
    session.page.on('dialog', (d) => void d.accept());
    await multiClick(session, [fonts[0].id, fonts[1].id]);
    await rightClick(session, fonts[0].id);
    for (const name of path) await menuItem(session, name).click();
    await expect.poll(async () => (await toastTexts(session!)).sort()).toEqual([...toasts].sort());
  });
});

describe('duplicates', () => {
  const exact = { key: 'e'.repeat(64), kind: 'exact', fonts: [fonts[0], fonts[1]] };
  const lone = { key: 'l'.repeat(64), kind: 'exact', fonts: [fonts[2]] };
  const style = { key: fonts[3].familyName, kind: 'style', fonts: [fonts[3], fonts[4]] };
  const near = { key: 'same/regular', kind: 'near', fonts: [fonts[5], fonts[6], fonts[7]] };
  const named = (f: (typeof fonts)[number]) => `• ${f.fullName} (${f.path})`;
  // Answers the next window.confirm and keeps what it asked.
  const answerConfirm = (s: Session, accept: boolean) =>
    new Promise<string>((resolve) =>
      s.page.once('dialog', (d) => {
        resolve(d.message());
        void (accept ? d.accept() : d.dismiss());
      })
    );

  it('keep asks first naming the fonts that leave; a lone font sends nothing, and Style ends on Exact', async () => {
    session = await openLibrary({ fonts, replies: { find_duplicates: [exact, lone], find_style_duplicates: [style], keep_duplicate_winner: 1 } });
    await session.page.getByRole('button', { name: 'Duplicates' }).click();
    await expect.poll(() => title(session!)).toBe('Duplicate fonts');
    const group = (key: string) => session!.page.locator(`[data-group="${key}"]`);
    await group(exact.key).getByText('Exact duplicate').waitFor();
    await group(exact.key).getByText(`${'e'.repeat(12)}…`).waitFor();
    expect(await session.page.locator('[data-no-exact-note]').count()).toBe(0);
    await group(lone.key).getByLabel('Keep this font').click();

    const keepButton = group(exact.key).locator(`[data-font-card="${fonts[0].id}"]`).getByLabel('Keep this font');
    const declined = answerConfirm(session, false);
    await keepButton.click();
    expect(await declined).toBe(`Keep ${fonts[0].fullName} and remove this font from the catalog?\n\n${named(fonts[1])}\n\nThe files stay on disk.`);
    const accepted = answerConfirm(session, true);
    await keepButton.click();
    await accepted;
    await expect.poll(() => toastTexts(session!)).toContain('Kept selection Removed 1 duplicate (files still on disk).');
    expect(session.bridge!.callsOf('keep_duplicate_winner')).toEqual([{ keepId: fonts[0].id, removeIds: [fonts[1].id] }]);

    await session.page.getByRole('button', { name: 'Style', exact: true }).click();
    await expect.poll(() => title(session!)).toBe('Style duplicates');
    await group(style.key).getByText('Similar').waitFor();
    const before = session.bridge!.callsOf('find_duplicates').length;
    const styleAsked = answerConfirm(session, true);
    await group(style.key).locator(`[data-font-card="${fonts[4].id}"]`).getByLabel('Keep this font').click();
    expect(await styleAsked).toContain(named(fonts[3]));
    await expect.poll(() => title(session!)).toBe('Duplicate fonts');
    expect(session.bridge!.callsOf('find_duplicates').length).toBe(before + 1);
    await group(exact.key).waitFor();
  });

  it('without exact groups the view says why; removing one font asks first, naming it', async () => {
    session = await openLibrary({ fonts, replies: { find_duplicates: [near], find_style_duplicates: [], delete_font: null } });
    await session.page.getByRole('button', { name: 'Duplicates' }).click();
    const group = session.page.locator(`[data-group="${near.key}"]`);
    await group.getByText('Same name').waitFor();
    expect(await session.page.locator('[data-no-exact-note]').textContent()).toMatch(/No exact duplicates\. A file copied byte for byte to a second path is one record/);

    const target = group.locator(`[data-font-card="${fonts[6].id}"]`).getByLabel('Remove from catalog');
    const declined = answerConfirm(session, false);
    await target.click();
    expect(await declined).toBe(`Remove this font from the catalog?\n\n${named(fonts[6])}\n\nThe files stay on disk.`);
    await session.page.waitForTimeout(100);
    expect(session.bridge!.callsOf('delete_font')).toEqual([]);
    const accepted = answerConfirm(session, true);
    await target.click();
    await accepted;
    await expect.poll(() => session!.bridge!.callsOf('delete_font')).toEqual([{ id: fonts[6].id }]);

    // An empty list says it too.
    session.bridge!.reply('find_duplicates', []);
    await session.page.getByRole('button', { name: 'Style', exact: true }).click();
    await session.page.getByRole('button', { name: 'Exact', exact: true }).click();
    await session.page.getByText('No duplicate fonts found.').waitFor();
    expect(await session.page.locator('[data-no-exact-note]').count()).toBe(1);
  });
});
