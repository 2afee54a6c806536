// Pictures of the palette, every onboarding step and the guides, in both modes, for review.
import { afterEach, describe, it } from 'vitest';
import type { Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

// Entrances take at most about half a second.
const still = (s: Session) => s.page.waitForTimeout(700);

const open = async (mode: 'light' | 'dark', settings: Record<string, string> = {}) => {
  const s = await openApp({ colorScheme: mode, localStorage: { 'zelk.mode': mode }, settings, viewport: { width: 1280, height: 800 } });
  await settled(s);
  return s;
};

describe.each(['light', 'dark'] as const)('%s mode', (mode) => {
  it('every onboarding step', async () => {
    session = await open(mode, { 'onboarding-complete': '' });
    const welcome = session.page.getByRole('dialog', { name: 'Welcome to ZELK' });
    await welcome.waitFor();
    for (let step = 1; step <= 5; step++) {
      await still(session);
      await session.screenshot(`onboarding-${step}-${mode}`);
      if (step < 5) await welcome.getByRole('button', { name: 'Next', exact: true }).click();
    }
  });

  it('palette and guides', async () => {
    session = await open(mode);
    await session.page.locator('[data-font-card]').first().waitFor();
    await session.page.keyboard.press('Control+k');
    await session.page.getByPlaceholder('Search commands and fonts…').fill('s');
    await still(session);
    await session.screenshot(`palette-${mode}`);
    await session.page.keyboard.press('Escape');

    await session.page.getByLabel('Guides (?)').click();
    await session.page.getByRole('dialog', { name: 'ZELK guides' }).waitFor();
    await still(session);
    await session.screenshot(`guides-${mode}`);
  });
});
