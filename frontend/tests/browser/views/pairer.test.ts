// The Pairer with the fake bridge: anchors, the three loads and their stale replies, cards,
// activation, copies, the PNG export and catalogue partners.
import { afterEach, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import type { Reply } from '../../support/fake-bridge';
import { toastTexts } from '../../support/library';
import {
  clipboard,
  entryOf,
  matchCount,
  openPairer,
  pickAnchor,
  resultCards,
  similarOf,
  suggestionCards,
  suggestionOf,
  tabButton
} from '../../support/pairer';
import { makeFontRecord } from '../../support/records';
import { roundTrip } from '../../support/studio';

type Args = Record<string, unknown>;
const realPath = fixtureRecords().find((f) => f.path.endsWith('/static.ttf'))!.path;
const font = (key: string, familyName: string, extra: Parameters<typeof makeFontRecord>[0] = {}) =>
  makeFontRecord({
    id: key.repeat(64).slice(0, 64),
    sha256: key.repeat(64).slice(0, 64),
    familyName,
    fullName: `${familyName} Regular`,
    path: realPath,
    ...extra
  });

const alder = font('a', 'Alder Sans');
const birch = font('b', 'Birch Serif', { category: 'serif', isSerif: true, isItalic: true, fullName: 'Birch Serif Italic' });
const cedar = font('c', 'Cedar Serif', { category: 'serif', isSerif: true, weightClass: 0 });
const dogwood = font('d', 'Dogwood Grotesk');
const elm = font('e', 'Elm Mono', { category: 'monospace' });
const fir = font('f', 'Fir Display', { category: 'display' });
const library = [alder, birch, cedar, dogwood, elm, fir];
const slow = { timeout: 60_000 };

let session: Session | undefined;
const page = () => session!.page;
const bridge = () => session!.bridge!;
async function open(fonts = library, replies: Record<string, Reply> = {}, viewport = { width: 1600, height: 1000 }) {
  session = await openPairer({ fonts, replies, viewport });
  return session;
}
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

describe('pairer anchors and empty states', () => {
  it('empty library: both empty states, and Discover asks and has nothing yet', async () => {
    await open([]);
    expect(await page().title()).toBe('ZELK — Pairer');
    expect(await page().locator('[data-pairer-empty] h2').textContent()).toBe('Pick a font to find its best partners');
    expect(await page().locator('[data-anchor-button]').textContent()).toContain('Pick a font');
    await tabButton(session!, 'similar').click();
    expect(await page().locator('[data-pairer-empty] h2').textContent()).toBe('Pick a font to find alternatives');
    await tabButton(session!, 'discover').click();
    await page().getByText('No recommendations yet').waitFor();
    expect(bridge().callsOf('discover_weekly')).toEqual([{ limit: 24, excludeRecent: 100 }]);
    expect(bridge().callsOf('suggest_pairs')).toEqual([]);
    // The Pairer reads the library store: no list of its own.
    expect(bridge().callsOf('list_fonts')).not.toContainEqual({ limit: 2000 });
  });

  it('the first non-italic serif anchors; without one, the first font does', async () => {
    await open();
    await expect.poll(() => bridge().callsOf('suggest_pairs'), slow).toEqual([{ id: cedar.id, contrast: 0.5, limit: 50, context: 'general' }]);
    expect(await page().locator('[data-anchor-button]').textContent()).toContain('Cedar Serif Regular');
    await session!.close();
    await open([alder, birch, dogwood]);
    await expect.poll(() => bridge().callsOf('suggest_pairs').map((a) => a.id), slow).toEqual([alder.id]);
  });
});

describe('pairer loads', () => {
  it('a slider drag sends one request 300 ms after the last value; a context change sends at once', async () => {
    await open();
    await expect.poll(() => bridge().callsOf('suggest_pairs').length, slow).toBe(1);
    await page().clock.install();
    await page().clock.pauseAt(Date.now() + 1000);
    const slider = page().getByLabel('Pairing contrast');
    for (const v of ['0.55', '0.6', '0.7', '0.85']) {
      await slider.evaluate((el, value) => {
        (el as HTMLInputElement).value = value;
        el.dispatchEvent(new Event('input', { bubbles: true }));
      }, v);
      await page().clock.runFor(100);
    }
    await page().clock.runFor(199);
    await roundTrip(session!);
    expect(bridge().callsOf('suggest_pairs')).toHaveLength(1);
    await page().clock.runFor(1);
    await expect.poll(() => bridge().callsOf('suggest_pairs').length, slow).toBe(2);
    expect(bridge().callsOf('suggest_pairs')[1]).toEqual({ id: cedar.id, contrast: 0.85, limit: 50, context: 'general' });
    await page().clock.runFor(1000);
    await roundTrip(session!);
    expect(bridge().callsOf('suggest_pairs')).toHaveLength(2);

    await page().locator('[data-pairing-context]').selectOption('editorial');
    await expect.poll(() => bridge().callsOf('suggest_pairs').length, slow).toBe(3);
    expect(bridge().callsOf('suggest_pairs')[2]).toMatchObject({ contrast: 0.85, context: 'editorial' });
    await page().clock.runFor(1000);
    await roundTrip(session!);
    expect(bridge().callsOf('suggest_pairs')).toHaveLength(3);
  });

  it('a suggestion naming no font of the catalog is neither shown nor counted; Load more adds 24; a tab switch clears the preview and the count', async () => {
    const many = Array.from({ length: 40 }, (_, i) => font(String.fromCharCode(0x41 + (i % 26)) + i, `Partner ${String(i).padStart(2, '0')}`));
    const beyond = { id: 'z'.repeat(64), familyName: 'Far Away', category: 'serif' as const };
    const list = [suggestionOf(many[0], 0.91), suggestionOf(many[1], 0.74), suggestionOf(beyond, 0.7), ...many.slice(2, 32).map((f, i) => suggestionOf(f, 0.6 - i * 0.01))];
    await open([cedar, ...many], { suggest_pairs: list });
    await page().locator('[data-suggestion]').first().waitFor();
    expect(await matchCount(session!)).toBe('Best pairings · 32 matches');
    expect(await suggestionCards(session!)).toHaveLength(24);
    expect(await suggestionCards(session!)).not.toContain(beyond.id);
    expect(await page().locator('[data-load-more]').textContent()).toBe('Load more (8 remaining)');
    const first = page().locator('[data-suggestion]').first();
    expect(await first.locator('[data-best-match]').textContent()).toContain('Best match');
    expect(await first.locator('[data-band]').textContent()).toBe('Strong match');
    expect(await page().locator('[data-suggestion]').nth(1).locator('[data-band]').textContent()).toBe('Good match');
    expect(await page().locator('[data-suggestion]').nth(2).locator('[data-specimen]').textContent()).toBe('Sphinx of black quartz, judge my vow');
    await page().locator('[data-load-more]').click();
    await expect.poll(() => suggestionCards(session!).then((c) => c.length), slow).toBe(32);
    expect(await page().locator('[data-load-more]').count()).toBe(0);

    await first.click();
    await page().locator('[data-pair-preview]').waitFor();
    expect(await page().locator('[data-preview-pair]').textContent()).toBe(`Cedar Serif + ${many[0].familyName}`);
    expect(await page().locator('[data-preview-score]').textContent()).toBe('91%');
    await tabButton(session!, 'similar').click();
    await tabButton(session!, 'pair').click();
    await page().locator('[data-suggestion]').first().waitFor();
    expect(await page().locator('[data-pair-preview]').count()).toBe(0);
    expect(await suggestionCards(session!)).toHaveLength(24);
  });

  it('"Why this pairing" shows the seven parts as percentages', async () => {
    await open(library, { suggest_pairs: [suggestionOf(dogwood, 0.825, ['Serif/sans contrast', 'Matched x-height'])] });
    const card = page().locator(`[data-suggestion="${dogwood.id}"]`);
    await card.waitFor();
    expect(await card.locator('[data-reasons] span').allTextContents()).toEqual(['Serif/sans contrast', 'Matched x-height']);
    expect(await card.locator('[data-gauge]').getAttribute('data-gauge')).toBe('83');
    await card.locator('[data-why]').click();
    const rows = await card.locator('[data-score-part]').evaluateAll((els) => els.map((e) => e.textContent!.replace(/\s+/g, ' ').trim()));
    expect(rows).toEqual(['X-height 82', 'Complement 90', 'Superfamily 0', 'Weight 55', 'PANOSE 40', 'Co-occur 25', 'Perceptual 70']);
    expect(await page().locator('[data-pair-preview]').count()).toBe(0);
  });

  it('picking in Discover switches to Pair; Similar and Discover cards open focus mode', async () => {
    await open(library, {
      find_similar_fonts: [similarOf(alder, 0.92), similarOf(makeFontRecord({ id: 'y'.repeat(64) }), 0.9), similarOf(elm, 0.5)],
      discover_weekly: [similarOf(fir, 0.8)]
    });
    await expect.poll(() => bridge().callsOf('suggest_pairs').length, slow).toBe(1);
    await tabButton(session!, 'similar').click();
    await page().locator('[data-result]').first().waitFor();
    expect(bridge().callsOf('find_similar_fonts')).toEqual([{ id: cedar.id, limit: 24 }]);
    expect(await resultCards(session!)).toEqual([alder.id, elm.id]);
    // The skipped result keeps its place in the sentence cycle.
    expect(await page().locator(`[data-result="${elm.id}"] [data-specimen]`).textContent()).toBe('Sphinx of black quartz, judge my vow');
    expect(await matchCount(session!)).toBe('Similar fonts · 2 matches');
    await page().locator(`[data-result="${alder.id}"]`).click();
    await page().locator(`[data-focus-mode="${alder.id}"]`).waitFor();
    await page().keyboard.press('Escape');
    await page().locator('[data-focus-mode]').waitFor({ state: 'detached' });

    await page().locator('[data-anchor-button]').click();
    await tabButton(session!, 'discover').click();
    await page().locator(`[data-result="${fir.id}"]`).waitFor();
    expect(await matchCount(session!)).toBe('For you · 1 match');
    await pickAnchor(session!, dogwood);
    await expect.poll(() => tabButton(session!, 'pair').getAttribute('aria-selected'), slow).toBe('true');
    await expect.poll(() => bridge().callsOf('suggest_pairs').at(-1)?.id, slow).toBe(dogwood.id);
  });
});

describe('pairer stale replies', () => {
  it('a suggestion reply for an older anchor, contrast or tab never replaces the newer list', async () => {
    await open();
    await expect.poll(() => bridge().callsOf('suggest_pairs').length, slow).toBe(1);
    const older = bridge().defer('suggest_pairs');
    await pickAnchor(session!, alder);
    await older.called;
    const newer = bridge().defer('suggest_pairs');
    await pickAnchor(session!, dogwood);
    await newer.called;
    newer.resolve([suggestionOf(elm, 0.8)]);
    await page().locator(`[data-suggestion="${elm.id}"]`).waitFor();
    older.resolve([suggestionOf(fir, 0.9)]);
    await roundTrip(session!);
    await roundTrip(session!);
    expect(await suggestionCards(session!)).toEqual([elm.id]);

    // Similar answered after the user went back to Pair.
    const similar = bridge().defer('find_similar_fonts');
    await tabButton(session!, 'similar').click();
    await similar.called;
    bridge().reply('suggest_pairs', [suggestionOf(alder, 0.7)]);
    await tabButton(session!, 'pair').click();
    await page().locator(`[data-suggestion="${alder.id}"]`).waitFor();
    similar.resolve([similarOf(fir, 0.9)]);
    await roundTrip(session!);
    await tabButton(session!, 'discover').click();
    await page().getByText('No recommendations yet').waitFor();
    expect(await resultCards(session!)).toEqual([]);
  });

  it('the first anchor\'s catalogue partners never show; one already in the library is hidden', async () => {
    await open(library, { marketplace_pair_suggestions: [] });
    await expect.poll(() => bridge().callsOf('marketplace_pair_suggestions'), slow).toEqual([{ family: 'Cedar Serif', limit: 6 }]);
    const first = bridge().defer('marketplace_pair_suggestions');
    await pickAnchor(session!, alder);
    await first.called;
    const second = bridge().defer('marketplace_pair_suggestions');
    await pickAnchor(session!, dogwood);
    await second.called;
    second.resolve([
      { entry: entryOf('Elm Mono'), score: 0.9 },
      { entry: entryOf('Lora'), score: 0.812 },
      { entry: entryOf('Karla', 'fontshare'), score: 0.5 },
      { entry: entryOf('Spectral'), score: 0.4 }
    ]);
    await page().locator('[data-catalog-partner="Lora"]').waitFor();
    first.resolve([{ entry: entryOf('Old Partner'), score: 0.99 }]);
    await roundTrip(session!);
    await roundTrip(session!);
    const shown = await page().locator('[data-catalog-partner]').evaluateAll((els) => els.map((e) => e.getAttribute('data-catalog-partner')));
    expect(shown).toEqual(['Lora', 'Karla']);
    expect(await page().locator('[data-catalog-partners] h3').textContent()).toBe('Pairs with Dogwood Grotesk · from the catalog');
    expect(await page().locator('[data-catalog-partner="Lora"]').textContent()).toContain('co-occurs 0.81');
    const sheets = await page().locator('link[data-catalog-partner-sheet]').evaluateAll((els) => els.map((e) => e.getAttribute('href')));
    expect(sheets).toEqual([
      'https://cdn.jsdelivr.net/npm/@fontsource/lora/index.css',
      'https://api.fontshare.com/v2/css?f[]=karla@400;700&display=swap'
    ]);
  });
});

describe('pairer actions', () => {
  const install = (outcomes: Record<string, Reply>) => ({
    marketplace_pair_suggestions: [{ entry: entryOf('Lora'), score: 0.8 }, { entry: entryOf('Karla'), score: 0.7 }],
    marketplace_search: (a: Args) => [entryOf(`${a.query}`.replace(/^./, (c) => c.toUpperCase()))].filter((e) => e.family !== 'Karla' || a.query !== 'Karla'),
    vault_is_source: false,
    add_vault_source: null,
    vault_path: '/tmp/vault',
    marketplace_install: (a: Args) => {
      const reply = outcomes[a.family as string];
      return typeof reply === 'function' ? reply(a) : reply;
    }
  });

  it('installs a catalogue partner: ok with a rescan and bump, browse, not found, rejected', async () => {
    await open(library, {
      ...install({ Lora: { kind: 'installed', count: 2 } }),
      marketplace_search: (a: Args) => (a.query === 'Lora' ? [entryOf('Lora Italic Only'), entryOf('Lora')] : [])
    });
    const lora = page().locator('[data-catalog-partner="Lora"]');
    await lora.waitFor(slow);
    const listsBefore = bridge().callsOf('list_fonts').length;
    await lora.getByRole('button', { name: 'Install' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Installed to vault Lora added to your library.');
    const order = bridge().calls.map((c) => c.command).filter((c) => ['marketplace_search', 'vault_is_source', 'add_vault_source', 'vault_path', 'marketplace_install', 'scan_library'].includes(c));
    expect(order).toEqual(['marketplace_search', 'vault_is_source', 'add_vault_source', 'vault_path', 'marketplace_install', 'scan_library']);
    expect(bridge().callsOf('marketplace_search')[0]).toEqual({ query: 'Lora', freeOnly: true, limit: 200 });
    expect(bridge().callsOf('marketplace_install')[0]).toEqual({ source: 'fontsource', id: 'lora', family: 'Lora', destDir: '/tmp/vault' });
    // The bump reloads the library store, which the Pairer reads.
    await expect.poll(() => bridge().callsOf('list_fonts').length, slow).toBeGreaterThan(listsBefore);

    bridge().reply('marketplace_search', (a: Args) => [entryOf(a.query as string)]).reply('marketplace_install', { kind: 'browse', url: 'https://example.invalid' });
    await page().locator('[data-catalog-partner="Karla"]').getByRole('button', { name: 'Install' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain("Opens in browser Karla can't be auto-installed.");
    expect(bridge().callsOf('plugin:opener|open_url')).toEqual([]);

    bridge().reply('marketplace_search', []);
    await page().locator('[data-catalog-partner="Karla"]').getByRole('button', { name: 'Install' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain("Not in catalog Karla couldn't be resolved.");

    bridge().reply('marketplace_search', (a: Args) => [entryOf(a.query as string)]).fail('marketplace_install', 'download failed: 503');
    const karla = page().locator('[data-catalog-partner="Karla"]');
    const held = bridge().defer('marketplace_install');
    await karla.getByRole('button', { name: 'Install' }).click();
    await held.called;
    expect(await karla.getByRole('button', { name: 'Installing…' }).isDisabled()).toBe(true);
    held.reject('download failed: 503');
    await expect.poll(() => toastTexts(session!), slow).toContain('Install failed download failed: 503');
    await karla.getByRole('button', { name: 'Install' }).waitFor();
  });

  it('"Try in Studio" hands the catalogue face to the Studio', async () => {
    await open(library, install({}));
    await page().locator('[data-catalog-partner="Lora"]').getByRole('button', { name: 'Try in Studio' }).click();
    await page().locator('[data-view="studio"]').waitFor();
  });

  it('activates a pair from a card and from the preview: both, one, none', async () => {
    let failing: string[] = [];
    await open(library, {
      suggest_pairs: [suggestionOf(dogwood, 0.8)],
      activate_font: (a: Args) => {
        if (failing.includes(a.id as string)) throw new Error('no');
        return null;
      }
    });
    const card = page().locator(`[data-suggestion="${dogwood.id}"]`);
    await card.waitFor(slow);
    const cases: [string[], string][] = [
      [[], 'Pair activated Cedar Serif + Dogwood Grotesk available to all apps.'],
      [[dogwood.id], 'Partially activated One font could not be activated.'],
      [[cedar.id, dogwood.id], 'Activation failed']
    ];
    for (const [fail, text] of cases) {
      failing = fail;
      await card.getByRole('button', { name: 'Activate' }).click();
      await expect.poll(() => toastTexts(session!), slow).toContain(text);
    }
    expect(bridge().callsOf('activate_font').slice(0, 2)).toEqual([{ id: cedar.id, scope: 'temporary' }, { id: dogwood.id, scope: 'temporary' }]);
    expect(await page().locator('[data-pair-preview]').count()).toBe(0);

    await card.getByRole('button', { name: 'Preview' }).click();
    const previewCases: [string[], string][] = [
      [[], 'Pair activated Cedar Serif + Dogwood Grotesk now available to all apps.'],
      [[cedar.id], 'Partially activated One of the two fonts could not be activated.'],
      [[cedar.id, dogwood.id], 'Activation failed']
    ];
    for (const [fail, text] of previewCases) {
      failing = fail;
      const before = bridge().callsOf('activate_font').length;
      await page().locator('[data-preview-activate]').click();
      await expect.poll(() => bridge().callsOf('activate_font').length, slow).toBe(before + 2);
      await expect.poll(() => toastTexts(session!), slow).toContain(text);
    }
    expect(await page().locator('[data-preview-body]').count()).toBe(0);
  });

  it('copies the summary, the pairing CSS and the pair text, and exports the preview as PNG', async () => {
    const partners = Array.from({ length: 50 }, (_, i) => font(`p${i}`, `Partner ${i}`));
    await open([cedar, ...partners], {
      suggest_pairs: partners.map((f, i) => suggestionOf(f, 0.9 - i * 0.005)),
      generate_fontface_css: (a: Args) => `@font-face { font-family: "${a.id === cedar.id ? 'Cedar Serif' : 'Partner 0'}"; }`
    });
    await page().locator('[data-suggestion]').first().waitFor(slow);
    await page().getByRole('button', { name: 'Copy', exact: true }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Pairing copied 8 recommendations copied.');
    const summary = (await clipboard(session!)).split('\n');
    expect(summary).toHaveLength(9);
    expect(summary[0]).toBe('Cedar Serif Regular pairs well with:');
    expect(summary[1]).toBe('  • Partner 0 — 90% (sans-serif)');
    expect(summary[8]).toBe('  • Partner 7 — 87% (sans-serif)');

    await page().locator('[data-suggestion]').first().click();
    await page().locator('[data-preview-toggle]').click();
    await page().locator('[data-preview-body]').waitFor();
    await page().locator('[title="Copy @font-face CSS + class rules"]').click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Pairing CSS copied Two @font-face blocks + class rules.');
    expect(await clipboard(session!)).toBe(
      '@font-face { font-family: "Cedar Serif"; }\n@font-face { font-family: "Partner 0"; }\n\n' +
        '.heading { font-family: "Cedar Serif", sans-serif; }\n.body { font-family: "Partner 0", sans-serif; }'
    );
    await page().locator('[title="Copy @font-face CSS + class rules"]', { hasText: 'Copied' }).waitFor();
    await page().locator('[title="Copy pairing summary"]').click();
    await expect.poll(() => clipboard(session!), slow).toBe('Cedar Serif Regular + Partner 0 Regular — 90% match');

    bridge().reply('plugin:dialog|save', null);
    await page().locator('[title="Export preview as PNG"]').click();
    await expect.poll(() => bridge().callsOf('plugin:dialog|save').length, slow).toBe(1);
    expect(bridge().callsOf('plugin:dialog|save')[0]).toMatchObject({ defaultPath: 'Cedar Serif-Partner 0-pairing.png' });
    bridge().reply('plugin:dialog|save', (a: Args) => `/tmp/out/${a.defaultPath}`).reply('write_file', null);
    await page().locator('[title="Export preview as PNG"]').click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Pairing exported PNG saved.');
    const [written] = bridge().callsOf('write_file');
    expect(written.path).toBe('/tmp/out/Cedar Serif-Partner 0-pairing.png');
    const box = (await page().locator('[data-preview-canvas]').boundingBox())!;
    const size = await page().evaluate(async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      return { width: bitmap.width, height: bitmap.height };
    }, [...Buffer.from(written.data as string, 'base64')]);
    expect(size.width).toBe(Math.round(box.width) * 2);
    expect(size.height).toBe(Math.round(box.height) * 2);

    bridge().fail('generate_fontface_css', 'no such font');
    await page().locator('[title="Copy @font-face CSS + class rules"]').click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Copy failed');
    await page().getByLabel('Close preview').click();
    await page().locator('[data-pair-preview]').waitFor({ state: 'detached' });
  });

  it('failed loads toast and keep the previous list', async () => {
    await open(library, { suggest_pairs: [suggestionOf(dogwood, 0.8)] });
    await page().locator(`[data-suggestion="${dogwood.id}"]`).waitFor(slow);
    bridge().fail('suggest_pairs', 'pairing model missing');
    await page().locator('[data-pairing-context]').selectOption('poster');
    await expect.poll(() => toastTexts(session!), slow).toContain('Pairing failed pairing model missing');
    expect(await suggestionCards(session!)).toEqual([dogwood.id]);
    bridge().fail('find_similar_fonts', 'index busy').fail('discover_weekly', 'no profile');
    await tabButton(session!, 'similar').click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Similar search failed index busy');
    await tabButton(session!, 'discover').click();
    await expect.poll(() => toastTexts(session!), slow).toContain('Discover failed no profile');
  });
});
