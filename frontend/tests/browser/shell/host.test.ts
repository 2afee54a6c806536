import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { fixtureRecords, type Session } from '../../support/browser';
import { appBridge, openApp, settled } from '../../support/app';
import { recordToasts } from '../../support/library';
import { paths } from '../../support/paths';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

// The lazy view chunks, found by the document title each view sets (the translations' chunk,
// loaded at start, holds the same texts as plain strings).
function chunkOf(title: string): string {
  const dir = path.join(paths.dist, '_app/immutable/chunks');
  const setsTitle = new RegExp(`document\\.title\\s*=\\s*["'\`]ZELK — ${title}["'\`]`);
  const file = readdirSync(dir).find((f) => setsTitle.test(readFileSync(path.join(dir, f), 'utf8')));
  if (!file) throw new Error(`no chunk sets the title ${title}`);
  return file;
}

describe('view host', () => {
  it('loads views lazily; the spinner shows only after 120 ms', async () => {
    const lazy = ['Studio', 'Pairer', 'Marketplace', 'Lab', 'Settings'].map(chunkOf);
    session = await openApp({ clock: true });
    await session.page.waitForFunction(() => document.title === 'ZELK — Library');
    expect(session.requests.filter((url) => lazy.some((c) => url.endsWith(c)))).toEqual([]);

    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    await session.page.route(`**/${lazy[0]}`, async (route) => {
      await held;
      await route.continue();
    });
    await session.page.keyboard.press('2');
    await session.page.clock.runFor(100);
    expect(await session.page.getByText('Loading…').count()).toBe(0);
    await session.page.clock.runFor(40);
    await session.page.getByText('Loading…').waitFor();
    release();
    await session.page.waitForFunction(() => document.title === 'ZELK — Studio');
  });

  it('a failing load shows the panel and Back to Library, and is retried on the next visit', async () => {
    session = await openApp();
    await settled(session);
    const chunk = `**/${chunkOf('Lab')}`;
    await session.page.route(chunk, (route) => route.abort());
    await session.page.keyboard.press('5');
    await session.page.getByText("This section couldn't load").waitFor();
    await session.screenshot('view-load-failed');
    await session.page.getByText('Back to Library').click();
    await session.page.waitForSelector('[data-view="viewer"]');
    expect(await session.page.getByText("This section couldn't load").count()).toBe(0);
    session.errors.length = 0;

    await session.page.unroute(chunk);
    await session.page.keyboard.press('5');
    await session.page.waitForSelector('[data-view="lab"]');
    expect(await session.page.title()).toBe('ZELK — Lab');
  });

  it('each module of a lazy view is fetched by its import alone, once', async () => {
    const lazy = ['Studio', 'Pairer', 'Marketplace', 'Lab'].map(chunkOf);
    session = await openApp();
    await settled(session);
    for (const [key, view] of [['2', 'studio'], ['3', 'pairer'], ['4', 'marketplace'], ['5', 'lab']]) {
      await session.page.keyboard.press(key);
      await session.page.waitForSelector(`[data-view="${view}"]`);
    }
    // The desktop's webview keeps no copy of what a preload link fetched: the import fetched it again.
    expect(await session.page.locator('link[rel="modulepreload"], link[rel="preload"][as="script"]').count()).toBe(0);
    const modules = session.requests.filter((url) => url.endsWith('.js'));
    expect(modules.filter((url, i) => modules.indexOf(url) !== i)).toEqual([]);
    expect(modules.filter((url) => lazy.some((c) => url.endsWith(c)))).toHaveLength(4);
  });
});

describe('toasts', () => {
  it('an opened font shows the Library and its file name', async () => {
    session = await openApp({ settings: { lastPillar: 'lab' } });
    await settled(session);
    await session.bridge!.listening('font-open-requested');
    const shown = await recordToasts(session);
    for (const [payload, name] of [
      ['C:\\Fonts\\Win.ttf', 'Win.ttf'],
      ['/home/u/Posix.otf', 'Posix.otf'],
      ['Bare.woff2', 'Bare.woff2']
    ]) {
      await session.bridge!.emit('font-open-requested', payload);
      await expect.poll(shown).toContain(`Opened font ${name}`);
    }
    // The view switch lands after the toast when the machine is busy.
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('viewer');
  });

  it.each([
    [1, '/usr/share/fonts/x/Broken.ttf', ' “Broken.ttf” could not be read.'],
    [2, '/usr/share/fonts/x/Broken.ttf', ' “Broken.ttf” and 1 other file could not be read.'],
    [11, '/srv/fonts/Émigré Bold.otf', ' “Émigré Bold.otf” and 10 other files could not be read.'],
    [2, null, ' 2 files could not be read.'],
    [0, null, '']
  ])('a scan with %d failed files, the first %s', async (failed, firstFailed, tail) => {
    const fonts = fixtureRecords();
    const families = new Set(fonts.map((f) => f.familyName)).size;
    session = await openApp({ replies: { scan_library: { total: fonts.length, added: fonts.length, updated: 0, failed, firstFailed, missingSources: [] } } });
    await settled(session);
    const shown = await recordToasts(session);
    await session.page.getByText('Rescan library').click();
    await expect
      .poll(shown)
      .toEqual([`Library scanned ${fonts.length} fonts indexed across ${families} families.${tail}`]);
  });

  it('a scan that could not reach a source folder says which, not only that it scanned', async () => {
    const fonts = fixtureRecords();
    const families = new Set(fonts.map((f) => f.familyName)).size;
    session = await openApp({
      replies: { scan_library: { total: fonts.length, added: fonts.length, updated: 0, failed: 0, missingSources: ['/media/usb/Fonts', '/mnt/nas/type'] } }
    });
    await settled(session);
    const shown = await recordToasts(session);
    await session.page.getByText('Rescan library').click();
    await expect
      .poll(shown)
      .toEqual([
        `Library partly scanned ${fonts.length} fonts indexed across ${families} families. Could not reach 2 folders: /media/usb/Fonts, /mnt/nas/type. Their fonts are kept.`
      ]);
  });

  it('a failed scan shows one toast and the banner; Dismiss adds none', async () => {
    const bridge = appBridge().fail('scan_library', 'database error: disk full');
    session = await openApp({ bridge });
    await settled(session);
    const shown = await recordToasts(session);
    await session.page.getByText('Rescan library').click();
    await session.page.getByRole('alert').getByText('database error: disk full').waitFor();
    await session.screenshot('scan-failed');
    await session.page.getByText('Dismiss').click();
    await session.page.waitForTimeout(300);
    expect(await shown()).toEqual(['Scan failed database error: disk full']);
    expect(await session.page.getByText('Dismiss').count()).toBe(0);
  });
});
