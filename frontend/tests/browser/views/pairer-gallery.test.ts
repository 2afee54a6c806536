// The curated pairing gallery with the fake bridge: readiness from the whole library, filters,
// style-sheet links for missing sides, activation counts and installs of missing families.
import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import type { Reply } from '../../support/fake-bridge';
import { recordToasts, recordedToastKinds, toastTexts } from '../../support/library';
import { entryOf, openPairer, tabButton } from '../../support/pairer';
import { makeFontRecord } from '../../support/records';

type Args = Record<string, unknown>;
const slow = { timeout: 60_000 };
const font = (key: string, familyName: string) =>
  makeFontRecord({ id: key.repeat(64).slice(0, 64), familyName, fullName: `${familyName} Regular` });
const jost = font('j', 'Jost');
const garamond = font('g', 'EB Garamond');
const cabin = font('c', 'Cabin');

let session: Session | undefined;
const page = () => session!.page;
const bridge = () => session!.bridge!;
async function openGallery(fonts = [jost, garamond], replies: Record<string, Reply> = {}) {
  session = await openPairer({ fonts, replies: { vault_is_source: true, vault_path: '/tmp/vault', scan_library: { total: 0, added: 0, updated: 0, failed: 0, missingSources: [] }, ...replies }, viewport: { width: 1600, height: 1000 } });
  await tabButton(session, 'gallery').click();
  await page().locator('[data-pairing-gallery]').waitFor();
  return session;
}
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const row = (id: string) => page().locator(`[data-gallery-row="${id}"]`);
const shownRows = () => page().locator('[data-gallery-row]').evaluateAll((els) => els.map((e) => e.getAttribute('data-gallery-row')));
const readyRows = () => page().locator('[data-gallery-row][data-ready="true"] [data-gallery-name]').allTextContents();
const counter = () => page().locator('[data-gallery-counter]').textContent();
const sheets = () => page().locator('link[data-gallery-sheet]').evaluateAll((els) => els.map((e) => e.getAttribute('href')));

describe('pairing gallery', () => {
  it('Jost and EB Garamond make two rows ready; the counter ignores filters; links follow the filter', async () => {
    await openGallery();
    expect(await shownRows()).toHaveLength(30);
    expect(await readyRows()).toEqual(['The Futura + Garamond', 'The Bauhaus (Open)']);
    expect(await counter()).toBe('2/30 installed');
    const all = await sheets();
    expect(all).toContain('https://fonts.googleapis.com/css2?family=Cabin:wght@400&display=swap');
    // Each family as the catalogue names it: the stylesheet service knows no "Ibm Plex Sans".
    for (const family of ['IBM+Plex+Sans', 'JetBrains+Mono', 'DM+Serif+Display']) {
      expect(all).toContain(`https://fonts.googleapis.com/css2?family=${family}:wght@400&display=swap`);
    }
    expect(all).not.toContain('https://fonts.googleapis.com/css2?family=Jost:wght@400&display=swap');
    expect(new Set(all).size).toBe(all.length);

    await page().getByRole('button', { name: 'Niche', exact: true }).click();
    await page().getByRole('button', { name: 'Classic', exact: true }).click();
    await expect.poll(shownRows, slow).toEqual(['jost-ebgaramond', 'cabin-librebaskerville']);
    expect(await counter()).toBe('2/30 installed');
    expect(await sheets()).toEqual([
      'https://fonts.googleapis.com/css2?family=Cabin:wght@400&display=swap',
      'https://fonts.googleapis.com/css2?family=Libre+Baskerville:wght@400&display=swap'
    ]);
    expect(await row('cabin-librebaskerville').locator('[data-gallery-install]').textContent()).toContain('Install pair');
    expect(await row('cabin-librebaskerville').textContent()).toContain('Both not in library');
  });

  it('"Activate pair" sends the matched ids; 2, 1 and 0 activated give success, warning and error', async () => {
    await openGallery();
    const shown = await recordToasts(session!);
    const cases: [('ok' | 'fail')[], string][] = [
      [['ok', 'ok'], 'Activated “The Futura + Garamond” 2 of 2 fonts available to apps'],
      [['ok', 'fail'], 'Activated “The Futura + Garamond” 1 of 2 fonts available to apps'],
      [['fail', 'fail'], 'Activation failed 0 of 2 fonts available to apps']
    ];
    for (const [outcomes, text] of cases) {
      for (const [i, outcome] of outcomes.entries()) {
        const held = bridge().defer('activate_font');
        if (i === 0) await row('futura-garamond').getByRole('button', { name: 'Activate pair' }).click();
        expect(await held.called).toEqual({ id: i === 0 ? jost.id : garamond.id, scope: 'temporary' });
        if (outcome === 'ok') held.resolve(null);
        else held.reject('font file is gone');
      }
      await expect.poll(shown, slow).toContain(text);
    }
    expect(await recordedToastKinds(session!)).toEqual(['success', 'warning', 'error']);
  });

  it('"The British" installs "Cabin" then "Libre Caslon Text", one after the other', async () => {
    let installed: string[] = [];
    await openGallery([], {
      marketplace_search: (a: Args) => [entryOf(a.query === 'Cabin' ? 'Cabin' : 'Libre Caslon Text')],
      marketplace_install: (a: Args) => {
        installed.push(a.family as string);
        return { kind: 'installed', count: 1 };
      }
    });
    const british = row('gill-caslon');
    expect(await british.textContent()).toContain('Both not in library');
    const first = bridge().defer('marketplace_install');
    await british.getByRole('button', { name: 'Install pair' }).click();
    await first.called;
    expect(await british.locator('[data-gallery-install]').isDisabled()).toBe(true);
    expect(await british.locator('[data-gallery-install]').textContent()).toContain('Installing…');
    expect(bridge().callsOf('marketplace_search').map((a) => a.query)).toEqual(['Cabin']);
    first.resolve({ kind: 'installed', count: 1 });
    await expect.poll(() => toastTexts(session!), slow).toContain('Installed 2 fonts Added to your vault · “The British” may now be ready.');
    expect(bridge().callsOf('marketplace_search')).toEqual([
      { query: 'Cabin', freeOnly: true, limit: 200 },
      { query: 'Libre Caslon Text', freeOnly: true, limit: 200 }
    ]);
    expect(installed).toEqual(['Libre Caslon Text']);
    expect(bridge().callsOf('scan_library')).toHaveLength(2);
  });

  it('a missing family the catalogue lacks, and one only on the web', async () => {
    await openGallery([jost], {
      marketplace_search: (a: Args) => (a.query === 'eb garamond' ? [entryOf('EB Garamond Something')] : [entryOf('Cabin', 'commercial')]),
      marketplace_install: { kind: 'browse', url: 'https://example.invalid/cabin' }
    });
    expect(await row('futura-garamond').textContent()).toContain('1 font missing');
    await row('futura-garamond').getByRole('button', { name: 'Install font' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain(
      "1 family not on the marketplace Some classic faces (Futura, Garamond…) aren't free downloads — try the substitute instead."
    );
    expect(bridge().callsOf('marketplace_install')).toEqual([]);
    await page().getByRole('button', { name: 'Classic', exact: true }).click();
    await row('cabin-librebaskerville').getByRole('button', { name: 'Install pair' }).click();
    await expect.poll(() => toastTexts(session!), slow).toContain(
      "Couldn't auto-install 1 font This source has no direct download. Use the Marketplace to get it manually."
    );
  });

  it('"Seen in" links open outside without opener or referrer; a library family in other case matches', async () => {
    await openGallery([font('o', 'Open Sans'), font('l', 'LORA'), cabin]);
    expect(await readyRows()).toEqual(['The Long Read']);
    const link = row('futura-garamond').locator('[data-usage-link]').first();
    expect(await link.getAttribute('target')).toBe('_blank');
    expect(await link.getAttribute('rel')).toBe('noopener noreferrer');
    expect(await link.getAttribute('title')).toBe('Poster: Bauhaus & 20th-c. modernist posters — open source');
    expect(await row('futura-garamond').locator('[data-usage-link]').count()).toBe(2);
    expect(await row('merriweather').locator('[data-seen-in]').count()).toBe(0);
    expect(await row('gill-caslon').textContent()).toContain('1 font missing');
  });
});
