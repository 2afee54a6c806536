import { afterEach, describe, expect, it } from 'vitest';
import { FakeBridge } from '../../support/fake-bridge';
import { fixtureRecords, type Session } from '../../support/browser';
import { openHarness } from '../../support/harness';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

describe('command client in chromium', () => {
  it('sends commands to the bridge; a rejection arrives as plain text', async () => {
    const bridge = new FakeBridge({ library_stats: { fonts: 3, families: 2 } }).fail('get_font', 'font not found: nope');
    session = await openHarness({ bridge });
    const result = await session.page.evaluate(async () => {
      const h = window.zelkHarness;
      const stats = await h.libraryStats();
      const rejection = await h.getFont('nope').catch((e: unknown) => ({ type: typeof e, text: String(e) }));
      return { native: h.isNativeApp(), stats, rejection };
    });
    expect(result).toEqual({
      native: true,
      stats: { fonts: 3, families: 2 },
      rejection: { type: 'string', text: 'font not found: nope' }
    });
    expect(bridge.calls.map((c) => [c.command, c.args])).toEqual([
      ['library_stats', {}],
      ['get_font', { id: 'nope' }]
    ]);
  });

  it('without the bridge a call reaches the in-browser back end, loaded on first use', async () => {
    session = await openHarness({ bridge: null });
    const before = session.requests.length;
    const error = await session.page.evaluate(() =>
      window.zelkHarness.invokeCommand('ping').catch((e: Error & { command?: string }) => ({
        name: e.name,
        message: e.message,
        command: e.command
      }))
    );
    expect(error).toEqual({
      name: 'UnsupportedOnWebError',
      message: '"ping" has no web implementation. It is available in the ZELK desktop app.',
      command: 'ping'
    });
    expect(session.requests.slice(before).some((url) => url.includes('backend'))).toBe(true);
  });

  it('a bridge defined after load counts from the next call on', async () => {
    const bridge = new FakeBridge({ ping: 'pong' });
    session = await openHarness({ bridge: { later: bridge } });
    const flags = () =>
      session!.page.evaluate(() => [window.zelkHarness.hasCapability('activation'), window.zelkHarness.isNativeApp()]);
    expect(await flags()).toEqual([false, false]);
    await bridge.installLater();
    expect(await flags()).toEqual([true, true]);
    expect(await session.page.evaluate(() => window.zelkHarness.invokeCommand('ping'))).toBe('pong');
  });

  it('events reach listeners until they unlisten', async () => {
    const bridge = new FakeBridge();
    session = await openHarness({ bridge });
    await session.page.evaluate(async () => {
      const seen: unknown[] = [];
      (window as unknown as { seen: unknown[] }).seen = seen;
      const stop = await window.zelkHarness.onScanProgress((p) => seen.push(p));
      (window as unknown as { stop: () => void }).stop = stop;
    });
    await bridge.emit('scan://progress', { scanned: 1, added: 0, updated: 0, total: 2, currentPath: '/a.ttf' });
    await session.page.evaluate(() => (window as unknown as { stop: () => void }).stop());
    await bridge.emit('scan://progress', { scanned: 2, added: 0, updated: 0, total: 2, currentPath: '/b.ttf' });
    expect(await session.page.evaluate(() => (window as unknown as { seen: unknown[] }).seen)).toEqual([
      { scanned: 1, added: 0, updated: 0, total: 2, currentPath: '/a.ttf' }
    ]);
    expect(bridge.callsOf('plugin:event|unlisten')).toEqual([{ event: 'scan://progress', eventId: 1 }]);
  });

  it('a preview face loads from the asset URL and sets the text in the font', async () => {
    const font = fixtureRecords().find((f) => f.path.endsWith('/static.ttf'))!;
    session = await openHarness();
    const result = await session.page.evaluate(async ({ id, path }) => {
      const h = window.zelkHarness;
      const sample = document.getElementById('sample')!;
      sample.textContent = 'Aafloss Aafloss Aafloss';
      sample.style.fontFamily = 'monospace';
      sample.style.fontSize = '40px';
      sample.style.display = 'inline-block';
      const fallback = sample.getBoundingClientRect().width;
      const family = h.ensurePreviewFace(id, path);
      sample.style.fontFamily = `"${family}", monospace`;
      await document.fonts.load(`40px "${family}"`, sample.textContent!);
      await document.fonts.ready;
      const loaded = [...document.fonts].some((f) => f.family === family && f.status === 'loaded');
      return { family, loaded, fallback, width: sample.getBoundingClientRect().width };
    }, font);
    expect(result.family).toBe(`zelk-${font.id.replace(/[^A-Za-z0-9_-]/g, '-')}`);
    expect(result.loaded).toBe(true);
    expect(result.width).not.toBeCloseTo(result.fallback, 0);
  });
});
