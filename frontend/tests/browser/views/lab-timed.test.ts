// The Lab with the page's clock in the test's hands: the axis animation and the shaping
// panel's debounce, features, errors and out-of-order replies.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import type { FakeBridge } from '../../support/fake-bridge';
import { labTab, openLab, pickInLab } from '../../support/lab';
import { roundTrip } from '../../support/studio';

const fonts = fixtureRecords();
const byFile = (name: string) => fonts.find((f) => f.path.endsWith(`/${name}`))!;
const plain = byFile('static.ttf');
const variable = byFile('variable.ttf');

type Args = Record<string, unknown>;
const glyph = (gid: number, naiveGid: number | null, xAdvance: number, cluster = 0) => ({
  gid, cluster, xAdvance, yAdvance: 0, xOffset: 0, yOffset: 0, sourceCodepoint: 102, naiveGid
});
// "fi" becomes one ligature; other characters map to themselves.
const shaped = (a: Args) => {
  const text = String(a.text);
  const glyphs = text.startsWith('fi') ? [glyph(9, null, 600), ...[...text.slice(2)].map((_, i) => glyph(20 + i, 20 + i, 500, i + 2))] : [...text].map((_, i) => glyph(20 + i, 20 + i, 500, i));
  return { runs: [{ direction: 'ltr', script: 'Latn', text, glyphs }], upem: 1000, gidToName: { '9': 'f_i', '20': 'space' } };
};

let session: Session;
let bridge: FakeBridge;
const page = () => session.page;
const runFor = (ms: number) => page().clock.runFor(ms);
const headlineStyle = () => page().locator('[data-preview-headline]').getAttribute('style');
const wght = variable.axes.find((a) => a.tag === 'wght')!;
const playButton = () => page().locator('[data-axis="wght"] [data-axis-play]');

describe('lab with the clock', () => {
  beforeAll(async () => {
    session = await openLab({
      fonts,
      // The backdrop keeps still, so every animation frame counted is the Lab's own.
      reducedMotion: 'reduce',
      replies: {
        shape_text: shaped,
        // A square of 400 units per glyph, so each outline is told apart by its gid.
        glyph_paths: (a: Args) => ({ upem: 1000, paths: (a.gids as number[]).map((g) => `M0 0L400 0L400 400L0 400Z`.replace('M0', `M${g % 2}`)) })
      }
    });
    bridge = session.bridge!;
    await page().clock.install();
    await page().clock.pauseAt(Date.now() + 1000);
    // Counts animation-frame requests, to tell whether a loop is still running.
    await page().evaluate(() => {
      const w = window as unknown as { __frames: number };
      w.__frames = 0;
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => {
        w.__frames += 1;
        return request(cb);
      };
    });
  });
  afterAll(async () => {
    session?.assertClean();
    await session?.close();
  });

  const framesDuring = async (ms: number) => {
    const before = await page().evaluate(() => (window as unknown as { __frames: number }).__frames);
    await runFor(ms);
    return (await page().evaluate(() => (window as unknown as { __frames: number }).__frames)) - before;
  };

  it('Play sweeps from the minimum to the maximum in 1000 ms, in one-decimal steps', async () => {
    await pickInLab(session, variable);
    await labTab(session, 'axes');
    expect(await headlineStyle()).toContain(`font-variation-settings: "wght" ${wght.defaultValue}`);
    await playButton().click();
    expect((await playButton().textContent())!.trim()).toBe('Stop');
    expect(await playButton().getAttribute('title')).toBe('Stop animation');
    expect(await headlineStyle()).toContain(`"wght" ${wght.minValue}`);
    const seen: number[] = [];
    for (let t = 0; t < 1000; t += 50) {
      await runFor(50);
      const value = /"wght" (-?[\d.]+)/.exec((await headlineStyle())!)![1];
      expect(value).toMatch(/^-?\d+(\.\d)?$/);
      seen.push(Number(value));
    }
    // Rising all the way; frames come every 16 ms, so the last one lies within a frame of 1000 ms.
    expect(seen).toEqual([...seen].sort((a, b) => a - b));
    expect(new Set(seen).size).toBe(seen.length);
    expect(seen.at(-1)).toBeGreaterThanOrEqual(wght.maxValue - 1);
  });

  it('moving a slider stops the animation and sets the value', async () => {
    await page().locator('[data-axis="wght"] input').fill(String(wght.minValue + 100));
    expect((await playButton().textContent())!.trim()).toBe('Play');
    await runFor(200);
    expect(await headlineStyle()).toContain(`"wght" ${wght.minValue + 100}`);
    expect(await page().locator('[data-axis="wght"] [data-axis-value]').textContent()).toBe((wght.minValue + 100).toFixed(1));
    await page().locator('[data-axes-reset]').click();
    expect(await headlineStyle()).toContain(`"wght" ${wght.defaultValue}`);
  });

  it('picking another font or leaving the view stops it', async () => {
    const idle = await framesDuring(500);
    await playButton().click();
    expect(await framesDuring(500)).toBeGreaterThan(idle + 20);
    await pickInLab(session, plain);
    expect(await framesDuring(500)).toBeLessThanOrEqual(idle);
    await pickInLab(session, variable);
    await playButton().click();
    expect(await framesDuring(500)).toBeGreaterThan(idle + 20);
    await page().locator('[data-pillar="viewer"]').click();
    await runFor(400);
    await page().locator('[data-view="lab"]').waitFor({ state: 'detached' });
    await runFor(500);
    expect(await framesDuring(500)).toBeLessThanOrEqual(idle);
    await page().locator('[data-pillar="lab"]').click();
    await runFor(400);
    await page().locator('[data-view="lab"]').waitFor();
  });

  it('shapes "fi AVA" 200 ms after the panel shows, then draws the outlines of the distinct glyphs', async () => {
    await pickInLab(session, plain);
    await labTab(session, 'shaping');
    await runFor(199);
    await roundTrip(session);
    expect(bridge.callsOf('shape_text')).toEqual([]);
    await runFor(1);
    await expect.poll(() => bridge.callsOf('shape_text')).toEqual([
      { id: plain.id, text: 'fi AVA', features: [['liga', 1], ['clig', 1], ['calt', 1]] }
    ]);
    await expect.poll(() => bridge.callsOf('glyph_paths')).toEqual([{ id: plain.id, gids: [9, 20, 21, 22, 23] }]);
    expect(bridge.callsOf('render_glyphs')).toEqual([]);
    await expect.poll(() => page().locator('[data-glyph-row]').count()).toBe(5);
    const cells = await page().locator('[data-glyph-row] [data-substitution]').allTextContents();
    expect(cells.map((c) => c.trim())).toEqual(['(ligature)', '—', '—', '—', '—']);
    const names = await page().locator('[data-glyph-row] td:nth-child(3)').allTextContents();
    expect(names).toEqual(['f_i', 'space', '—', '—', '—']);
    await expect.poll(() => page().locator('[data-strip-glyph]').evaluateAll((els) => els.map((e) => [e.getAttribute('data-strip-glyph'), e.getAttribute('data-x')]))).toEqual([
      ['9', '0'], ['20', '600'], ['21', '1100'], ['22', '1600'], ['23', '2100']
    ]);
    expect(await page().locator('[data-strip-glyph="9"]').getAttribute('d')).toBe('M1 0L400 0L400 400L0 400Z');
  });

  it('a text of spaces clears without a request; features follow the buttons', async () => {
    const text = page().locator('[data-shaping-text]');
    await text.fill('   ');
    await runFor(200);
    await roundTrip(session);
    expect(bridge.callsOf('shape_text')).toHaveLength(1);
    expect(await page().locator('[data-run]').count()).toBe(0);

    await text.fill('fi');
    await page().locator('[data-shaping-feature="liga"]').click();
    await runFor(200);
    await expect.poll(() => bridge.callsOf('shape_text').at(-1)).toEqual({ id: plain.id, text: 'fi', features: [['clig', 1], ['calt', 1]] });
    expect(bridge.callsOf('shape_text')).toHaveLength(2);
    await page().locator('[data-shaping-feature="clig"]').click();
    await page().locator('[data-shaping-feature="calt"]').click();
    await runFor(200);
    await expect.poll(() => bridge.callsOf('shape_text').at(-1)?.features).toEqual([]);
    await page().locator('[data-shaping-feature="ss01"]').click();
    await runFor(200);
    await expect.poll(() => bridge.callsOf('shape_text').at(-1)?.features).toEqual([['ss01', 1]]);
  });

  it('a substitution shows "<naive>→<gid>"; glyphs without advance share the pen position', async () => {
    bridge.reply('shape_text', () => ({
      runs: [{ direction: 'ltr', script: 'Latn', text: 'ab', glyphs: [glyph(4, 3, 0), glyph(5, 5, 0, 1)] }],
      upem: 1000,
      gidToName: {}
    }));
    await page().locator('[data-shaping-text]').fill('ab');
    await runFor(200);
    await expect.poll(() => page().locator('[data-substitution="substituted"]').evaluate((el) => el.textContent!.trim())).toBe('3→4');
    const xs = await page().locator('[data-strip-glyph]').evaluateAll((els) => els.map((e) => e.getAttribute('data-x')));
    expect(xs).toEqual(['0', '0']);
    bridge.reply('shape_text', shaped);
  });

  it('a rejection shows its text in the error box', async () => {
    bridge.fail('shape_text', 'font parse error: the shaper cannot read this font');
    await page().locator('[data-shaping-text]').fill('xyz');
    await runFor(200);
    await expect.poll(() => page().locator('[data-shaping-error]').textContent()).toBe('font parse error: the shaper cannot read this font');
    expect(await page().locator('[data-run]').count()).toBe(0);
    bridge.reply('shape_text', shaped);
    await page().locator('[data-shaping-text]').fill('xyzw');
    await runFor(200);
    await expect.poll(() => page().locator('[data-shaping-error]').count()).toBe(0);
  });

  it('only the newest shaping is applied when replies come back out of order', async () => {
    const late = bridge.defer('shape_text');
    await page().locator('[data-shaping-text]').fill('AB');
    await runFor(200);
    await late.called;
    await page().locator('[data-shaping-text]').fill('XYZ');
    await runFor(200);
    await expect.poll(() => page().locator('[data-glyph-row]').count()).toBe(3);
    late.resolve(shaped({ text: 'AB' }));
    await roundTrip(session);
    await runFor(50);
    expect(await page().locator('[data-glyph-row]').count()).toBe(3);
    expect(await page().locator('[data-run] .truncate').first().textContent()).toBe('"XYZ"');
  });
});
