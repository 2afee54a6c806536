// Screenshots of the Lab's tabs and panels over real type, with glyph images, shaping and
// drawings from the native commands, for people to look at.
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Session } from '../../support/browser';
import { labTab, nativeReplies, openLab, pickInLab } from '../../support/lab';
import { realFontLibrary, serveRealFonts } from '../../support/real-fonts';

const NATIVE = [
  'font_glyph_table', 'render_glyph', 'render_glyphs', 'shape_text', 'glyph_paths', 'font_unicode_coverage', 'list_unicode_blocks', 'font_char_map',
  'calligraphy_render', 'calligraphy_trace_glyph'
];

describe('lab screens', () => {
  let session: Session;
  const { records: fonts, dataDir } = realFontLibrary(inject('cli'));
  const byFile = (name: string) => fonts.find((f) => f.path.endsWith(`/${name}`));
  const inter = byFile('Inter-roman.var.ttf');
  const amiri = byFile('Amiri-Regular.ttf');
  const serif = byFile('NotoSerif-Regular.ttf');
  const settle = async () => {
    await session.page.evaluate(() => document.fonts.ready);
    await session.page.waitForTimeout(500);
  };

  beforeAll(async () => {
    session = await openLab({
      fonts,
      viewport: { width: 1440, height: 900 },
      localStorage: { 'zelk.mode': 'dark' },
      replies: nativeReplies(inject('cli'), dataDir, NATIVE)
    });
    await serveRealFonts(session.page, fonts);
    await session.page.reload();
    await session.page.locator('[data-pillar="lab"]').click();
    await session.page.locator('[data-view="lab"]').waitFor();
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('each tab and both panels', async () => {
    expect(inter, 'Debian ships Inter').toBeDefined();
    await session.page.locator('[data-picker-family]').first().waitFor();
    await settle();
    await session.screenshot('lab-empty');

    await pickInLab(session, inter!);
    await session.page.locator('[data-codepoint="103"]').click();
    await settle();
    await session.screenshot('lab-glyphs-unicode');

    await session.page.locator('[data-glyph-mode="table"]').click();
    await session.page.locator('[data-gid] img').first().waitFor();
    await session.page.locator('[data-gid="36"]').click();
    await session.page.locator('[data-gid-detail] img').waitFor();
    await settle();
    await session.screenshot('lab-glyphs-table');
    await session.page.locator('[data-glyph-mode="unicode"]').click();

    await labTab(session, 'axes');
    await session.page.locator('[data-feature="ss01"]').click().catch(() => undefined);
    await settle();
    await session.screenshot('lab-axes');

    await labTab(session, 'coverage');
    await settle();
    await session.screenshot('lab-coverage');

    await labTab(session, 'shaping');
    await session.page.locator('[data-glyph-row]').first().waitFor();
    await session.page.locator('[data-strip-glyph]').first().waitFor();
    await settle();
    await session.screenshot('lab-shaping');
    if (amiri) {
      await pickInLab(session, amiri);
      await session.page.locator('[data-shaping-text]').fill('fi تجربة');
      await session.page.waitForTimeout(400);
      await session.page.locator('[data-run="1"]').waitFor();
      await settle();
      await session.screenshot('lab-shaping-bidi');
      await session.page.locator('[data-shaping-text]').fill('مرحبا');
      await expect.poll(() => session.page.locator('[data-run="0"] [data-strip-glyph]').count()).toBe(5);
      await settle();
      await session.screenshot('lab-shaping-amiri');
      await labTab(session, 'glyphs');
      await session.page.locator('[data-range="Arabic"]').waitFor();
      await session.page.locator('[data-codepoint="1581"]').click();
      await settle();
      await session.screenshot('lab-glyphs-unicode-amiri');
    }

    await pickInLab(session, serif ?? inter!);
    await labTab(session, 'calligraphy');
    await session.page.locator('[data-drawing="stroke"]').waitFor();
    await settle();
    await session.screenshot('lab-calligraphy');
    await session.page.locator('[data-mode="trace"]').click();
    await session.page.locator('[data-character="g"]').click();
    await session.page.locator('[data-drawing="trace"]').waitFor();
    await settle();
    await session.screenshot('lab-calligraphy-trace');
  });

  it('glyphs by id and shaping in light mode', async () => {
    // The title bar's mode button steps through the modes.
    const mode = session.page.locator('button[data-mode="dark"], button[data-mode="system"], button[data-mode="light"]').first();
    for (let i = 0; i < 3 && (await mode.getAttribute('data-mode')) !== 'light'; i++) await mode.click();
    await pickInLab(session, inter!);
    await labTab(session, 'glyphs');
    await session.page.locator('[data-glyph-mode="table"]').click();
    await session.page.locator('[data-gid] img').first().waitFor();
    await session.page.locator('[data-gid="36"]').click();
    await session.page.locator('[data-gid-detail] img').waitFor();
    await settle();
    await session.screenshot('lab-glyphs-table-light');
    await labTab(session, 'shaping');
    await session.page.locator('[data-strip-glyph]').first().waitFor();
    await settle();
    await session.screenshot('lab-shaping-light');
    if (amiri) {
      await pickInLab(session, amiri);
      await session.page.locator('[data-shaping-text]').fill('مرحبا');
      await expect.poll(() => session.page.locator('[data-run="0"] [data-strip-glyph]').count()).toBe(5);
      await settle();
      await session.screenshot('lab-shaping-amiri-light');
      await labTab(session, 'glyphs');
      await session.page.locator('[data-glyph-mode="unicode"]').click();
      await session.page.locator('[data-range="Arabic"]').waitFor();
      await settle();
      await session.screenshot('lab-glyphs-unicode-amiri-light');
    }
  });
});
