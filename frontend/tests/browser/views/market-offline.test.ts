// The Market with the catalogue services out of reach (every host but this machine's resolves
// nowhere in these suites): it says why cards show in the interface face.
import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { marketEntry, openMarket } from '../../support/market';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const entries = ['Inter', 'Noto Serif', 'Roboto Mono', 'Amiri', 'Space Grotesk', 'Lora'].map((family, i) =>
  marketEntry(family, { source: i % 2 ? 'google' : 'fontsource', popularity: 1000 - i })
);

describe('offline market', () => {
  it.each(['light', 'dark'] as const)('a banner says previews and installs need the network (%s)', async (mode) => {
    session = await openMarket({ entries, viewport: { width: 1600, height: 1000 }, localStorage: { 'zelk.mode': mode } });
    const banner = session.page.locator('[data-market-offline]');
    await banner.waitFor();
    expect(await banner.textContent()).toMatch(/can't be reached.*Previews and installs need the network/s);
    await session.page.waitForTimeout(300);
    await session.screenshot(`market-offline-${mode}`);
  });

  it('one service answering is not offline', async () => {
    session = await openMarket({ entries, viewport: { width: 1600, height: 1000 } });
    await session.page.route('https://cdn.jsdelivr.net/**', (route) => route.fulfill({ body: '', contentType: 'text/css' }));
    await session.page.reload();
    await session.page.locator('[data-pillar="marketplace"]').click();
    await session.page.locator('[data-market-card]').first().waitFor();
    await session.page.waitForTimeout(500);
    expect(await session.page.locator('[data-market-offline]').count()).toBe(0);
  });
});
