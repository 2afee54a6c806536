// The Studio, Lab and Pairer pickers over a catalog of 3,000 faces: each reads the library
// store, counts what it can show, grows as it is scrolled, and finds the last font of all.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { pickInLab } from '../../support/lab';
import { makeFontRecords } from '../../support/records';
import { openStudio, pick } from '../../support/studio';

const CATALOG = 3000;
const fonts = makeFontRecords(CATALOG);
const families = new Set(fonts.map((f) => f.familyName.trim())).size;
const last = fonts.at(-1)!;

let session: Session;
const page = () => session.page;
const familyGroups = () => page().locator('[data-picker-family]').count();

describe('pickers over the whole catalog', () => {
  beforeAll(async () => {
    session = await openStudio({
      fonts: [],
      generated: CATALOG,
      replies: { find_similar_fonts: [], suggest_pairs: [], discover_weekly: [], marketplace_pair_suggestions: [] }
    });
  });
  afterAll(async () => {
    session?.assertClean();
    await session?.close();
  });

  it('the Studio counts every font and family, grows as it scrolls and finds the last font', async () => {
    await expect.poll(() => page().locator('[data-picker-count]').textContent()).toBe(`3,000 fonts · ${families.toLocaleString('en-US')} families`);
    expect(await familyGroups()).toBe(120);
    expect((await page().locator('[data-picker-more]').textContent())!.replace(/\s+/g, ' ')).toContain(`120 of ${families.toLocaleString('en-US')} families`);
    await page().locator('[data-picker-list]').evaluate((el) => (el.scrollTop = el.scrollHeight));
    await expect.poll(familyGroups).toBe(240);

    await page().getByLabel('Pick a font…').fill(last.postscriptName.toUpperCase());
    await expect.poll(familyGroups).toBe(1);
    expect(await page().locator('[data-picker-count]').textContent()).toBe('1 font · 1 family');
    await pick(session, last);
    expect(await page().locator('[data-info-row] span').first().textContent()).toBe(last.familyName);
    await page().getByLabel('Pick a font…').fill('zzzz');
    expect(await page().locator('[data-picker-empty]').textContent()).toBe('No fonts match "zzzz".');
  });

  it('the Lab finds the last font of the catalog', async () => {
    await page().locator('[data-pillar="lab"]').click();
    await page().locator('[data-view="lab"]').waitFor();
    await expect.poll(() => page().locator('[data-lab-picker] [data-picker-count]').textContent()).toBe(`3,000 fonts · ${families.toLocaleString('en-US')} families`);
    await page().getByLabel('Pick a font…').fill(last.fullName);
    await pickInLab(session, last);
    expect(await page().locator('[data-lab-font-name]').textContent()).toBe(last.fullName);
  });

  it('the Pairer finds the last font of the catalog as its anchor', async () => {
    await page().locator('[data-pillar="pairer"]').click();
    await page().locator('[data-view="pairer"]').waitFor();
    await page().locator('[data-anchor-button]').click();
    const picker = page().locator('[data-anchor-picker]');
    expect(await picker.locator('[data-picker-count]').textContent()).toContain('3,000 fonts');
    expect(await picker.locator('[data-picker-row]').count()).toBe(200);
    await picker.getByPlaceholder('Search fonts…').fill(last.postscriptName);
    await expect.poll(() => picker.locator('[data-picker-row]').count()).toBe(1);
    await picker.locator(`[data-picker-row="${last.id}"]`).click();
    await expect.poll(() => page().locator('[data-anchor-name]').textContent()).toBe(last.fullName);
  });
});
