// The Lab over the fixture catalogue with the fake bridge: the picker, both glyph modes with
// their lazily drawn images, a static font's tabs, and the calligraphy panel's requests.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import { Rejection, type FakeBridge } from '../../support/fake-bridge';
import { drawing, glyphImage, glyphRows, labTab, openLab, pickInLab } from '../../support/lab';
import { toastTexts } from '../../support/library';
import { roundTrip } from '../../support/studio';

const fixtures = fixtureRecords();
const byFile = (name: string) => fixtures.find((f) => f.path.endsWith(`/${name}`))!;
const plain = byFile('static.ttf');
const variable = byFile('variable.ttf');
const cubic = byFile('cubic.otf');
const inter = { ...plain, id: 'e'.repeat(64), familyName: 'Inter', subfamilyName: '', fullName: 'Inter' };
const fonts = [...fixtures, inter];

type Args = Record<string, unknown>;
const FAILING_GID = 5;
const TRACED = new Set('ABCDEFGHIJKLMNOPQRSTUVWXYZ');

let session: Session;
let bridge: FakeBridge;
const page = () => session.page;
// Each image request crosses the page binding on its own; a loaded machine takes a while.
const slow = { timeout: 30_000 };
const requestedGids = () => bridge.callsOf('render_glyph').map((a) => a.gid as number);
// The cells within 100 px of the scrolling area, from the page's own geometry.
const near = () =>
  page().evaluate(() => {
    const area = document.querySelector('[data-lab-content]')!.getBoundingClientRect();
    return [...document.querySelectorAll<HTMLElement>('[data-gid]')]
      .filter((c) => {
        const r = c.getBoundingClientRect();
        return r.bottom >= area.top - 100 && r.top <= area.bottom + 100;
      })
      .map((c) => Number(c.dataset.gid));
  });

describe('lab', () => {
  beforeAll(async () => {
    session = await openLab({
      fonts,
      viewport: { width: 1280, height: 760 },
      replies: {
        font_glyph_table: (a: Args) => glyphRows(a.id === plain.id ? 500 : 40),
        // The fixture maps U+0020–U+007E and a few Latin-1 letters; the catalog says it covers both blocks.
        font_unicode_coverage: ['Basic Latin', 'Latin-1 Supplement'],
        list_unicode_blocks: [
          { index: 0, name: 'Basic Latin', start: 0, end: 127 },
          { index: 1, name: 'Latin-1 Supplement', start: 128, end: 255 },
          { index: 70, name: 'Letterlike Symbols', start: 0x2100, end: 0x214f }
        ],
        font_char_map: [[0x20, 0x7e], [0xe0, 0xe9]],
        render_glyph: (a: Args) => {
          if (a.gid === FAILING_GID) throw new Rejection('font parse error: no glyph');
          return glyphImage;
        },
        calligraphy_render: (a: Args) => (a.character === '0' ? null : drawing(`stroke ${a.character}`)),
        calligraphy_trace_glyph: (a: Args) => (TRACED.has(String.fromCodePoint(a.codepoint as number)) ? drawing(`trace ${a.codepoint}`) : null),
        write_file: null
      }
    });
    bridge = session.bridge!;
  });
  afterAll(async () => {
    session?.assertClean();
    await session?.close();
  });

  it('starts empty over the whole catalog of the library store, grouped by family', async () => {
    expect(await page().title()).toBe('ZELK — Lab');
    expect(bridge.callsOf('list_fonts')).toContainEqual({ limit: 200 });
    expect(bridge.callsOf('list_fonts')).not.toContainEqual({ limit: 2000 });
    expect(await page().locator('[data-lab-empty] h1').textContent()).toBe('Pick a font to inspect');
    await page().locator('[data-picker-family]').first().waitFor();
    const families = await page().locator('[data-picker-family]').evaluateAll((els) => els.map((e) => e.getAttribute('data-picker-family')));
    expect(families).toContain('Inter');
    expect(new Set(families).size).toBe(families.length);
    await page().getByLabel('Pick a font…').fill('Nothing Like It');
    expect(await page().locator('[data-picker-empty]').textContent()).toBe('No fonts match "Nothing Like It".');
    await page().getByLabel('Pick a font…').fill('');
  });

  it('Unicode mode: the card names the code point; another font clears it', async () => {
    await pickInLab(session, plain);
    expect(await page().locator('[data-lab-font-name]').textContent()).toBe(plain.fullName);
    await expect.poll(() => page().locator('[data-range] h3').allTextContents()).toEqual([
      'Basic Latin · 95 of 128 code points',
      'Latin-1 Supplement · 10 of 128 code points'
    ]);
    // What the font does not map is dimmed and empty: no other font draws it.
    const absent = page().locator('[data-codepoint="169"]');
    expect([await absent.getAttribute('data-absent'), await absent.textContent(), await absent.getAttribute('title')]).toEqual(['', '', 'U+00A9 · not in this font']);
    expect(await page().locator('[data-absent]').count()).toBe(128 - 95 + 128 - 10);
    expect(await page().locator('[data-codepoint="233"]').textContent()).toBe('é');
    expect(bridge.callsOf('font_char_map')).toEqual([{ id: plain.id }]);
    const a = page().locator('[data-codepoint="65"]');
    expect(await a.getAttribute('title')).toBe('U+0041');
    await a.click();
    const card = page().locator('[data-codepoint-detail]');
    expect((await card.textContent())!.replace(/\s+/g, ' ')).toContain('Unicode U+0041');
    expect((await card.textContent())!.replace(/\s+/g, ' ')).toContain('Decimal 65');
    await pickInLab(session, cubic);
    expect(await card.count()).toBe(0);
    expect(bridge.callsOf('font_glyph_table')).toEqual([]);
  });

  it('By ID: images only near the view, the next ones on scrolling, each gid once per table load', async () => {
    await pickInLab(session, plain);
    await page().locator('[data-glyph-mode="table"]').click();
    await expect.poll(() => page().locator('[data-glyph-caption]').textContent()).toBe('500 glyphs · rendered by FreeType');
    expect(bridge.callsOf('font_glyph_table')).toEqual([{ id: plain.id }]);
    expect(await page().locator('[data-load-more]').textContent()).toBe('Load more (380 remaining)');
    expect(await page().locator('[data-gid]').count()).toBe(120);
    await page().locator('[data-load-more]').click();
    expect(await page().locator('[data-load-more]').textContent()).toBe('Load more (180 remaining)');

    const firstNear = await near();
    expect(firstNear.length).toBeLessThan(320);
    await expect.poll(() => new Set(requestedGids()), slow).toEqual(new Set(firstNear));
    expect(bridge.callsOf('render_glyph')[0]).toEqual({ id: plain.id, gid: 0, size: 48, variations: [] });

    await page().locator('[data-lab-content]').evaluate((el) => (el.scrollTop += 400));
    const moreNear = await near();
    await expect.poll(() => new Set(requestedGids()), slow).toEqual(new Set([...firstNear, ...moreNear]));
    expect(moreNear.some((g) => !firstNear.includes(g))).toBe(true);
    // Back up: nothing is asked again.
    await page().locator('[data-lab-content]').evaluate((el) => (el.scrollTop = 0));
    await roundTrip(session);
    expect(requestedGids().length).toBe(new Set(requestedGids()).size);
    expect(await page().locator('[data-gid="1"]').getAttribute('title')).toBe('GID 1 · g1 · U+20');
  });

  it('a failed gid keeps its placeholder, reads "no outline" and is not asked again', async () => {
    const before = requestedGids().filter((g) => g === FAILING_GID).length;
    expect(before).toBe(1);
    await page().locator(`[data-gid="${FAILING_GID}"]`).click();
    const card = page().locator('[data-gid-detail]');
    expect((await card.textContent())!.replace(/\s+/g, ' ')).toContain('no outline');
    expect(await page().locator(`[data-gid="${FAILING_GID}"] [data-placeholder]`).count()).toBe(1);
    await roundTrip(session);
    expect(requestedGids().filter((g) => g === FAILING_GID).length).toBe(1);
    await page().locator('[data-gid="36"]').click();
    const text = (await card.textContent())!.replace(/\s+/g, ' ');
    expect(text).toContain('Glyph ID 36');
    expect(text).toContain('Name g36');
    expect(text).toContain('Unicode U+0043');
    expect(await card.locator('img').getAttribute('alt')).toBe('glyph 36');
    await page().locator('[data-gid="200"]').click();
    expect((await card.textContent())!.replace(/\s+/g, ' ')).toContain('No Unicode mapping');
  });

  it('"Load more" goes once every row shows; another font reloads the table and clears the gid', async () => {
    await page().locator('[data-load-more]').click();
    expect(await page().locator('[data-gid]').count()).toBe(500);
    expect(await page().locator('[data-load-more]').count()).toBe(0);
    // The shown cells near the view ask for their images in their own time; the count is taken
    // once they have, so that what follows is only what the next font asks.
    await expect.poll(async () => (await near()).filter((g) => !requestedGids().includes(g)), slow).toEqual([]);
    await roundTrip(session);
    const calls = bridge.callsOf('render_glyph').length;
    await pickInLab(session, cubic);
    await expect.poll(() => page().locator('[data-glyph-caption]').textContent()).toBe('40 glyphs · rendered by FreeType');
    expect(bridge.callsOf('font_glyph_table').at(-1)).toEqual({ id: cubic.id });
    expect(await page().locator('[data-gid-detail]').count()).toBe(0);
    expect(await page().locator('[data-load-more]').count()).toBe(0);
    await expect.poll(() => bridge.callsOf('render_glyph').slice(calls).map((a) => a.gid as number).sort((x, y) => x - y), slow).toEqual(
      Array.from({ length: 40 }, (_, i) => i)
    );
    expect(bridge.callsOf('render_glyph').slice(calls).every((a) => a.id === cubic.id)).toBe(true);
    await page().locator('[data-glyph-mode="unicode"]').click();
  });

  it('a static font: no Axes button, census "—" under Variation axes; a variable one has both', async () => {
    await pickInLab(session, plain);
    expect(await page().locator('[data-lab-tab]').evaluateAll((els) => els.map((e) => e.textContent!.trim()))).toEqual([
      'Glyphs',
      'Coverage',
      'Shaping',
      'Calligraphy'
    ]);
    await labTab(session, 'coverage');
    const tile = (label: string) => page().locator(`[data-census-tile="${label}"] div`).first().textContent();
    expect(await tile('Variation axes')).toBe('—');
    expect(await tile('Total glyphs')).toBe(plain.numGlyphs.toLocaleString('en-US'));
    const latin = page().locator('[data-script="latin"]');
    expect(await latin.getAttribute('data-supported')).toBe(String(plain.scriptSupport.includes('latin')));
    await pickInLab(session, variable);
    expect(await page().locator('[data-lab-tab="axes"]').count()).toBe(1);
    expect(await tile('Variation axes')).toBe(String(variable.axes.length));
  });

  it('the sidebar button sets and clears the rail font', async () => {
    await page().locator('[data-sidebar-font="use"]').click();
    expect(await page().locator('[data-sidebar-font="used"]').textContent()).toContain('Used for sidebar');
    const railFont = () => page().locator('[data-pillar="lab"] span.font-medium').evaluate((el) => getComputedStyle(el).fontFamily);
    expect(await railFont()).toContain(`zelk-${variable.id}`);
    await page().locator('[data-sidebar-font="used"]').click();
    expect(await page().locator('[data-sidebar-font="use"]').textContent()).toContain('Use for sidebar');
    expect(await railFont()).not.toContain('zelk-');
  });

  it('calligraphy: one request per slider change, nib and angle as sent', async () => {
    await pickInLab(session, plain);
    const before = bridge.callsOf('calligraphy_render').length;
    await labTab(session, 'calligraphy');
    await expect.poll(() => bridge.callsOf('calligraphy_render').slice(before)).toEqual([
      { character: 'A', nib: { kind: 'elliptical', major: 60, minor: 15, angle: 30 }, penAngle: Math.PI / 6 }
    ]);
    await page().locator('[data-drawing="stroke"]').waitFor();
    for (const [label, value] of [['Width', '100'], ['Thinness', '0.5'], ['Pen angle°', '45']]) {
      const count = bridge.callsOf('calligraphy_render').length;
      await page().getByLabel(label, { exact: true }).fill(value);
      await roundTrip(session);
      expect(bridge.callsOf('calligraphy_render').length).toBe(count + 1);
    }
    expect(bridge.callsOf('calligraphy_render').at(-1)).toEqual({
      character: 'A',
      nib: { kind: 'elliptical', major: 100, minor: 50, angle: 45 },
      penAngle: Math.PI / 4
    });
    await page().locator('[data-nib="rectangular"]').click();
    await expect.poll(() => bridge.callsOf('calligraphy_render').at(-1)?.nib).toEqual({ kind: 'rectangular', width: 100, height: 50, angle: 45 });
    await page().locator('[data-nib="circular"]').click();
    await expect.poll(() => bridge.callsOf('calligraphy_render').at(-1)?.nib).toEqual({ kind: 'circular', diameter: 100 });
    expect(await page().locator('[data-slider="thinness"] span').first().textContent()).toBe('Thinness0.50');
  });

  it('trace: a missing lowercase suggests the capital; "&", "0" and "1" do not', async () => {
    await page().locator('[data-mode="trace"]').click();
    await expect.poll(() => bridge.callsOf('calligraphy_trace_glyph').at(-1)).toMatchObject({ id: plain.id, codepoint: 65 });
    await page().locator('[data-drawing="trace"]').waitFor();
    for (const [ch, hint] of [['a', true], ['g', true], ['&', false], ['0', false], ['1', false]] as const) {
      await page().locator(`[data-character="${ch}"]`).click();
      const missing = page().locator('[data-no-outline]');
      await expect.poll(() => missing.count()).toBe(1);
      const text = (await missing.textContent())!.replace(/\s+/g, ' ').trim();
      expect(text.startsWith(`"${ch}" has no outline in this font`)).toBe(true);
      expect(text.includes('(try the uppercase form)')).toBe(hint);
    }
  });

  it('export: the trace, else the ductus drawing, else nothing; the Inter "A" file name', async () => {
    bridge.reply('plugin:dialog|save', (a: Args) => `/tmp/out/${a.defaultPath}`);
    const saved = () => bridge.callsOf('write_file').map((a) => ({ path: a.path, svg: Buffer.from(a.data as number[]).toString('utf8') }));
    // "1" in trace mode: no trace, so the ductus drawing is saved.
    await page().locator('[data-character="1"]').click();
    await page().locator('[data-no-outline]').waitFor();
    await page().locator('[data-export-svg]').click();
    await expect.poll(saved).toEqual([{ path: `/tmp/out/calligraphy-${plain.familyName}-1.svg`, svg: drawing('stroke 1').svg }]);
    await expect.poll(() => toastTexts(session)).toContain('Exported SVG');
    // "0" has neither drawing.
    await page().locator('[data-character="0"]').click();
    await page().locator('[data-no-outline]').waitFor();
    const dialogs = bridge.callsOf('plugin:dialog|save').length;
    await page().locator('[data-export-svg]').click();
    await roundTrip(session);
    expect(bridge.callsOf('plugin:dialog|save').length).toBe(dialogs);
    // A cancelled dialog says nothing; a failed write says so.
    await page().locator('[data-character="B"]').click();
    await page().locator('[data-drawing="trace"]').waitFor();
    bridge.reply('write_file', () => {
      throw new Rejection('refused write to system path: /usr/x.svg');
    });
    await page().locator('[data-export-svg]').click();
    await expect.poll(() => toastTexts(session)).toContain('Export failed refused write to system path: /usr/x.svg');
    bridge.reply('write_file', null);

    await pickInLab(session, inter);
    await page().locator('[data-character="A"]').click();
    await page().locator('[data-mode="trace"]').click();
    await expect.poll(() => bridge.callsOf('calligraphy_trace_glyph').at(-1)).toMatchObject({ id: inter.id, codepoint: 65 });
    await expect.poll(async () => decodeURIComponent((await page().locator('[data-drawing="trace"]').getAttribute('src')) ?? '')).toContain('trace 65');
    await page().locator('[data-export-svg]').click();
    await expect.poll(() => saved().at(-1)).toEqual({ path: '/tmp/out/calligraphy-Inter-A.svg', svg: drawing('trace 65').svg });
  });

  it('only the newest drawing is applied when replies come back out of order', async () => {
    await page().locator('[data-mode="ductus"]').click();
    await page().locator('[data-character="C"]').click();
    await page().locator('[data-drawing="stroke"]').waitFor();
    const late = bridge.defer('calligraphy_render');
    await page().locator('[data-character="D"]').click();
    await late.called;
    await page().locator('[data-character="E"]').click();
    const shown = () => page().locator('[data-drawing="stroke"]').getAttribute('src');
    await expect.poll(async () => decodeURIComponent((await shown()) ?? '')).toContain('stroke E');
    late.resolve(drawing('stroke D'));
    await roundTrip(session);
    expect(decodeURIComponent((await shown()) ?? '')).toContain('stroke E');
  });

  it('the picker folds to a strip and stays so on the next visit', async () => {
    await page().getByRole('button', { name: 'Collapse font picker' }).click();
    expect(await page().evaluate(() => localStorage.getItem('zelk.lab.pickerCollapsed'))).toBe('1');
    expect(await page().locator('[data-lab-picker]').count()).toBe(0);
    await page().locator('[data-pillar="viewer"]').click();
    await page().locator('[data-view="lab"]').waitFor({ state: 'detached' });
    await page().locator('[data-pillar="lab"]').click();
    await page().locator('[data-picker-expand]').click();
    expect(await page().evaluate(() => localStorage.getItem('zelk.lab.pickerCollapsed'))).toBe('0');
    await page().locator('[data-lab-picker]').waitFor();
    // A fresh visit starts with nothing picked.
    expect(await page().locator('[data-lab-empty]').count()).toBe(1);
  });
});
