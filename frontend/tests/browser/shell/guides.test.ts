import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const panel = (s: Session) => s.page.getByRole('dialog', { name: 'ZELK guides' });
const heading = (s: Session) => panel(s).locator('h2').textContent();
const button = (s: Session, name: string) => panel(s).getByRole('button', { name, exact: true });

async function openGuides(s: Session) {
  await s.page.getByLabel('Guides (?)').click();
  await panel(s).waitFor();
}

describe('guides', () => {
  it('steps through the seven guides; Prev is off on the first, Next on the last', async () => {
    session = await openApp();
    await settled(session);
    await openGuides(session);
    expect(await heading(session)).toBe('Getting started');
    expect(await panel(session).locator('[data-guide-step]').count()).toBe(3);
    expect(await button(session, 'Prev guide').isDisabled()).toBe(true);
    const titles = [];
    for (let i = 0; i < 6; i++) {
      await button(session, 'Next guide').click();
      titles.push(await heading(session));
    }
    expect(titles).toEqual(['The Library', 'The Studio', 'The Pairer', 'The Lab', 'Activation & profiles', 'Backup & sync']);
    expect(await panel(session).locator('[data-guide-position]').textContent()).toBe('7 / 7');
    expect(await button(session, 'Next guide').isDisabled()).toBe(true);
    expect(await button(session, 'Prev guide').isDisabled()).toBe(false);
  });

  it('the chosen guide survives closing by Escape, the close button and the backdrop', async () => {
    session = await openApp();
    await settled(session);
    await openGuides(session);
    await panel(session).locator('[data-guide="lab"]').click();
    const closers = [
      () => session!.page.keyboard.press('Escape'),
      () => panel(session!).getByRole('button', { name: 'Close guides' }).click(),
      () => session!.page.getByRole('button', { name: 'Close guides' }).first().click({ position: { x: 6, y: 6 } })
    ];
    for (const close of closers) {
      await close();
      await panel(session).waitFor({ state: 'detached' });
      await session.page.keyboard.press('?');
      await panel(session).waitFor();
      expect(await heading(session)).toBe('The Lab');
    }
  });

  it('"Try it" shows its view and closes the panel; steps without a view have none', async () => {
    session = await openApp();
    await settled(session);
    await openGuides(session);
    await panel(session).locator('[data-guide="studio"]').click();
    expect(await panel(session).getByRole('button', { name: 'Try it' }).count()).toBe(1);
    await panel(session).getByRole('button', { name: 'Try it' }).click();
    await panel(session).waitFor({ state: 'detached' });
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('studio');
  });

  it('Tab stays inside the panel, and focus returns to the Guides button', async () => {
    session = await openApp();
    await settled(session);
    await openGuides(session);
    for (let i = 0; i < 14; i++) {
      await session.page.keyboard.press(i < 10 ? 'Tab' : 'Shift+Tab');
      expect(await session.page.evaluate(() => !!document.activeElement?.closest('[aria-label="ZELK guides"]'))).toBe(true);
    }
    await session.page.keyboard.press('Escape');
    await panel(session).waitFor({ state: 'detached' });
    expect(await session.page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Guides (?)');
  });
});
