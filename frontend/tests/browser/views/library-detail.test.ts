// The detail panel over the fixture catalogue, one page for all cases.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import type { FakeBridge } from '../../support/fake-bridge';
import { cardInView, openLibrary, toastTexts } from '../../support/library';

const fonts = fixtureRecords();
const byFile = (name: string) => fonts.find((f) => f.path.endsWith(`/${name}`))!;
const plain = byFile('static.ttf');
const variable = byFile('variable.ttf');
const other = byFile('cubic.otf');
const healthy = byFile('liga_fi.ttf');
// A font whose file was deleted after the scan, as the native side marks it.
const gone = Object.assign(byFile('grid.ttf'), { fileMissing: true as const });

const BLOCKS = [
  { index: 0, name: 'Basic Latin', start: 0x20, end: 0x7e },
  { index: 1, name: 'Latin-1 Supplement', start: 0xa0, end: 0xff },
  { index: 9, name: 'Cyrillic', start: 0x400, end: 0x4ff }
];

describe('font detail panel', () => {
  let session: Session;
  let bridge: FakeBridge;
  const panel = () => session.page.locator('[data-detail-panel]');
  // Replies sent before it have reached the page once a later command has been answered.
  const roundTrip = () =>
    session.page.evaluate(() =>
      (window as unknown as { __ZELK__: { invoke(c: string, a: unknown): Promise<unknown> } }).__ZELK__.invoke('is_favorite', { fontId: 'x' })
    );
  const show = async (id: string) => {
    await (await cardInView(session, fonts, id)).click();
    await session.page.locator(`[data-detail-panel="${id}"]`).waitFor();
  };

  beforeAll(async () => {
    session = await openLibrary({
      fonts,
      viewport: { width: 1600, height: 1000 },
      replies: {
        is_favorite: false,
        mark_font_viewed: null,
        is_font_active: false,
        font_mood: [{ mood: 'calm', score: 0.734 }, { mood: 'technical', score: 0.41 }],
        embedding_source: 'fontjoy',
        list_unicode_blocks: BLOCKS,
        check_font_health: (a: Record<string, unknown>) =>
          a.id === healthy.id
            ? { issues: [], healthy: true, highestSeverity: null }
            : a.id === variable.id
              ? { issues: [{ code: 'bad-post', message: 'The post table is malformed', severity: 'error' }], healthy: false, highestSeverity: 'error' }
              : { issues: [], healthy: false, highestSeverity: null },
        find_similar_fonts: (a: Record<string, unknown>) =>
          a.id === plain.id
            ? [{ fontId: other.id, familyName: other.familyName, subfamilyName: other.subfamilyName, category: other.category, similarity: 0.876, source: 'fontjoy' }]
            : [],
        'plugin:dialog|open': null
      }
    });
    bridge = session.bridge!;
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('shows the record: header, properties, PANOSE, mood, coverage, metadata, licence and similar fonts', async () => {
    await show(plain.id);
    await expect.poll(() => panel().locator('[data-moods] span').allTextContents()).toEqual(['calm', 'technical']);
    expect(await panel().locator('[data-detail-name]').textContent()).toBe(plain.fullName);
    expect(await panel().locator('[data-detail-family]').textContent()).toBe(`${plain.familyName} · ${plain.subfamilyName || 'Regular'}`);
    expect(await panel().locator('[data-license-badge]').textContent()).toBe('Open Font License');
    const property = (label: string) => panel().locator(`[data-property="${label}"]`).textContent();
    expect(await property('Units/em')).toBe(String(plain.unitsPerEm));
    expect(await property('X-height')).toBe(`${Math.round(plain.xHeightEm! * 1000)}‰`);
    expect(await property('Variable')).toBe('No');
    expect(await panel().locator('[data-panose] span').first().getAttribute('title')).toBe('Family kind');
    expect(await panel().locator('[data-moods] span').first().getAttribute('title')).toBe('73% calm');
    expect(await panel().locator('[data-embedding-source]').getAttribute('title')).toBe("Pairing & similarity use Fontjoy's learned vectors");
    const covered = await panel().locator('[data-coverage] span').evaluateAll((els) => els.map((e) => [e.textContent, e.getAttribute('title')]));
    expect(covered.length).toBeGreaterThan(0);
    expect(covered[0]).toEqual(['Basic Latin', 'U+20–U+7E']);
    expect(await panel().locator('[data-license]').textContent()).toBe(plain.license);
    const similar = panel().locator('[data-similar] li button');
    await expect.poll(() => similar.getAttribute('title')).toBe(`${other.familyName} · 88% similar`);
    expect(bridge.callsOf('find_similar_fonts').at(-1)).toEqual({ id: plain.id, limit: 6 });
    expect(bridge.callsOf('check_font_health').at(-1)).toEqual({ id: plain.id, force: false });
    expect(bridge.callsOf('mark_font_viewed').at(-1)).toEqual({ fontId: plain.id });
    await similar.click();
    await session.page.locator(`[data-detail-panel="${other.id}"]`).waitFor();
    // The block table is fetched once for the panel's life.
    expect(bridge.callsOf('list_unicode_blocks')).toHaveLength(1);
  });

  it('a font whose file is gone is marked on its card and in its details, others are not', async () => {
    await show(plain.id);
    expect(await panel().locator('[data-detail-file-missing]').count()).toBe(0);
    const goneCard = await cardInView(session, fonts, gone.id);
    expect(await goneCard.locator('[data-file-missing]').getAttribute('title')).toBe(`File missing: ${gone.path}`);
    expect(await session.page.locator('[data-file-missing]').count()).toBe(1);
    await show(gone.id);
    expect(await panel().locator('[data-detail-file-missing]').textContent()).toContain(gone.path);
  });

  it('health: hidden for a healthy report without issues, "0 issues" for an unhealthy one, issues listed on opening', async () => {
    await show(healthy.id);
    await expect.poll(() => bridge.callsOf('check_font_health').some((a) => a.id === healthy.id)).toBe(true);
    await roundTrip();
    expect(await panel().locator('[data-health]').count()).toBe(0);
    await show(plain.id);
    await expect.poll(() => panel().locator('[data-health-count]').textContent()).toBe('0 issues');
    await show(variable.id);
    await expect.poll(() => panel().locator('[data-health-count]').textContent()).toBe('1 issue');
    await panel().locator('[data-health] button').click();
    expect(await panel().locator('[data-issue="bad-post"]').textContent()).toBe('The post table is malformed');
    expect(await panel().locator('[data-axes]').textContent()).toContain(variable.axes[0].tag);
  });

  it('two quick presses on the activation button send one request', async () => {
    await show(plain.id);
    const activation = bridge.defer('activate_font');
    const button = panel().locator('[data-activation]');
    await button.click();
    await activation.called;
    await button.click({ force: true });
    activation.resolve(null);
    await expect.poll(() => button.textContent()).toContain('Active — click to deactivate');
    expect(bridge.callsOf('activate_font')).toEqual([{ id: plain.id, scope: 'temporary' }]);
    await expect.poll(() => toastTexts(session)).toContain(`Font activated ${plain.familyName} is now available to all apps`);
  });

  it('a dismissed folder chooser sends nothing; an export shows its text until another font is shown', async () => {
    await show(plain.id);
    const toastsBefore = (await toastTexts(session)).length;
    await panel().getByRole('button', { name: 'Export web font' }).click();
    await expect.poll(() => bridge.callsOf('plugin:dialog|open').length).toBe(1);
    expect(bridge.callsOf('plugin:dialog|open')[0]).toMatchObject({ title: 'Export web-font package to…', directory: true });
    expect(bridge.callsOf('export_webfont')).toEqual([]);
    expect((await toastTexts(session)).length).toBe(toastsBefore);

    bridge.reply('plugin:dialog|open', '/tmp/webfonts').reply('export_webfont', '/* Zelk Test — generated by ZELK */\n@font-face {}');
    await panel().getByRole('button', { name: 'Export web font' }).click();
    await expect.poll(() => panel().locator('[data-export-text]').textContent()).toContain('generated by ZELK');
    expect(bridge.callsOf('export_webfont')).toEqual([{ id: plain.id, destDir: '/tmp/webfonts' }]);
    await expect.poll(() => toastTexts(session)).toContain(`Web font exported ${plain.familyName} + CSS saved to folder`);
    await show(other.id);
    expect(await panel().locator('[data-export-text]').count()).toBe(0);
  });

  it('a mood reply for a font no longer shown changes nothing', async () => {
    const mood = bridge.defer('font_mood');
    await show(variable.id);
    await mood.called;
    await show(plain.id);
    await expect.poll(() => panel().locator('[data-moods] span').allTextContents()).toEqual(['calm', 'technical']);
    mood.resolve([{ mood: 'stale', score: 0.9 }]);
    await roundTrip();
    expect(await panel().locator('[data-moods] span').allTextContents()).toEqual(['calm', 'technical']);
  });
});
