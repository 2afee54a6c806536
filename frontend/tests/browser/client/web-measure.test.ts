// Web fonts measured on chromium's canvas against the ink heights their files state.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { openHarness } from '../../support/harness';
import { fontUrl, inkHeights, makeWebFonts, routeCatalogue, type DejaVuFace } from '../../support/web-catalogue';

let fonts: ReturnType<typeof makeWebFonts>;
let session: Session | undefined;
beforeAll(() => void (fonts = makeWebFonts()));
afterAll(() => fonts.dispose());
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

describe('in-page measurement in chromium', () => {
  it.each([
    ['dejavu-sans/latin-400-normal', 'DejaVuSans'],
    ['dejavu-serif/latin-700-normal', 'DejaVuSerif-Bold'],
    ['odd-mono/latin-ext-400-normal', 'DejaVuSansMono']
  ] as [string, DejaVuFace][])('%s measures as the file states', async (key, face) => {
    session = await openHarness({ bridge: null });
    const hits = await routeCatalogue(session.page, fonts);
    const measured = await session.page.evaluate(async (url) => {
      const measurer = new window.zelkHarness.FontMeasurer();
      const [first, again] = await Promise.all([measurer.measureFamily('zelk-measure-a', url), measurer.measureFamily('zelk-measure-a', url)]);
      return { first, same: first === again, faces: [...document.fonts].map((f) => f.family) };
    }, fontUrl(key));
    const expected = inkHeights(fonts.ttf[face]);
    // Chromium's text bounds come in 64ths of an em, rounded outward.
    for (const k of ['xHeightEm', 'capHeightEm', 'ascenderEm', 'descenderEm'] as const)
      expect(Math.abs(measured.first[k] - expected[k]), k).toBeLessThanOrEqual(1 / 64);
    expect(measured.first.xHeightEm).toBeGreaterThan(0.4);
    expect(measured.same).toBe(true);
    expect(measured.faces).toContain('zelk-measure-a');
    expect(hits.files).toHaveLength(1);
  });

  it('a file that is missing or not a font measures as zeros', async () => {
    session = await openHarness({ bridge: null });
    await routeCatalogue(session.page, fonts);
    const result = await session.page.evaluate(async (urls) => {
      const measurer = new window.zelkHarness.FontMeasurer();
      return Promise.all(urls.map((url, i) => measurer.measureFamily(`zelk-measure-${i}`, url)));
    }, [fontUrl('dejavu-sans/latin-300-italic'), 'data:font/woff2;base64,d09GMgABAAA=']);
    expect(result).toEqual([0, 1].map(() => ({ xHeightEm: 0, capHeightEm: 0, ascenderEm: 0, descenderEm: 0 })));
  });
});
