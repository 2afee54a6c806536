// The Studio and the Lab on records and replies of real Debian fonts, as the native commands
// gave them (tests/fixtures/real-fonts.json, made by make_real_fixtures.py): EB Garamond and
// Amiri list a feature tag in both GSUB and GPOS, Amiri is Arabic first, DejaVu Sans carries
// Hebrew points.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import type { FontRecord, GlyphPaths, ShapeResult, UnicodeBlock } from '../../../src/lib/client/types';
import type { Session } from '../../support/browser';
import { labTab, openLab, pickInLab } from '../../support/lab';
import { toastTexts } from '../../support/library';
import { frontendDir } from '../../support/paths';
import { serveRealFonts } from '../../support/real-fonts';
import { openStudio, openTab, pick } from '../../support/studio';

interface RealFonts {
  records: FontRecord[];
  coverage: Record<string, string[]>;
  charMap: Record<string, [number, number][]>;
  blocks: UnicodeBlock[];
  shaped: Record<string, { text: string; reply: ShapeResult }>;
  paths: Record<string, { gids: number[]; reply: GlyphPaths }>;
}
const real = JSON.parse(readFileSync(path.join(frontendDir, 'tests/fixtures/real-fonts.json'), 'utf8')) as RealFonts;
const byFamily = (family: string) => real.records.find((r) => r.familyName === family)!;
const garamond = byFamily('EB Garamond');
const amiri = byFamily('Amiri');
const dejavu = byFamily('DejaVu Sans');

type Args = Record<string, unknown>;
const replies = {
  find_similar_fonts: [],
  list_color_palettes: [],
  font_unicode_coverage: (a: Args) => real.coverage[a.id as string] ?? [],
  list_unicode_blocks: real.blocks,
  font_char_map: (a: Args) => real.charMap[a.id as string] ?? [],
  shape_text: (a: Args) => {
    const shaped = real.shaped[a.id as string];
    return shaped && shaped.text === a.text ? shaped.reply : { runs: [], upem: 1000, gidToName: {} };
  },
  glyph_paths: (a: Args) => {
    const known = real.paths[a.id as string];
    const gids = a.gids as number[];
    return { upem: known?.reply.upem ?? 1000, paths: gids.map((g) => known?.reply.paths[known.gids.indexOf(g)] ?? '') };
  }
};

let session: Session | undefined;
const page = () => session!.page;
// The page's font files answer from Debian's own, from a fresh load on (the library's cards
// asked for them before), back in the view.
async function withRealFonts(s: Session, view: 'studio' | 'lab'): Promise<Session> {
  await serveRealFonts(s.page, real.records);
  await s.page.reload();
  await s.page.locator(`[data-pillar="${view}"]`).click();
  await s.page.locator(`[data-view="${view}"]`).waitFor();
  return s;
}

afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

// The specimen's face, once the page has loaded it from the font's own file.
const heroFace = () =>
  page().evaluate(async () => {
    const family = getComputedStyle(document.querySelector('[data-hero]')!).fontFamily.split(',')[0].replace(/["']/g, '').trim();
    await document.fonts.load(`48px "${family}"`);
    return { family, loaded: [...document.fonts].some((f) => f.family.replace(/["']/g, '') === family && f.status === 'loaded') };
  });

describe('the Studio on real fonts', () => {
  it('EB Garamond, then Amiri, then DejaVu Sans: each named over its own face, every feature once', async () => {
    session = await withRealFonts(await openStudio({ fonts: real.records, replies }), 'studio');
    const faces: string[] = [];
    for (const font of [garamond, amiri, dejavu]) {
      await pick(session, font);
      expect(await page().locator('[data-info-row] span').first().textContent()).toBe(font.familyName);
      const tags = await page().locator('[data-tool-panel="type"] [data-feature]').evaluateAll((els) => els.map((e) => e.getAttribute('data-feature')));
      expect(tags.length).toBe(new Set(font.openTypeFeatures.allFeatures.map((f) => f.tag)).size);
      expect(new Set(tags).size).toBe(tags.length);
      const face = await heroFace();
      expect(face.loaded, `${font.fullName} in its own face`).toBe(true);
      faces.push(face.family);
    }
    expect(new Set(faces).size).toBe(3);
    // The tag both tables hold is one switch, and says so.
    await pick(session, garamond);
    const xtex = page().locator('[data-feature="xtex"]');
    expect(await xtex.getAttribute('title')).toBe('GSUB + GPOS · xtex');
    await xtex.click();
    expect(await page().locator('[data-hero]').first().getAttribute('style')).toContain('font-feature-settings: "xtex"');
    expect((await toastTexts(session)).filter((t) => t.includes('could not be shown'))).toEqual([]);
  });

  it('a fault in the controls is told in a toast and stays there; the next pick shows them again', async () => {
    session = await withRealFonts(await openStudio({ fonts: real.records, replies }), 'studio');
    await pick(session, garamond);
    // Two palettes under one index: a keyed list meets a repeated key.
    const twice = { index: 0, type: 0, colors: [[0, 0, 0, 255]] };
    session.bridge!.reply('list_color_palettes', (a: Args) => (a.id === garamond.id ? [twice, twice] : []));
    await page().locator('[data-tab="color"]').click();
    await page().locator('[data-view-fault="Controls"]').waitFor();
    await expect.poll(() => toastTexts(session!)).toContainEqual(expect.stringMatching(/^Controls could not be shown .*each_key_duplicate/));
    expect(await page().locator('[data-view-fault-text]').textContent()).toContain('each_key_duplicate');
    // The specimen still shows the font the header names.
    expect(await page().locator('[data-info-row] span').first().textContent()).toBe('EB Garamond');
    expect((await heroFace()).loaded).toBe(true);

    await pick(session, amiri);
    await page().locator('[data-tool-panel="color"]').waitFor();
    expect(await page().locator('[data-view-fault]').count()).toBe(0);
    await openTab(session, 'type');
    expect(await page().locator('[data-feature="ss05"]').count()).toBe(1);
  });
});

describe('the Lab on real fonts', () => {
  it('Amiri\'s Unicode grid leads with Arabic and draws nothing the font lacks', async () => {
    session = await withRealFonts(await openLab({ fonts: real.records, replies }), 'lab');
    await pickInLab(session, amiri);
    const headings = page().locator('[data-range] h3');
    await expect.poll(() => headings.first().textContent()).toBe('Arabic · 254 of 256 code points');
    const names = await page().locator('[data-range]').evaluateAll((els) => els.map((e) => e.getAttribute('data-range')));
    expect(names.slice(0, 4)).toEqual(['Arabic', 'Arabic Supplement', 'Arabic Presentation Forms-A', 'Arabic Presentation Forms-B']);
    expect(names).toEqual(expect.arrayContaining(['Basic Latin', 'General Punctuation']));
    expect(names).not.toContain('Letterlike Symbols');
    const cells = await page().locator('[data-codepoint]').evaluateAll((els) =>
      els.map((e) => ({ absent: e.hasAttribute('data-absent'), text: e.textContent, font: (e as HTMLElement).style.fontFamily }))
    );
    const absent = cells.filter((c) => c.absent);
    expect(absent.length).toBeGreaterThan(0);
    expect(absent.every((c) => c.text === '' && c.font === '')).toBe(true);
    expect(cells.filter((c) => !c.absent).every((c) => c.text !== '' && c.font !== '')).toBe(true);
  });

  it('"مرحبا" in Amiri is drawn joined, each glyph within a pixel of its shaped position', async () => {
    session = await withRealFonts(await openLab({ fonts: real.records, replies }), 'lab');
    await pickInLab(session, amiri);
    await labTab(session, 'shaping');
    await page().locator('[data-shaping-text]').fill('مرحبا');
    const glyphs = real.shaped[amiri.id].reply.runs[0].glyphs;
    await expect.poll(() => page().locator('[data-strip-glyph]').count()).toBe(glyphs.length);
    const placed = await page().locator('[data-strip] svg').evaluate((svg) => {
      const origin = svg.getBoundingClientRect();
      const baseline = svg.querySelector('[data-baseline]')!.getBoundingClientRect().top;
      return {
        scale: Number(svg.getAttribute('data-strip-scale')),
        left: Number(svg.getAttribute('data-strip-left')),
        baseline: baseline - origin.top,
        glyphs: [...svg.querySelectorAll<SVGGraphicsElement>('[data-strip-glyph]')].map((p) => {
          const m = p.getScreenCTM()!;
          return { gid: Number(p.dataset.stripGlyph), x: m.e - origin.left, y: m.f - origin.top, ink: p.getBBox().width > 0 };
        })
      };
    });
    // The pen as shape_text moves it, in the order it gives: visual, right-to-left included.
    let pen = 0;
    glyphs.forEach((g, i) => {
      const at = placed.glyphs[i];
      expect(at.gid).toBe(g.gid);
      expect(Math.abs(at.x - (pen + g.xOffset - placed.left) * placed.scale)).toBeLessThanOrEqual(1);
      expect(Math.abs(at.y - (placed.baseline - g.yOffset * placed.scale))).toBeLessThanOrEqual(1);
      expect(at.ink).toBe(true);
      pen += g.xAdvance;
    });
    // Joined forms are not the letters' own glyphs: each is flagged.
    expect(await page().locator('[data-glyph-row] [data-substitution="substituted"]').count()).toBe(glyphs.length);
  });

  it('Hebrew points in DejaVu Sans are drawn as outlines and not taken for substitutions', async () => {
    session = await withRealFonts(await openLab({ fonts: real.records, replies }), 'lab');
    await pickInLab(session, dejavu);
    await labTab(session, 'shaping');
    await page().locator('[data-shaping-text]').fill('שָׁלוֹם');
    const glyphs = real.shaped[dejavu.id].reply.runs[0].glyphs;
    await expect.poll(() => page().locator('[data-strip-glyph]').count()).toBe(glyphs.length);
    const drawn = await page().locator('[data-strip-glyph]').evaluateAll((els) => els.map((e) => (e as SVGGraphicsElement).getBBox().width > 0));
    expect(drawn).toEqual(glyphs.map(() => true));
    const cells = await page().locator('[data-glyph-row] [data-substitution]').evaluateAll((els) => els.map((e) => e.getAttribute('data-substitution')));
    expect(cells).toEqual(glyphs.map(() => 'same'));
    expect(await page().locator('[data-glyph-row] svg').count()).toBe(glyphs.length);
  });
});
