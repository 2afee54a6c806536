// Screenshots of the Pairer's four tabs and its pair preview over real type, for people to
// look at.
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { FontRecord } from '../../../src/lib/client/types';
import type { Session } from '../../support/browser';
import { entryOf, openPairer, pickAnchor, similarOf, suggestionOf, tabButton } from '../../support/pairer';
import { realFontRecords, serveRealFonts } from '../../support/real-fonts';

describe('pairer screens', () => {
  let session: Session;
  const fonts = realFontRecords(inject('cli'));
  const byFile = (name: string) => fonts.find((f) => f.path.endsWith(`/${name}`));
  const anchor = byFile('NotoSerifDisplay-Regular.ttf');
  const partners = ['Inter-roman.var.ttf', 'NotoSans-Regular.ttf', 'Cantarell-Regular.otf', 'DejaVuSans-ExtraLight.ttf', 'LiberationSans-Bold.ttf', 'NotoSerif-Regular.ttf']
    .map(byFile)
    .filter((f): f is FontRecord => f !== undefined);
  const reasons = [['Serif/sans contrast', 'Matched x-height'], ['Shared humanist skeleton'], ['Similar proportions'], ['Weight contrast'], [], ['Same superfamily']];
  const settle = async () => {
    await session.page.evaluate(() => document.fonts.ready);
    // Finite transitions (tab colours, card entrances) end before the picture.
    await session.page.waitForFunction(() =>
      document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity)
    );
    await session.page.waitForTimeout(300);
  };

  beforeAll(async () => {
    session = await openPairer({
      fonts,
      viewport: { width: 1600, height: 1000 },
      localStorage: { 'zelk.mode': 'dark' },
      replies: {
        suggest_pairs: partners.map((f, i) => suggestionOf(f, [0.91, 0.84, 0.77, 0.66, 0.58, 0.41][i], reasons[i])),
        find_similar_fonts: fonts.filter((f) => f.id !== anchor?.id).slice(0, 8).map((f, i) => similarOf(f, 0.93 - i * 0.06)),
        discover_weekly: fonts.slice(2, 10).map((f, i) => similarOf(f, 0.88 - i * 0.05)),
        marketplace_pair_suggestions: [{ entry: entryOf('Lora'), score: 0.81 }, { entry: entryOf('Karla'), score: 0.64 }],
        generate_fontface_css: '@font-face {}'
      }
    });
    await serveRealFonts(session.page, fonts);
    await session.page.reload();
    await session.page.locator('[data-pillar="pairer"]').click();
    await session.page.locator('[data-view="pairer"]').waitFor();
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('four tabs and the pair preview', async () => {
    expect(anchor, 'Debian ships Noto Serif Display').toBeDefined();
    await session.page.locator('[data-anchor-button]').click();
    await session.page.locator('[data-anchor-picker] [data-picker-count]').waitFor();
    await settle();
    await session.screenshot('pairer-anchor-picker');
    await pickAnchor(session, anchor!);
    await session.page.locator('[data-suggestion]').first().waitFor();
    await session.page.locator('[data-suggestion]').first().locator('[data-why]').click();
    await settle();
    await session.screenshot('pairer-pair');

    await session.page.locator('[data-suggestion]').nth(1).click();
    await session.page.locator('[data-preview-toggle]').click();
    await session.page.locator('[data-preview-body]').waitFor();
    await settle();
    await session.screenshot('pairer-preview');

    await tabButton(session, 'similar').click();
    await session.page.locator('[data-result]').first().waitFor();
    await settle();
    await session.screenshot('pairer-similar');

    await tabButton(session, 'discover').click();
    await session.page.locator('[data-result]').first().waitFor();
    await settle();
    await session.screenshot('pairer-discover');

    await tabButton(session, 'gallery').click();
    await session.page.locator('[data-gallery-row]').first().waitFor();
    await settle();
    await session.screenshot('pairer-gallery');

    await session.page.setViewportSize({ width: 1000, height: 800 });
    await tabButton(session, 'pair').click();
    await session.page.locator('[data-suggestion]').first().waitFor();
    await settle();
    await session.screenshot('pairer-pair-narrow');
  });
});
