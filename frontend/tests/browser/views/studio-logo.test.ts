// The Logo template over real type: a wide word at its full size is fitted inside the page at
// both sides, and its line box is the font's own, light and dark.
import { afterEach, describe, expect, inject, it } from 'vitest';
import type { Session } from '../../support/browser';
import { realFontRecords, serveRealFonts } from '../../support/real-fonts';
import { openStudio, pick } from '../../support/studio';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

describe('studio logo', () => {
  it.each([
    ['Noto Serif Display Regular', 'light'],
    ['Liberation Sans Bold', 'dark']
  ] as const)('"TYPOGRAPHY" in %s stays inside (%s)', async (fullName, mode) => {
    const fonts = realFontRecords(inject('cli'));
    const font = fonts.find((f) => f.fullName === fullName);
    expect(font, `Debian ships ${fullName}`).toBeDefined();
    session = await openStudio({ fonts, viewport: { width: 1280, height: 900 }, localStorage: { 'zelk.mode': mode }, replies: { get_sample_text: null, set_sample_text: null } });
    await serveRealFonts(session.page, fonts);
    await session.page.reload();
    await session.page.locator('[data-pillar="studio"]').click();
    await pick(session, font!);
    await session.page.getByLabel('Specimen template').selectOption('logo');
    await session.page.getByLabel('Headline text').fill('Typography');
    const hero = session.page.locator('[data-specimen] [data-hero]');
    await session.page.evaluate(() => document.fonts.ready);
    await session.page.waitForTimeout(450);
    const fit = await hero.evaluate((el) => {
      const page = el.closest('[data-specimen]')!.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(el);
      const ink = range.getBoundingClientRect();
      const style = getComputedStyle(el);
      return {
        inside: el.scrollWidth <= el.clientWidth + 1 && ink.left >= page.left - 1 && ink.right <= page.right + 1,
        lineHeight: parseFloat(style.lineHeight) / parseFloat(style.fontSize)
      };
    });
    expect(fit.inside).toBe(true);
    expect(fit.lineHeight).toBeGreaterThanOrEqual(font!.ascenderEm! - font!.descenderEm!);
    await session.screenshot(`studio-logo-${mode}`);
  });
});
