import { afterEach, describe, expect, it } from 'vitest';
import type { FontRecord } from '../../../src/lib/client/types';
import type { Session } from '../../support/browser';
import { openLibrary } from '../../support/library';
import { makeFontRecord, makeFontRecords } from '../../support/records';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const font = (family: string, style: string, n: number): FontRecord =>
  makeFontRecord({
    id: `${n}`.padStart(64, '0'),
    sha256: `${n}`.padStart(64, '0'),
    familyName: family,
    subfamilyName: style,
    fullName: `${family} ${style}`,
    postscriptName: `${family.replace(/ /g, '')}-${style}`,
    category: 'sans-serif'
  });
// Ten faces that "lib" finds besides the Library entries, and one that "theme" finds.
const STYLES = ['Thin', 'Light', 'Regular', 'Medium', 'Bold', 'Black', 'Italic', 'Wide', 'Narrow', 'Heavy'];
const LIBERTY = STYLES.map((style, i) => font('Liberty Grotesk', style, i + 1));
const THEME = font('Theme Park', 'Regular', 99);
const FONTS = [...makeFontRecords(12, 3), ...LIBERTY, THEME];

const palette = (s: Session) => s.page.getByRole('dialog', { name: 'Command palette' });
const input = (s: Session) => s.page.getByPlaceholder('Search commands and fonts…');
const entries = (s: Session) => s.page.$$eval('[data-entry]', (els) => els.map((e) => e.getAttribute('data-entry')!));
const count = (s: Session) => s.page.locator('[data-palette-count]').textContent();

async function open(s: Session) {
  await s.page.keyboard.press('Control+k');
  await palette(s).waitFor();
  await expect.poll(() => s.page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe('Search commands and fonts…');
}

describe('command palette', () => {
  it('lists the actions, then the views, then up to eight fonts in catalog order', async () => {
    session = await openLibrary({ fonts: FONTS });
    await open(session);
    expect(await entries(session)).toEqual([
      'action-rescan', 'action-theme-light', 'action-theme-dark', 'action-theme-system',
      'nav-viewer', 'nav-studio', 'nav-pairer', 'nav-marketplace', 'nav-lab', 'nav-settings'
    ]);
    expect(await count(session)).toBe('10 results');

    await input(session).fill('theme');
    expect(await entries(session)).toEqual(['action-theme-light', 'action-theme-dark', 'action-theme-system', `font-${THEME.id}`]);
    expect(await session.page.locator(`[data-entry="font-${THEME.id}"]`).textContent()).toContain('Theme Park · sans-serif');

    await input(session).fill('lib');
    expect(await entries(session)).toEqual(['action-rescan', 'nav-viewer', ...LIBERTY.slice(0, 8).map((f) => `font-${f.id}`)]);
    expect(await count(session)).toBe('10 results');

    await input(session).fill('  ');
    expect(await entries(session)).toEqual([]);
    expect(await palette(session).textContent()).toContain('No results');
    expect(await count(session)).toBe('0 results');
    await session.page.keyboard.press('Enter');
    expect(await palette(session).isVisible()).toBe(true);
    expect(session.bridge!.callsOf('scan_library')).toEqual([]);
  });

  it('arrows and hover move the highlight, which returns to the top when the list changes; Enter runs it', async () => {
    session = await openLibrary({ fonts: FONTS });
    await open(session);
    const highlighted = () => session!.page.getAttribute('[data-entry][aria-selected="true"]', 'data-entry');
    await input(session).fill('go to');
    expect(await highlighted()).toBe('nav-viewer');
    for (let i = 0; i < 7; i++) await session.page.keyboard.press('ArrowDown');
    expect(await highlighted()).toBe('nav-lab');
    await session.page.keyboard.press('ArrowUp');
    expect(await highlighted()).toBe('nav-marketplace');
    await session.page.locator('[data-entry="nav-pairer"]').hover();
    expect(await highlighted()).toBe('nav-pairer');
    await input(session).fill('go to s');
    expect(await highlighted()).toBe('nav-studio');
    await session.page.keyboard.press('Enter');
    await palette(session).waitFor({ state: 'detached' });
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('studio');
  });

  it('a font entry selects the font in the Library, also from another view', async () => {
    session = await openLibrary({ fonts: FONTS });
    await session.page.keyboard.press('5');
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('lab');
    await open(session);
    await input(session).fill('theme park');
    await session.page.locator(`[data-entry="font-${THEME.id}"]`).click();
    await session.page.locator(`[data-detail-panel="${THEME.id}"]`).waitFor();
    await session.page.locator('[data-view="lab"]').waitFor({ state: 'detached' });

    // With the Library shown, straight through its own selection.
    await open(session);
    await input(session).fill('Liberty Grotesk Heavy');
    await session.page.keyboard.press('Enter');
    await session.page.locator(`[data-detail-panel="${LIBERTY[9].id}"]`).waitFor();
  });

  it('opened again while it fades out, the palette takes the keyboard again', async () => {
    session = await openLibrary({ fonts: FONTS });
    await open(session);
    await input(session).fill('theme park');
    await session.page.locator(`[data-entry="font-${THEME.id}"]`).click();
    await session.page.keyboard.press('Control+k');
    await expect.poll(() => session!.page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe('Search commands and fonts…');
    await session.page.keyboard.type('lib');
    expect(await input(session).inputValue()).toBe('lib');
  });

  it('Escape keeps the query for the next opening, the backdrop empties it', async () => {
    session = await openLibrary({ fonts: FONTS });
    await open(session);
    await input(session).fill('stud');
    await session.page.keyboard.press('Escape');
    await palette(session).waitFor({ state: 'detached' });
    await open(session);
    expect(await input(session).inputValue()).toBe('stud');
    await session.page.getByLabel('Close command palette').click({ position: { x: 8, y: 8 } });
    await palette(session).waitFor({ state: 'detached' });
    await open(session);
    expect(await input(session).inputValue()).toBe('');
    expect(await entries(session)).toHaveLength(10);
  });

  it('Tab stays inside, and focus returns to the element that had it', async () => {
    session = await openLibrary({ fonts: FONTS });
    await session.page.locator('[data-pillar="pairer"]').focus();
    await open(session);
    for (let i = 0; i < 4; i++) {
      await session.page.keyboard.press(i % 2 ? 'Shift+Tab' : 'Tab');
      expect(await session.page.evaluate(() => !!document.activeElement?.closest('[aria-label="Command palette"]'))).toBe(true);
    }
    await session.page.keyboard.press('Control+k');
    await palette(session).waitFor({ state: 'detached' });
    expect(await session.page.evaluate(() => document.activeElement?.getAttribute('data-pillar'))).toBe('pairer');
  });
});
