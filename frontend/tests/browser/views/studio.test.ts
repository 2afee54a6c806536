// The Studio over the fixture catalogue with the fake bridge: stored choices, the sample text
// kept in the catalog, the panels' requests, the pairing overlay and the exports.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import type { FakeBridge } from '../../support/fake-bridge';
import { openHarness } from '../../support/harness';
import { recordToasts, toastTexts } from '../../support/library';
import { openStudio, openTab, pick, roundTrip, switchTo, tab } from '../../support/studio';

const fonts = fixtureRecords();
const byFile = (name: string) => fonts.find((f) => f.path.endsWith(`/${name}`))!;
const plain = byFile('static.ttf');
const variable = byFile('variable.ttf');
const colr = byFile('colr.ttf');
const cubic = byFile('cubic.otf');
const ligatures = byFile('liga_fi.ttf');

type Args = Record<string, unknown>;
const glyph = (gid: number, naiveGid: number | null, xAdvance = 500) => ({
  gid, cluster: 0, xAdvance, yAdvance: 0, xOffset: 0, yOffset: 0, sourceCodepoint: 65, naiveGid
});
// One run, one glyph per character, advance 64 per character (so 1 px each).
const shapedPlainly = (a: Args) => ({
  runs: [{ direction: 'ltr', script: 'Latn', text: a.text, glyphs: [...String(a.text)].map((_, i) => glyph(i + 3, i + 3, 64)) }],
  upem: 1000,
  gidToName: {}
});
const PIXEL = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const images = (a: Args) => (a.gids as number[]).map(() => ({ data: PIXEL, width: 1, height: 1 }));

let session: Session | undefined;
let bridge: FakeBridge;
const page = () => session!.page;
const hero = () => page().locator('[data-specimen] [data-hero]').first();
const heroStyle = () => hero().getAttribute('style');

describe('studio', () => {
  beforeAll(async () => {
    session = await openStudio({
      fonts,
      viewport: { width: 1600, height: 1000 },
      replies: {
        get_sample_text: null,
        set_sample_text: null,
        suggest_pairs: (a: Args) =>
          a.id === plain.id
            ? [
                { fontId: cubic.id, familyName: cubic.familyName, subfamilyName: 'Regular', category: 'sans-serif', score: 0.82, breakdown: { reasons: ['matched x-height'] } },
                { fontId: 'f'.repeat(64), familyName: 'Elsewhere Serif', subfamilyName: 'Regular', category: 'serif', score: 0.7, breakdown: { reasons: [] } }
              ]
            : [],
        find_similar_fonts: [],
        shape_text: shapedPlainly,
        render_glyphs: images,
        list_color_palettes: (a: Args) =>
          a.id === colr.id
            ? [
                { index: 0, type: 1, colors: [[255, 0, 0], [0, 0, 255]] },
                { index: 1, type: 2, colors: [[16, 32, 48]] }
              ]
            : [],
        generate_fontface_css: (a: Args) => `@font-face {\n  font-family: '${fonts.find((f) => f.id === a.id)?.familyName}';\n}`
      }
    });
    bridge = session.bridge!;
  });
  afterAll(async () => {
    session?.assertClean();
    await session?.close();
    session = undefined;
  });

  it('first visit with empty storage: nothing chosen, then "classic", overlays off, tab "Type"', async () => {
    expect(await page().title()).toBe('ZELK — Studio');
    expect(await page().locator('[data-studio-empty] h1').textContent()).toBe('Select a font to explore');
    expect(await page().locator('[data-tools-empty]').textContent()).toBe('Select a font to enable controls.');
    await pick(session!, plain);
    expect(await page().getByLabel('Specimen template').inputValue()).toBe('classic');
    const pressed = await page().locator('[data-overlay-toggle]').evaluateAll((els) => els.map((e) => e.getAttribute('aria-pressed')));
    expect(pressed).toEqual(['false', 'false', 'false', 'false']);
    expect(await tab(session!, 'type').getAttribute('aria-selected')).toBe('true');
    expect(await page().locator('[data-specimen] [data-template]').getAttribute('data-template')).toBe('classic');
  });

  it('keeps the template and overlays in local storage; an invalid stored template gives "classic"', async () => {
    await page().getByLabel('Specimen template').selectOption('poster');
    await page().locator('[data-overlay-toggle="readability"]').click();
    const stored = await page().evaluate(() => [localStorage.getItem('zelk.studio.template'), localStorage.getItem('zelk.studio.overlays')]);
    expect(stored).toEqual(['"poster"', JSON.stringify({ metrics: false, annotations: false, readability: true, pair: false })]);
    const revisit = async () => {
      await switchTo(session!, 'viewer');
      await switchTo(session!, 'studio');
      await pick(session!, plain);
    };
    await revisit();
    expect(await page().getByLabel('Specimen template').inputValue()).toBe('poster');
    expect(await page().locator('[data-readability-score]').textContent()).toMatch(/^\d+\/100$/);
    await page().evaluate(() => localStorage.setItem('zelk.studio.template', 'poster'));
    await revisit();
    expect(await page().getByLabel('Specimen template').inputValue()).toBe('classic');
    await page().locator('[data-overlay-toggle="readability"]').click();
  });

  it('applies the font, axes, features, spacing and colours to every specimen text', async () => {
    await pick(session!, variable);
    const family = await hero().evaluate((el) => getComputedStyle(el).fontFamily);
    expect(family).toMatch(/^"?zelk-/);
    expect(await heroStyle()).toContain('font-variation-settings: "wght" 400, "wdth" 100;');
    const wght = page().locator('[data-axis="wght"] input');
    expect(await wght.getAttribute('step')).toBe('1');
    await page().locator('[data-feature="onum"]').click();
    expect(await heroStyle()).toContain('font-feature-settings: "onum";');
    expect(await page().locator('[data-pangram]').getAttribute('style')).toContain('font-feature-settings: "onum";');
    // Selecting another font resets the features.
    await pick(session!, plain);
    expect(await heroStyle()).not.toContain('font-feature-settings');
    await openTab(session!, 'canvas');
    await page().getByRole('button', { name: 'Background Dark' }).click();
    await page().getByRole('button', { name: 'Text color Dark' }).click();
    expect(await page().locator('[data-specimen]').evaluate((el) => getComputedStyle(el).backgroundColor)).toBe('rgb(13, 13, 18)');
    expect(await hero().evaluate((el) => getComputedStyle(el).color)).toBe('rgb(242, 242, 245)');
    await page().getByRole('button', { name: 'Invert' }).click();
    expect(await page().locator('[data-specimen]').evaluate((el) => getComputedStyle(el).backgroundColor)).toBe('rgb(255, 255, 255)');
    expect(JSON.parse((await page().evaluate(() => localStorage.getItem('zelk.studio.canvas')))!)).toMatchObject({ bg: 'light', text: 'light' });
  });

  it('shaping: a canned result draws strips and "<naive>→<gid>" badges; all chips off send no features', async () => {
    await pick(session!, ligatures);
    bridge.reply('shape_text', (a: Args) =>
      a.text === 'fi'
        ? { runs: [{ direction: 'ltr', script: 'Latn', text: 'fi', glyphs: [glyph(9, 4, 600)] }], upem: 1000, gidToName: {} }
        : shapedPlainly(a)
    );
    await openTab(session!, 'shaping');
    await page().locator('[data-shaping-text]').fill('fi');
    await expect.poll(() => page().locator('[data-substitution]').allTextContents()).toEqual(['↳ 4→9']);
    expect(await page().locator('[data-run] [data-strip] img').count()).toBe(1);
    expect(bridge.callsOf('shape_text').at(-1)).toEqual({ id: ligatures.id, text: 'fi', features: [['liga', 1], ['clig', 1], ['calt', 1]] });
    expect(bridge.callsOf('render_glyphs').at(-1)).toEqual({ id: ligatures.id, gids: [9], size: 48, variations: [] });
    for (const tag of ['liga', 'clig', 'calt']) await page().locator(`[data-chip="${tag}"]`).click();
    await expect.poll(() => bridge.callsOf('shape_text').at(-1)?.features).toEqual([]);
    bridge.reply('shape_text', shapedPlainly);
  });

  it('shaping: only the newest run is shown when replies come back out of order', async () => {
    await openTab(session!, 'shaping');
    const first = bridge.defer('shape_text');
    await page().locator('[data-shaping-text]').fill('AB');
    await first.called;
    await page().locator('[data-shaping-text]').fill('XYZ');
    await expect.poll(() => page().locator('[data-run] [data-glyph]').count()).toBe(3);
    first.resolve(shapedPlainly({ text: 'AB' }));
    await roundTrip(session!);
    expect(await page().locator('[data-run] [data-glyph]').count()).toBe(3);
  });

  it('spacing: the twelve kerning pairs are shaped one after another and drawn', async () => {
    const before = bridge.callsOf('shape_text').length;
    await openTab(session!, 'spacing');
    await expect.poll(() => page().locator('[data-kerning-pair]').count()).toBe(12);
    const sent = bridge.callsOf('shape_text').slice(before);
    expect(sent).toEqual(['AVA', 'AV', 'To', 'Wo', 'Ta', 'We', 'LY', 'Tr', 'Ye', 'Ve', 'AT', 'VA'].map((text) => ({ id: ligatures.id, text })));
    expect(await page().locator('[data-kerning-pair="AVA"] span').last().textContent()).toBe('3px');
  });

  it('palettes: types 1 and 2 read "· light" and "· dark"; a font without palettes asks for no preview', async () => {
    await pick(session!, colr);
    await openTab(session!, 'color');
    await expect.poll(() => page().locator('[data-palette-label]').allTextContents()).toEqual(['Palette 1 · light', 'Palette 2 · dark']);
    expect(await page().locator('[data-palette="0"]').getAttribute('aria-pressed')).toBe('true');
    await expect.poll(() => page().getByAltText('color glyph preview').count()).toBe(1);
    expect(await heroStyle()).toContain('font-palette: --zelk-palette-0;');
    await page().locator('[data-palette="1"]').click();
    expect(await heroStyle()).toContain('font-palette: --zelk-palette-1;');
    const rule = await page().evaluate(() =>
      document.adoptedStyleSheets.flatMap((s) => [...s.cssRules].map((r) => r.cssText)).find((t) => t.startsWith('@font-palette-values'))
    );
    expect(rule).toContain('base-palette: 1');

    await pick(session!, plain);
    const shapedBefore = bridge.callsOf('shape_text').length;
    const renderedBefore = bridge.callsOf('render_glyphs').length;
    await expect.poll(() => page().locator('[data-no-palettes]').textContent()).toContain("This font has no color palettes (it isn't a COLR color font).");
    await roundTrip(session!);
    expect(bridge.callsOf('shape_text').length).toBe(shapedBefore);
    expect(bridge.callsOf('render_glyphs').length).toBe(renderedBefore);
    expect(await heroStyle()).not.toContain('font-palette');
  });

  it('pairing overlay: "Use as body" only for a partner in the catalogue', async () => {
    await pick(session!, plain);
    await page().locator('[data-overlay-toggle="pair"]').click();
    await expect.poll(() => page().locator('[data-pair-partner]').textContent()).toBe(cubic.familyName);
    expect(bridge.callsOf('suggest_pairs').at(-1)).toEqual({ id: plain.id, contrast: 0.5, limit: 6, context: 'general' });
    await page().getByRole('button', { name: '↻ next' }).click();
    expect(await page().locator('[data-partner-missing]').textContent()).toBe('partner not installed');
    expect(await page().getByRole('button', { name: 'Use as body' }).count()).toBe(0);
    await page().getByRole('button', { name: '↻ next' }).click();
    await page().getByRole('button', { name: 'Use as body' }).click();
    await expect.poll(() => page().locator('[data-info-row] span').first().textContent()).toBe(cubic.familyName);
    await expect.poll(() => toastTexts(session!)).toContain(`Body set to ${cubic.familyName}`);
    // The partner has no suggestions of its own: the overlay hides.
    expect(await page().locator('[data-pair-overlay]').count()).toBe(0);
    await page().locator('[data-overlay-toggle="pair"]').click();
  });

  it('exports PNG, SVG and the instance preset through the save dialog and write_file', async () => {
    await pick(session!, variable);
    await openTab(session!, 'export');
    const written = () => bridge.callsOf('write_file').map((a) => ({ path: a.path as string, bytes: Buffer.from(a.data as string, 'base64') }));
    bridge.reply('plugin:dialog|save', null);
    await page().getByRole('button', { name: 'PNG image' }).click();
    // Rendering the whole specimen takes a while before the dialog opens.
    const slow = { timeout: 30_000 };
    await expect.poll(() => bridge.callsOf('plugin:dialog|save').length, slow).toBe(1);
    await expect.poll(() => page().getByRole('button', { name: 'PNG image' }).isEnabled()).toBe(true);
    expect(bridge.callsOf('write_file')).toEqual([]);
    expect(await toastTexts(session!)).not.toContain('PNG exported');

    bridge.reply('plugin:dialog|save', (a: Args) => `/tmp/out/${a.defaultPath}`).reply('write_file', null);
    await page().getByRole('button', { name: 'PNG image' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain('PNG exported');
    await page().getByRole('button', { name: 'SVG vector' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain('SVG exported');
    await page().getByRole('button', { name: 'Instance preset (JSON + PNG)' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Instance preset exported');
    const files = written();
    expect(files.map((f) => f.path)).toEqual([
      `/tmp/out/${variable.fullName}-specimen.png`,
      `/tmp/out/${variable.fullName}-specimen.svg`,
      `/tmp/out/${variable.fullName}-instance.json`,
      `/tmp/out/${variable.fullName}-instance.png`
    ]);
    expect(files[0].bytes.subarray(1, 4).toString()).toBe('PNG');
    expect(files[3].bytes.subarray(1, 4).toString()).toBe('PNG');
    const svg = files[1].bytes.toString('utf8');
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    expect(svg).toContain('Typography');
    const preset = JSON.parse(files[2].bytes.toString('utf8'));
    expect(preset).toMatchObject({
      format: 'zelk-instance/v1',
      fontFamily: variable.familyName,
      sourcePath: variable.path,
      variationSettings: { wght: 400, wdth: 100 },
      featureSettings: []
    });
    expect(preset.exportedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(bridge.callsOf('plugin:dialog|save').at(-1)).toMatchObject({ filters: [{ name: 'Specimen', extensions: ['png'] }] });
    expect(await page().locator('[data-css-block]').textContent()).toBe(
      `@font-face {\n  font-family: '${variable.familyName}';\n}\n\n.specimen {\n  font-family: '${variable.familyName}', sans-serif;\n  font-variation-settings: 'wght' 400, 'wdth' 100;\n}`
    );
  });

  it('records the sweep of the first axis other than wght as WebM; with only MP4 recordable it saves MP4', async () => {
    await openTab(session!, 'export');
    const wdth = variable.axes.find((a) => a.tag === 'wdth')!;
    expect(await page().locator('[data-sweep]').textContent()).toContain(`Sweep wdth (${wdth.minValue}→${wdth.maxValue})`);
    const before = bridge.callsOf('write_file').length;
    const shown = await recordToasts(session!);
    await page().getByRole('button', { name: 'Record animation (WebM)' }).click();
    await expect.poll(shown, { timeout: 60_000 }).toContain('Animation exported WEBM · 2.5s sweep');
    const [saved] = bridge.callsOf('write_file').slice(before);
    expect(saved.path).toBe(`/tmp/out/${variable.fullName}-sweep.webm`);
    expect([...Buffer.from(saved.data as string, 'base64').subarray(0, 4)]).toEqual([0x1a, 0x45, 0xdf, 0xa3]);
    // The axis is back where it was.
    expect(await heroStyle()).toContain('"wdth" 100');

    await page().evaluate(() => {
      MediaRecorder.isTypeSupported = (type: string) => type === 'video/mp4';
    });
    await page().getByRole('button', { name: 'Record animation (WebM)' }).click();
    await expect.poll(shown, { timeout: 60_000 }).toContain('Animation exported MP4 · 2.5s sweep');
    expect(bridge.callsOf('write_file').at(-1)!.path).toBe(`/tmp/out/${variable.fullName}-sweep.mp4`);
  });
});

// The sample text with the page's clock in the test's hands.
describe('studio sample text', () => {
  let timed: Session;
  let tb: FakeBridge;
  const stores = () => tb.callsOf('set_sample_text');
  const typeHero = (text: string) => timed.page.locator('[data-hero-input]').fill(text);

  beforeAll(async () => {
    timed = await openStudio({
      fonts,
      replies: {
        get_sample_text: (a: Args) => (a.fontId === cubic.id ? 'Stored for cubic' : null),
        set_sample_text: null,
        find_similar_fonts: [],
        shape_text: shapedPlainly,
        render_glyphs: images
      }
    });
    tb = timed.bridge!;
    await timed.page.clock.install();
    await timed.page.clock.pauseAt(Date.now() + 1000);
  });
  afterAll(async () => {
    timed.assertClean();
    await timed.close();
  });
  afterEach(() => roundTrip(timed));

  it('stores 600 ms after the last change; a font without stored text receives the current hero text', async () => {
    await pick(timed, plain);
    await roundTrip(timed);
    await timed.page.clock.runFor(599);
    await roundTrip(timed);
    expect(stores()).toEqual([]);
    await timed.page.clock.runFor(1);
    await expect.poll(stores).toEqual([{ fontId: plain.id, text: 'Typography' }]);
    await typeHero('Hamburg');
    await timed.page.clock.runFor(300);
    await typeHero('Hamburgefonts');
    await timed.page.clock.runFor(599);
    await roundTrip(timed);
    expect(stores()).toHaveLength(1);
    await timed.page.clock.runFor(1);
    await expect.poll(() => stores().at(-1)).toEqual({ fontId: plain.id, text: 'Hamburgefonts' });
    expect(stores()).toHaveLength(2);
    // A font with stored text shows it.
    await pick(timed, cubic);
    await expect.poll(() => timed.page.locator('[data-hero-input]').inputValue()).toBe('Stored for cubic');
    await timed.page.clock.runFor(600);
  });

  it('text typed for one font just before picking another is stored for the first', async () => {
    await pick(timed, plain);
    await timed.page.clock.runFor(600);
    await typeHero('Typed for plain');
    const count = stores().length;
    await pick(timed, variable);
    await expect.poll(() => stores().slice(count)).toEqual([{ fontId: plain.id, text: 'Typed for plain' }]);
    await timed.page.clock.runFor(600);
    await expect.poll(() => stores().at(-1)).toEqual({ fontId: variable.id, text: 'Typed for plain' });
  });

  it('a late sample-text reply for a font no longer selected changes nothing', async () => {
    const late = tb.defer('get_sample_text');
    await pick(timed, cubic);
    await late.called;
    await pick(timed, plain);
    await roundTrip(timed);
    const text = await timed.page.locator('[data-hero-input]').inputValue();
    late.resolve('Stale text for cubic');
    await roundTrip(timed);
    expect(await timed.page.locator('[data-hero-input]').inputValue()).toBe(text);
    await timed.page.clock.runFor(600);
    await expect.poll(() => stores().at(-1)).toEqual({ fontId: plain.id, text });
    expect(stores().some((s) => s.text === 'Stale text for cubic' || (s.fontId === cubic.id && s.text === text))).toBe(false);
  });

  it('leaving the view writes the pending text at once', async () => {
    await typeHero('Written on leaving');
    const count = stores().length;
    const runFor = (ms: number) => timed.page.clock.runFor(ms);
    await switchTo(timed, 'viewer', runFor);
    await expect.poll(() => stores().slice(count)).toEqual([{ fontId: plain.id, text: 'Written on leaving' }]);
    await switchTo(timed, 'studio', runFor);
  });

  it('three keystrokes within 200 ms shape once', async () => {
    await pick(timed, plain);
    await openTab(timed, 'shaping');
    await timed.page.clock.runFor(200);
    await roundTrip(timed);
    const before = tb.callsOf('shape_text').length;
    const field = timed.page.locator('[data-shaping-text]');
    await field.fill('');
    await field.pressSequentially('ffi');
    await timed.page.clock.runFor(199);
    await roundTrip(timed);
    expect(tb.callsOf('shape_text').length).toBe(before);
    await timed.page.clock.runFor(1);
    await expect.poll(() => tb.callsOf('shape_text').length).toBe(before + 1);
    expect(tb.callsOf('shape_text').at(-1)!.text).toBe('ffi');
  });
});

describe('studio picker and preview font', () => {
  afterEach(async () => {
    session?.assertClean();
    await session?.close();
    session = undefined;
  });

  it('with a preview font and no selection: banner, disabled overlay toggles, no controls', async () => {
    session = await openHarness({});
    await session.page.evaluate(() =>
      window.zelkHarness.mountStudio({ family: 'Preview Sans', cssUrl: null, weights: [400], source: 'google', downloadUrl: '' })
    );
    await session.page.locator('[data-preview-banner]').waitFor();
    expect((await session.page.locator('[data-preview-banner]').textContent())!.replace(/\s+/g, ' ').trim()).toBe(
      'Preview: Preview Sans from google · not installed'
    );
    const disabled = await session.page.locator('[data-overlay-toggle]').evaluateAll((els) => els.map((e) => (e as HTMLButtonElement).disabled));
    expect(disabled).toEqual([true, true, true, true]);
    expect(await session.page.locator('[data-tools-empty]').textContent()).toBe('Select a font to enable controls.');
    expect(await session.page.locator('[data-hero]').first().getAttribute('style')).toContain('font-family: "Preview Sans";');
    await session.page.getByRole('button', { name: 'Close preview' }).click();
    await session.page.locator('[data-studio-empty]').waitFor();
  });
});
