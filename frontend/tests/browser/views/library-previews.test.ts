// Comparison dock, waterfall, Focus mode and the cinematic trailer over real faces, with
// screenshots of each; then the one-font and reduced-motion edges.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { FontRecord } from '../../../src/lib/client/types';
import { settled } from '../../support/app';
import { baseUrl, openSession, type Session } from '../../support/browser';
import type { FakeBridge } from '../../support/fake-bridge';
import { cardInView, libraryBridge, openLibrary, toastTexts } from '../../support/library';
import { realFontRecords, serveRealFonts } from '../../support/real-fonts';

const titleMs = (family: string) => Math.min(3400, 1500 + 45 * [...family].length);

async function settle(session: Session) {
  await session.page.evaluate(() => document.fonts.ready);
  // Entrance animations run on the page's own timeline.
  await session.page.waitForTimeout(1500);
}

describe('focused previews', () => {
  let session: Session;
  let bridge: FakeBridge;
  let fonts: FontRecord[];
  const page = () => session.page;
  const dock = () => page().locator('[data-comparison]');
  const chapter = () => page().locator('[data-chapter]').getAttribute('data-chapter');

  beforeAll(async () => {
    fonts = realFontRecords(inject('cli'));
    bridge = libraryBridge(fonts, {
        is_favorite: true,
        mark_font_viewed: null,
        is_font_active: true,
        font_mood: [{ mood: 'elegant', score: 0.82 }, { mood: 'calm', score: 0.64 }, { mood: 'formal', score: 0.37 }],
        embedding_source: 'fontjoy',
        check_font_health: { issues: [{ code: 'no-kern', message: 'No kerning pairs in GPOS or kern', severity: 'warning' }], healthy: true, highestSeverity: 'warning' },
        find_similar_fonts: (a: Record<string, unknown>) =>
          fonts
            .filter((f) => f.id !== a.id)
            .slice(0, 6)
            .map((f, i) => ({ fontId: f.id, familyName: f.familyName, subfamilyName: f.subfamilyName, category: f.category, similarity: 0.93 - i * 0.07, source: 'fontjoy' })),
        list_unicode_blocks: [
          { index: 0, name: 'Basic Latin', start: 0x20, end: 0x7e },
          { index: 1, name: 'Latin-1 Supplement', start: 0xa0, end: 0xff },
          { index: 2, name: 'Latin Extended-A', start: 0x100, end: 0x17f },
          { index: 3, name: 'Latin Extended-B', start: 0x180, end: 0x24f },
          { index: 7, name: 'Greek and Coptic', start: 0x370, end: 0x3ff },
          { index: 8, name: 'Cyrillic', start: 0x400, end: 0x4ff }
        ]
    });
    // The faces are served before the first load, so it happens once.
    session = await openSession({ bridge, viewport: { width: 1600, height: 1000 } });
    await serveRealFonts(page(), fonts);
    await page().goto(baseUrl() + '/');
    await settled(session);
    await page().locator('[data-font-card]').first().waitFor();
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('detail panel of a variable face', async () => {
    const inter = fonts.find((f) => f.isVariable && f.familyName === 'Inter') ?? fonts.find((f) => f.isVariable)!;
    await (await cardInView(session, fonts, inter.id)).click();
    await page().locator(`[data-detail-panel="${inter.id}"] [data-similar]`).waitFor();
    await settle(session);
    await session.screenshot('library-detail-panel');
    await page().locator('[data-details]').evaluate((el) => el.parentElement!.scrollTo(0, 760));
    await session.screenshot('library-detail-panel-lower');
    await page().locator('[data-details]').evaluate((el) => el.parentElement!.scrollTo(0, 0));
  });

  it('dock: the picker hides after the fourth font and Add reads Max; empty text shows Sample; overlay hues spread evenly', async () => {
    for (const f of fonts.slice(0, 3)) {
      await (await cardInView(session, fonts, f.id)).click();
      await page().getByLabel('Add to comparison').click();
    }
    const add = page().locator('[data-comparison-add]');
    await add.click();
    await page().getByPlaceholder('Search your library to add…').fill(fonts[5].fullName.toLowerCase());
    await page().locator('[data-comparison-picker] li button').first().click();
    await page().locator('[data-comparison-picker]').waitFor({ state: 'detached' });
    expect(await add.textContent()).toBe('Max');
    expect(await add.getAttribute('title')).toBe('Maximum of 4 fonts');
    expect(await add.isDisabled()).toBe(true);
    expect(await page().locator('[data-comparison-count]').textContent()).toBe('4 / 4');

    await dock().getByTitle('Toggle metric guides').click();
    await settle(session);
    await session.screenshot('library-comparison-side');

    await dock().getByLabel('Comparison text').fill('');
    expect(await dock().locator('[data-sample]').allTextContents()).toEqual(['Sample', 'Sample', 'Sample', 'Sample']);
    await dock().getByLabel('Comparison text').fill('Hamburgefonstiv');
    await dock().getByRole('button', { name: 'Overlay (stack)' }).click();
    const colours = await dock().locator('[data-layer]').evaluateAll((layers) =>
      layers.map((layer, i) => {
        const probe = document.createElement('span');
        probe.style.color = `hsl(${(i * 360) / layers.length} 70% 55% / 0.5)`;
        document.body.append(probe);
        const expected = getComputedStyle(probe).color;
        probe.remove();
        return [getComputedStyle(layer).color, expected, getComputedStyle(layer).mixBlendMode];
      })
    );
    expect(colours).toHaveLength(4);
    for (const [actual, expected, blend] of colours) expect([actual, blend]).toEqual([expected, 'darken']);
    await dock().getByLabel('Comparison text').fill('');
    expect(await dock().locator('[data-layer]').allTextContents()).toEqual(['Sample', 'Sample', 'Sample', 'Sample']);
    await dock().getByLabel('Comparison text').fill('Hamburgefonstiv');
    await settle(session);
    await session.screenshot('library-comparison-overlay');
  });

  it('dock export: a dismissed save dialog writes nothing and says nothing; a chosen file gets the PNG', async () => {
    await dock().getByRole('button', { name: 'Side by side' }).click();
    const toastsBefore = (await toastTexts(session)).length;
    bridge.reply('plugin:dialog|save', null);
    await dock().getByTitle('Export as PNG').click();
    // Rendering fetches every face of the dock first.
    await expect.poll(() => bridge.callsOf('plugin:dialog|save').length, { timeout: 60_000 }).toBe(1);
    await expect.poll(() => dock().getByTitle('Export as PNG').isEnabled()).toBe(true);
    expect(bridge.callsOf('write_file')).toEqual([]);
    expect((await toastTexts(session)).length).toBe(toastsBefore);

    bridge.reply('plugin:dialog|save', '/tmp/font-comparison.png').reply('write_file', null);
    await dock().getByTitle('Export as PNG').click();
    await expect.poll(() => toastTexts(session), { timeout: 60_000 }).toContain('Comparison exported');
    const [written] = bridge.callsOf('write_file');
    expect(written.path).toBe('/tmp/font-comparison.png');
    const png = Buffer.from(written.data as string, 'base64');
    expect(png.subarray(1, 4).toString()).toBe('PNG');
    writeFileSync(path.join(inject('artifacts'), 'library-comparison-export.png'), png);
  });

  it('waterfall: sixteen sizes of the sample', async () => {
    await (await cardInView(session, fonts, fonts[2].id)).click();
    await page().getByLabel('Waterfall view').click();
    const rows = page().locator('[data-waterfall-row]');
    expect(await rows.evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-waterfall-row'))))).toEqual([
      8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64, 80, 96, 128
    ]);
    await settle(session);
    await session.screenshot('library-waterfall');
    await page().getByLabel('Close waterfall').click();
    await page().locator('[data-waterfall]').waitFor({ state: 'detached' });
  });

  it('Focus mode browses the whole catalogue with wrap-around; Escape closes', async () => {
    await dock().getByLabel('Close comparison').click();
    await (await cardInView(session, fonts, fonts[0].id)).click();
    await page().locator('[data-details]').getByRole('button', { name: 'Focus mode' }).click();
    const focus = page().locator('[data-focus-mode]');
    expect(await focus.getAttribute('data-focus-mode')).toBe(fonts[0].id);
    expect(await page().locator('[data-focus-position]').textContent()).toBe(`1 / ${fonts.length}`);
    await page().keyboard.press('ArrowLeft');
    await expect.poll(() => focus.getAttribute('data-focus-mode')).toBe(fonts.at(-1)!.id);
    await page().keyboard.press('ArrowRight');
    await page().keyboard.press('ArrowRight');
    await expect.poll(() => focus.getAttribute('data-focus-mode')).toBe(fonts[1].id);
    // The Library follows: the detail panel shows the font in focus.
    await page().locator(`[data-detail-panel="${fonts[1].id}"]`).waitFor();
    await settle(session);
    await session.screenshot('library-focus-mode');
    await focus.getByTitle('Alphabet').click();
    await settle(session);
    await session.screenshot('library-focus-mode-alphabet');
    await page().keyboard.press('Escape');
    await focus.waitFor({ state: 'detached' });
  });

  it('cinematic: chapters advance by elapsed time; Space pauses, but types a space while editing; Escape returns to the grid', async () => {
    const font = fonts.find((f) => f.familyName.startsWith('Noto Serif Display')) ?? fonts[0];
    await (await cardInView(session, fonts, font.id)).click();
    await page().clock.install();
    await page().clock.pauseAt(Date.now() + 1000);
    await page().getByLabel('Cinematic view').click();
    await page().locator(`[data-cinematic="${font.id}"]`).waitFor();
    expect(await chapter()).toBe('title');
    await settle(session);
    await session.screenshot('library-cinematic-title');
    await page().clock.runFor(titleMs(font.familyName) + 50);
    expect(await chapter()).toBe('hero');
    await settle(session);
    await session.screenshot('library-cinematic-hero');

    await page().keyboard.press(' ');
    await page().clock.runFor(20_000);
    expect(await chapter()).toBe('hero');
    expect(await page().getByTitle('Play (Space)').count()).toBe(1);

    await page().locator('[data-hero]').click();
    await page().keyboard.press('End');
    await page().keyboard.type(' again');
    await page().clock.runFor(20_000);
    expect(await page().getByLabel('Hero text').inputValue()).toBe('The quick brown fox jumps over the lazy dog again');
    expect(await chapter()).toBe('hero');
    await page().keyboard.press('Enter');
    expect(await page().locator('[data-hero]').textContent()).toBe('The quick brown fox jumps over the lazy dog again');

    // From the start of the hero chapter, each chapter lasts its own length of clock time.
    await page().getByTitle('Hero', { exact: true }).click();
    await page().keyboard.press(' ');
    for (const [current, ms, next] of [
      ['hero', 4200, 'specimen'],
      ['specimen', 4200, 'alphabet'],
      ['alphabet', 3400, 'credits'],
      ['credits', 4600, 'title']
    ] as const) {
      // A step past the end carries its rest into the next chapter: keep it small.
      await page().clock.runFor(ms - 300);
      expect(await chapter()).toBe(current);
      await page().clock.runFor(310);
      expect(await chapter()).toBe(next);
      if (next !== 'title') {
        await settle(session);
        await session.screenshot(`library-cinematic-${next}`);
      }
    }
    await page().getByTitle('Alphabet').click();
    expect(await chapter()).toBe('alphabet');
    await page().keyboard.press('Escape');
    await page().locator('[data-font-grid]').waitFor();
  });

  it('cinematic: a font outside the filtered list shows "—", and Next goes to the list\'s first font', async () => {
    const outside = fonts.find((f) => !f.familyName.startsWith('DejaVu'))!;
    await (await cardInView(session, fonts, outside.id)).click();
    await page().getByPlaceholder('Search fonts…').fill('DejaVu');
    await page().clock.runFor(200);
    const dejavu = fonts.filter((f) => f.familyName.startsWith('DejaVu'));
    await expect.poll(() => page().locator('[data-font-card]').count()).toBe(dejavu.length);
    await page().getByLabel('Cinematic view').click();
    await page().locator(`[data-cinematic="${outside.id}"]`).waitFor();
    expect(await page().locator('[data-cinematic-position]').textContent()).toBe(`— / ${dejavu.length}`);
    await page().getByLabel('Next font (→)').click();
    await page().locator(`[data-cinematic="${dejavu[0].id}"]`).waitFor();
    expect(await page().locator('[data-cinematic-position]').textContent()).toBe(`1 / ${dejavu.length}`);
    await page().keyboard.press('Escape');
  });
});

describe('one font, reduced motion', () => {
  let session: Session;
  beforeAll(async () => {
    const [font] = realFontRecords(inject('cli'));
    session = await openLibrary({ fonts: [font], reducedMotion: 'reduce', replies: { is_favorite: false, mark_font_viewed: null, is_font_active: false } });
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('Focus mode disables both arrows and ArrowRight keeps the font', async () => {
    const id = await session.page.locator('[data-font-card]').getAttribute('data-font-card');
    await session.page.locator('[data-font-card]').click();
    await session.page.locator('[data-details]').getByRole('button', { name: 'Focus mode' }).click();
    const focus = session.page.locator('[data-focus-mode]');
    expect(await session.page.getByLabel('Previous (←)').isDisabled()).toBe(true);
    expect(await session.page.getByLabel('Next (→)').isDisabled()).toBe(true);
    await session.page.keyboard.press('ArrowRight');
    expect(await focus.getAttribute('data-focus-mode')).toBe(id);
    expect(await session.page.locator('[data-focus-position]').textContent()).toBe('1 / 1');
    await session.page.keyboard.press('Escape');
    await focus.waitFor({ state: 'detached' });
  });

  it('the trailer starts paused, its letters shown at once', async () => {
    await session.page.getByLabel('Cinematic view').click();
    await session.page.locator('[data-chapter="title"]').waitFor();
    expect(await session.page.getByTitle('Play (Space)').count()).toBe(1);
    const animations = await session.page
      .locator('[data-chapter="title"] h1 span')
      .evaluateAll((spans) => [...new Set(spans.map((s) => getComputedStyle(s).animationName))]);
    expect(animations).toEqual(['none']);
  });
});
