// The main road with the keyboard alone: no pointer event reaches the page. Each step says where
// the focus is and what changed.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { fixtureRecords, type Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';
import { openLibrary } from '../../support/library';
import { marketReplies, numbered } from '../../support/market';

// What holds the focus, told by the attributes the tests name things by.
const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return 'body';
    for (const key of ['data-pillar', 'data-font-card', 'data-market-card', 'data-entry']) {
      const v = el.getAttribute(key);
      if (v !== null) return `${key}=${v}`;
    }
    const role = el.getAttribute('role');
    const name = el.getAttribute('aria-label') ?? el.getAttribute('placeholder') ?? el.textContent?.trim() ?? '';
    return `${role ?? el.tagName.toLowerCase()}:${name}`;
  });

// Which dialog (or menu) the focus is in, by its accessible label.
const focusWithin = (page: Page) =>
  page.evaluate(() => document.activeElement?.closest('[role="dialog"], [role="menu"]')?.getAttribute('aria-label') ?? null);

const view = (page: Page) => page.getAttribute('[data-view]', 'data-view');

async function tabTo(page: Page, want: (focus: string) => boolean, limit = 40, back = false): Promise<string> {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
    const now = await focused(page);
    if (want(now)) return now;
  }
  throw new Error(`focus never reached the target; last at ${await focused(page)}`);
}

describe('keyboard only', () => {
  const fonts = fixtureRecords();
  let session: Session;
  let page: Page;

  beforeAll(async () => {
    session = await openLibrary({
      fonts,
      replies: { ...marketReplies(numbered(6)), find_duplicates: [{ key: fonts[2].sha256, kind: 'exact', fonts: [fonts[2], fonts[3]] }] }
    });
    page = session.page;
    // Nothing but the keyboard from here on.
    await page.evaluate(() => {
      for (const type of ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'contextmenu', 'wheel'])
        window.addEventListener(type, (e) => {
          if ((e as MouseEvent).detail > 0 || type === 'wheel' || type.startsWith('pointer')) (window as unknown as { __pointer: string[] }).__pointer.push(type);
        }, true);
      (window as unknown as { __pointer: string[] }).__pointer = [];
    });
  });
  afterAll(async () => {
    expect(await page.evaluate(() => (window as unknown as { __pointer: string[] }).__pointer)).toEqual([]);
    session.assertClean();
    await session.close();
  });

  it('Tab reaches the rail; 1 to 5 and Enter switch views', async () => {
    expect(await tabTo(page, (f) => f.startsWith('data-pillar='))).toBe('data-pillar=viewer');
    for (const [key, id] of [['2', 'studio'], ['3', 'pairer'], ['4', 'marketplace'], ['5', 'lab'], ['1', 'viewer']]) {
      await page.keyboard.press(key);
      await expect.poll(() => view(page)).toBe(id);
      expect(await page.getAttribute('[aria-current="page"]', 'data-pillar')).toBe(id);
      expect(await focused(page)).toBe('data-pillar=viewer');
    }
    expect(await tabTo(page, (f) => f === 'data-pillar=settings')).toBe('data-pillar=settings');
    await page.keyboard.press('Enter');
    await expect.poll(() => view(page)).toBe('settings');
    await tabTo(page, (f) => f === 'data-pillar=viewer', 10, true);
    await page.keyboard.press('Space');
    await expect.poll(() => view(page)).toBe('viewer');
  });

  it('Ctrl+K opens the palette with the focus in its search, Escape closes it and gives the focus back', async () => {
    await page.keyboard.press('Control+k');
    await page.getByRole('dialog', { name: 'Command palette' }).waitFor();
    await expect.poll(() => focused(page)).toBe('input:Search commands and fonts');
    await page.keyboard.type('go to lab');
    await page.keyboard.press('Enter');
    await expect.poll(() => view(page)).toBe('lab');
    await expect.poll(() => focused(page)).toBe('data-pillar=viewer');

    await page.keyboard.press('Control+k');
    await expect.poll(() => focusWithin(page)).toBe('Command palette');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Command palette' }).waitFor({ state: 'detached' });
    expect(await focused(page)).toBe('data-pillar=viewer');
    await page.keyboard.press('1');
    await expect.poll(() => view(page)).toBe('viewer');
  });

  it('arrows move through the Library grid and Enter selects the font', async () => {
    const grid = page.getByRole('grid', { name: 'Font library' });
    expect(await tabTo(page, (f) => f === 'grid:Font library')).toBe('grid:Font library');
    const columns = Number(await grid.getAttribute('data-columns'));
    const active = () => grid.getAttribute('aria-activedescendant').then((id) => (id ? page.getAttribute(`#${id}`, 'data-font-card') : null));
    const list = await page.$$eval('[data-font-card]', (els) => els.map((e) => e.getAttribute('data-font-card')!));
    expect(await active()).toBe(list[0]);
    await page.keyboard.press('ArrowRight');
    expect(await active()).toBe(list[1]);
    await page.keyboard.press('ArrowDown');
    expect(await active()).toBe(list[1 + columns]);
    await page.keyboard.press('ArrowLeft');
    expect(await active()).toBe(list[columns]);
    await page.keyboard.press('Enter');
    await page.locator(`[data-detail-panel="${list[columns]}"]`).waitFor();
    expect(await page.getAttribute(`[data-font-card="${list[columns]}"]`, 'aria-selected')).toBe('true');
    expect(await focused(page)).toBe('grid:Font library');
  });

  it('Shift+F10 and the Menu key open the font menu; arrows walk it, Escape closes it', async () => {
    const menu = page.getByRole('menu', { name: 'Font actions' });
    for (const key of ['Shift+F10', 'ContextMenu']) {
      await page.keyboard.press(key);
      await menu.waitFor();
      expect(await focusWithin(page)).toBe('Font actions');
      const first = await focused(page);
      expect(first).toMatch(/^menuitem:/);
      await page.keyboard.press('ArrowDown');
      const second = await focused(page);
      expect(second).toMatch(/^menuitem:/);
      expect(second).not.toBe(first);
      await page.keyboard.press('ArrowUp');
      expect(await focused(page)).toBe(first);
      await page.keyboard.press('End');
      expect(await focused(page)).toMatch(/Remove from catalog/);
      await page.keyboard.press('ArrowDown');
      expect(await focused(page)).toBe(first);
      await page.keyboard.press('Escape');
      await menu.waitFor({ state: 'detached' });
      expect(await focused(page)).toBe('grid:Font library');
    }
    // A chosen item runs and the focus comes home.
    await page.keyboard.press('Shift+F10');
    await menu.waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await menu.waitFor({ state: 'detached' });
    await expect.poll(() => session.bridge!.callsOf('toggle_favorite').length).toBe(1);
    expect(await focused(page)).toBe('grid:Font library');
  });

  it('the waterfall and focus mode open from the keyboard and close with Escape', async () => {
    await tabTo(page, (f) => f === 'button:Waterfall view', 40, true);
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Waterfall' }).waitFor();
    await expect.poll(() => focusWithin(page)).toBe('Waterfall');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Waterfall' }).waitFor({ state: 'detached' });
    await expect.poll(() => focused(page)).toBe('grid:Font library');

    await tabTo(page, (f) => f.includes('Focus mode'));
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Focus mode' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'Focus mode' }).waitFor({ state: 'detached' });

    await tabTo(page, (f) => f === 'button:Cinematic view', 40, true);
    await page.keyboard.press('Enter');
    await page.locator('[data-font-grid]').waitFor({ state: 'detached' });
    await page.keyboard.press('Escape');
    await expect.poll(() => focused(page)).toBe('grid:Font library');
  });

  it('in the duplicates, a font shows its details from the keyboard', async () => {
    await tabTo(page, (f) => f.startsWith('button:') && f.includes('Duplicates'), 40, true);
    await page.keyboard.press('Enter');
    await page.locator('[data-duplicates] [data-group]').waitFor();
    await tabTo(page, (f) => f === 'button:Show details');
    await page.keyboard.press('Tab');
    await tabTo(page, (f) => f === 'button:Show details');
    await page.keyboard.press('Enter');
    await page.locator(`[data-detail-panel="${fonts[3].id}"]`).waitFor();
    await tabTo(page, (f) => f.startsWith('button:') && f.includes('All Fonts'), 40, true);
    await page.keyboard.press('Enter');
    await page.locator('[data-font-grid]').waitFor();
    await tabTo(page, (f) => f === 'grid:Font library');
  });

  it('? opens the guides, Tab stays inside, Escape closes them', async () => {
    expect(await focused(page)).toBe('grid:Font library');
    await page.keyboard.press('?');
    const guides = page.getByRole('dialog', { name: 'ZELK guides' });
    await guides.waitFor();
    await expect.poll(() => focusWithin(page)).toBe('ZELK guides');
    for (let i = 0; i < 25; i++) {
      await page.keyboard.press('Tab');
      expect(await focusWithin(page)).toBe('ZELK guides');
    }
    await page.keyboard.press('Escape');
    await guides.waitFor({ state: 'detached' });
    expect(await focused(page)).toBe('grid:Font library');
  });

  it('a Market card opens its details with Enter; Escape closes them onto the card', async () => {
    await page.keyboard.press('4');
    await page.locator('[data-market-card]').first().waitFor();
    const card = await tabTo(page, (f) => f.startsWith('data-market-card='));
    await page.keyboard.press('Enter');
    const dialog = page.locator('[data-market-dialog]');
    await dialog.waitFor();
    await expect.poll(() => focusWithin(page)).toMatch(/details$/);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await focused(page)).toBe(card);
  });

  it('Alt+T takes the focus to a toast', async () => {
    await page.keyboard.press('1');
    await expect.poll(() => view(page)).toBe('viewer');
    await page.keyboard.press('Control+k');
    await page.keyboard.type('rescan');
    await page.keyboard.press('Enter');
    await page.locator('[data-sonner-toast]').first().waitFor();
    await page.keyboard.press('Alt+t');
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest('[data-sonner-toaster]') !== null)).toBe(true);
  });
});

describe('keyboard only, first start', () => {
  it('the welcome walks with the arrows and Escape finishes it', async () => {
    const session = await openApp({ settings: { 'onboarding-complete': '' } });
    await settled(session);
    const page = session.page;
    const welcome = page.getByRole('dialog', { name: 'Welcome to ZELK' });
    await welcome.waitFor();
    await expect.poll(() => focusWithin(page)).toBe('Welcome to ZELK');
    const step = () => page.locator('[data-onboarding-step]').last().getAttribute('data-onboarding-step');
    await page.keyboard.press('ArrowRight');
    await expect.poll(step).toBe('2');
    // The theme step's controls take the keyboard too.
    await tabTo(page, (f) => f === 'button:Dark' || f.endsWith(':Dark'));
    await page.keyboard.press('Enter');
    await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
    await page.keyboard.press('ArrowLeft');
    await expect.poll(step).toBe('1');
    await page.keyboard.press('Escape');
    await welcome.waitFor({ state: 'detached' });
    expect(session.bridge!.callsOf('set_setting')).toContainEqual({ input: { key: 'onboarding-complete', value: 'true' } });
    session.assertClean();
    await session.close();
  });
});
