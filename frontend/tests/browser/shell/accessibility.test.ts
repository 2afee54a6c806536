// axe-core over every view and overlay, in light and dark mode: nothing serious or critical.
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';
import { seriousFindings } from '../../support/axe';
import { nativeReplies } from '../../support/lab';
import { libraryBridge } from '../../support/library';
import { marketEntry, marketReplies } from '../../support/market';
import { entryOf, similarOf, suggestionOf } from '../../support/pairer';
import { realFontLibrary, serveRealFonts } from '../../support/real-fonts';

const NATIVE = ['font_glyph_table', 'render_glyph', 'render_glyphs', 'shape_text', 'calligraphy_render', 'calligraphy_trace_glyph'];
const { records: fonts, dataDir } = realFontLibrary(inject('cli'));

function bridge() {
  const [first, ...others] = fonts;
  return libraryBridge(fonts, {
    ...marketReplies([marketEntry('Lora', { category: 'serif', designer: 'Cyreal', popularity: 1200 }), marketEntry('Karla'), marketEntry('Satoshi', { source: 'fontshare', free: false, price: '$40' })]),
    ...nativeReplies(inject('cli'), dataDir, NATIVE),
    get_setting: (args: Record<string, unknown>) => (args.key === 'onboarding-complete' ? '' : null),
    suggest_pairs: others.slice(0, 4).map((f, i) => suggestionOf(f, 0.9 - i * 0.1, ['Serif/sans contrast'])),
    find_similar_fonts: others.slice(0, 4).map((f, i) => similarOf(f, 0.9 - i * 0.1)),
    discover_weekly: others.slice(4, 8).map((f, i) => similarOf(f, 0.8 - i * 0.1)),
    marketplace_pair_suggestions: [{ entry: entryOf('Lora'), score: 0.81 }],
    generate_fontface_css: `@font-face { font-family: '${first.familyName}'; }`,
    get_sample_text: null,
    set_sample_text: null,
    list_recently_viewed: [],
    // One font whose file is gone, so its mark is checked too.
    find_duplicates: [{ key: first.sha256, kind: 'exact', fonts: [first, { ...others[0], fileMissing: true as const }] }],
    activate_font: null,
    list_sources: [
      { id: 1, path: '/home/user/fonts', recursive: true, added_at: '2026-01-01T00:00:00Z', available: true },
      { id: 2, path: '/media/usb/Fonts', recursive: true, added_at: '2026-01-02T00:00:00Z', available: false }
    ]
  });
}

describe.each(['light', 'dark'] as const)('%s mode', (mode) => {
  let session: Session;
  let page: Page;
  // One line per finding, so a failure lists everything there is to fix at once.
  let found: string[] = [];
  beforeEach(() => void (found = []));
  async function check(state: string) {
    for (const f of await seriousFindings(page)) found.push(`${state}: ${f.rule} (${f.impact}) at ${f.target}: ${f.summary}`);
  }
  const view = async (key: string, id: string) => {
    await page.keyboard.press(key);
    await page.locator(`[data-view="${id}"]`).waitFor();
  };

  beforeAll(async () => {
    session = await openApp({ bridge: bridge(), colorScheme: mode, localStorage: { 'zelk.mode': mode }, reducedMotion: 'reduce' });
    page = session.page;
    await serveRealFonts(page, fonts);
    await page.reload();
    await settled(session);
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('the welcome, the frame and its overlays', async () => {
    const welcome = page.getByRole('dialog', { name: 'Welcome to ZELK' });
    await welcome.waitFor();
    await check('onboarding');
    await page.keyboard.press('ArrowRight');
    await page.locator('[data-onboarding-step="2"]').waitFor();
    await check('onboarding theming');
    await page.keyboard.press('Escape');
    await welcome.waitFor({ state: 'detached' });

    await page.locator('[data-font-card]').first().waitFor();
    await check('library');
    const palette = page.getByRole('dialog', { name: 'Command palette' });
    await page.keyboard.press('Control+k');
    await palette.waitFor();
    await page.keyboard.type('s');
    await check('palette');
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });
    await page.keyboard.press('?');
    await page.getByRole('dialog', { name: 'ZELK guides' }).waitFor();
    await check('guides');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'ZELK guides' }).waitFor({ state: 'detached' });
    await page.keyboard.press('Control+k');
    await palette.waitFor();
    // Escape kept the earlier query.
    await page.getByPlaceholder('Search commands and fonts…').fill('rescan');
    await page.keyboard.press('Enter');
    await page.locator('[data-sonner-toast]').first().waitFor();
    await check('toast');
    expect(found).toEqual([]);
  });

  it('the Library with its panels and overlays', async () => {
    const first = page.locator('[data-font-card]').first();
    await first.click();
    await page.locator('[data-detail-panel]').waitFor();
    await check('library detail');
    await first.click({ button: 'right' });
    await page.getByRole('menu', { name: 'Font actions' }).waitFor();
    await check('context menu');
    await page.keyboard.press('Escape');
    await page.getByRole('tab', { name: 'Organize' }).click();
    await check('library organize');
    await page.getByRole('tab', { name: 'Details' }).click();
    await page.getByRole('button', { name: 'Table view (metadata)' }).click();
    await check('library table');
    await page.getByRole('button', { name: 'Grid view' }).click();
    await page.getByRole('button', { name: 'Add to comparison' }).click();
    await check('comparison dock');
    await page.getByRole('button', { name: 'Waterfall view' }).click();
    await page.getByRole('dialog', { name: 'Waterfall' }).waitFor();
    await check('waterfall');
    await page.keyboard.press('Escape');
    await page.locator('[data-detail-panel]').getByRole('button', { name: /Focus mode/ }).click();
    await page.getByRole('dialog', { name: 'Focus mode' }).waitFor();
    await check('focus mode');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Cinematic view' }).click();
    await page.locator('[data-font-grid]').waitFor({ state: 'detached' });
    await check('cinematic');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: /^Duplicates/ }).click();
    await check('duplicates');
    expect(found).toEqual([]);
  });

  it('Studio, Pairer, Market, Lab and Settings', async () => {
    await view('2', 'studio');
    await check('studio');
    for (const tab of await page.locator('[data-tab]').all()) {
      await tab.click();
      await check(`studio ${await tab.getAttribute('data-tab')}`);
    }
    for (const toggle of await page.locator('[data-overlay-toggle]').all()) await toggle.click();
    await check('studio overlays');

    await view('3', 'pairer');
    await check('pairer');
    await page.locator('[data-anchor-button]').click();
    await page.getByRole('dialog', { name: 'Choose a font' }).waitFor();
    await check('anchor picker');
    await page.locator('[data-picker-row]').first().click();
    for (const tab of await page.locator('[data-pairer-tab]').all()) {
      await tab.click();
      await check(`pairer ${await tab.getAttribute('data-pairer-tab')}`);
    }
    await page.locator('[data-pairer-tab="pair"]').click();
    await page.locator('[data-suggestion]').nth(1).getByRole('button', { name: 'Preview', exact: true }).click();
    await page.locator('[data-preview-toggle]').click();
    await page.locator('[data-preview-body]').waitFor();
    await check('pair preview');

    await view('4', 'marketplace');
    await page.locator('[data-market-card]').first().waitFor();
    await check('market');
    await page.locator('[data-market-card]').first().click();
    await page.locator('[data-market-dialog]').waitFor();
    await check('market details');
    await page.keyboard.press('Escape');

    await view('5', 'lab');
    await check('lab');
    for (const tab of await page.locator('[data-lab-tab]').all()) {
      await tab.click();
      await check(`lab ${await tab.getAttribute('data-lab-tab')}`);
    }

    await page.locator('[data-pillar="settings"]').click();
    await page.locator('[data-view="settings"]').waitFor();
    await check('settings');
    expect(found).toEqual([]);
  });
});
