// Screenshots of the Studio's six templates and its overlays over real type, for people to
// look at.
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Session } from '../../support/browser';
import { nativeReplies } from '../../support/lab';
import { realFontLibrary, serveRealFonts } from '../../support/real-fonts';
import { openStudio, openTab, pick } from '../../support/studio';

describe('studio screens', () => {
  let session: Session;
  const { records: fonts, dataDir } = realFontLibrary(inject('cli'));
  const inter = fonts.find((f) => f.path.endsWith('/Inter-roman.var.ttf'));
  const serif = fonts.find((f) => f.path.endsWith('/NotoSerif-Regular.ttf'));
  const settle = async () => {
    await session.page.evaluate(() => document.fonts.ready);
    await session.page.waitForTimeout(450);
  };

  beforeAll(async () => {
    session = await openStudio({
      fonts,
      viewport: { width: 1600, height: 1000 },
      localStorage: { 'zelk.mode': 'dark' },
      replies: {
        ...nativeReplies(inject('cli'), dataDir, ['shape_text', 'render_glyphs']),
        get_sample_text: null,
        set_sample_text: null,
        find_similar_fonts: fonts.slice(0, 8).map((f, i) => ({
          fontId: f.id, familyName: f.familyName, subfamilyName: f.subfamilyName, category: f.category, similarity: 0.93 - i * 0.06, source: 'fontjoy'
        })),
        suggest_pairs: serif
          ? [{ fontId: serif.id, familyName: serif.familyName, subfamilyName: 'Regular', category: 'serif', score: 0.86, breakdown: { reasons: ['complementary serif/sans', 'matched x-height'] } }]
          : [],
        generate_fontface_css: "@font-face {\n  font-family: 'Inter';\n  font-style: normal;\n  font-weight: 400;\n  font-display: swap;\n  src: url('Inter-roman.var.ttf') format('truetype');\n}"
      }
    });
    await serveRealFonts(session.page, fonts);
    await session.page.reload();
    await session.page.locator('[data-pillar="studio"]').click();
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('six templates, the overlays and the panels', async () => {
    expect(inter, 'Debian ships Inter').toBeDefined();
    await pick(session, inter!);
    for (const template of ['classic', 'waterfall', 'poster', 'card', 'editorial', 'logo']) {
      await session.page.getByLabel('Specimen template').selectOption(template);
      await settle();
      await session.screenshot(`studio-${template}`);
    }
    await session.page.getByLabel('Specimen template').selectOption('classic');
    for (const key of ['metrics', 'annotations', 'readability']) await session.page.locator(`[data-overlay-toggle="${key}"]`).click();
    await settle();
    await session.screenshot('studio-overlays');
    for (const key of ['metrics', 'annotations', 'readability']) await session.page.locator(`[data-overlay-toggle="${key}"]`).click();
    await session.page.locator('[data-overlay-toggle="pair"]').click();
    await session.page.locator('[data-pair-overlay]').waitFor();
    await settle();
    await session.screenshot('studio-pair');
    await session.page.locator('[data-overlay-toggle="pair"]').click();

    await openTab(session, 'canvas');
    await session.page.getByRole('button', { name: 'Background Cream' }).click();
    await session.page.getByRole('button', { name: 'Text color Cream' }).click();
    await settle();
    await session.screenshot('studio-canvas');
    await session.page.getByRole('button', { name: 'Background Auto' }).click();
    await session.page.getByRole('button', { name: 'Text color Auto' }).click();
    await openTab(session, 'export');
    await settle();
    await session.screenshot('studio-export');
  });

  it('EB Garamond, Amiri and Inter in turn, light and dark: each in its own face, every feature once', async () => {
    const garamond = fonts.find((f) => f.path.endsWith('/EBGaramond12-Regular.otf'));
    const amiri = fonts.find((f) => f.path.endsWith('/Amiri-Regular.ttf'));
    expect(garamond, 'fonts-ebgaramond is installed by scripts/setup.sh').toBeDefined();
    const mode = session.page.locator('button[data-mode="dark"], button[data-mode="system"], button[data-mode="light"]').first();
    for (const shade of ['dark', 'light']) {
      for (let i = 0; i < 3 && (await mode.getAttribute('data-mode')) !== shade; i++) await mode.click();
      for (const font of [garamond!, amiri ?? inter!, inter!]) {
        await pick(session, font);
        await openTab(session, 'type');
        const tags = await session.page.locator('[data-feature]').evaluateAll((els) => els.map((e) => e.getAttribute('data-feature')));
        expect(new Set(tags).size).toBe(tags.length);
        await settle();
        if (font === garamond) await session.screenshot(`studio-garamond-${shade}`);
      }
    }
    expect(await session.page.locator('[data-view-fault]').count()).toBe(0);
    for (let i = 0; i < 3 && (await mode.getAttribute('data-mode')) !== 'dark'; i++) await mode.click();
  });

  it('poster: a long single word shrinks to stay inside, a short one keeps the full size', async () => {
    await pick(session, inter!);
    await session.page.getByLabel('Specimen template').selectOption('poster');
    const headline = session.page.getByLabel('Headline text');
    const hero = session.page.locator('[data-specimen] [data-hero]');
    const fontSize = () => hero.evaluate((el) => parseFloat(getComputedStyle(el).fontSize));
    const inside = () =>
      hero.evaluate((el) => {
        const box = el.closest('[data-specimen]')!.getBoundingClientRect();
        const r = el.getBoundingClientRect();
        return el.scrollWidth <= el.clientWidth && r.left >= box.left && r.right <= box.right;
      });
    await headline.fill('Hi');
    await settle();
    const full = await fontSize();
    expect(full).toBe(180); // 18vh of a 1000 px high window

    await headline.fill('Donaudampfschifffahrt');
    await settle();
    await session.screenshot('studio-poster-long-word');
    expect(await inside()).toBe(true);
    expect(await fontSize()).toBeLessThan(full);

    // Typed into the poster itself, the word grows longer still.
    await hero.click();
    await session.page.keyboard.press('End');
    await session.page.keyboard.type('skapitän');
    await settle();
    expect(await inside()).toBe(true);

    await headline.fill('Hi');
    await settle();
    expect(await fontSize()).toBe(full);
    await session.page.getByLabel('Specimen template').selectOption('classic');
  });

  it('shaping in dark mode: glyph pictures keep no ground of their own', async () => {
    await pick(session, inter!);
    await openTab(session, 'shaping');
    const strip = session.page.locator('[data-strip] img');
    await strip.first().waitFor();
    await settle();
    await session.screenshot('studio-shaping-dark');
    // The native pictures come with an opaque white ground, which dark mode would show as a box.
    const opaqueWhite = await strip.evaluateAll((imgs) =>
      (imgs as HTMLImageElement[]).map((img) => {
        const canvas = document.createElement('canvas');
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const ctx = canvas.getContext('2d')!;
        ctx.drawImage(img, 0, 0);
        const d = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        let count = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i + 3] === 255 && Math.min(d[i], d[i + 1], d[i + 2]) > 250) count++;
        return count;
      })
    );
    expect(opaqueWhite.length).toBeGreaterThan(1);
    expect(opaqueWhite).toEqual(opaqueWhite.map(() => 0));
    // Every glyph of the run has its place in the strip, none cut off at its edge.
    const cut = await session.page.locator('[data-run="0"] [data-strip]').evaluate((el) => {
      const box = el.getBoundingClientRect();
      return [...el.querySelectorAll('[data-glyph]')].filter((g) => g.getBoundingClientRect().right > box.right + 0.5).length;
    });
    expect(cut).toBe(0);
  });
});
