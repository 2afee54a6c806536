import { afterEach, describe, expect, it, vi } from 'vitest';
import { platform } from '$lib/client/platform';
import { hasCapability, isNativeApp } from '$lib/client/capabilities';
import { UnsupportedOnWebError } from '$lib/client/errors';
import { invokeCommand } from '$lib/client/invoke';
import { installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

let bridge: UnitBridge | undefined;
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
  vi.restoreAllMocks();
});

describe('openExternal', () => {
  // [url, what opens in the browser (null: nothing, a warning instead)]
  it.each([
    ['https://example.org/a?b=1', 'https://example.org/a?b=1', null],
    ['docs/help.html', `${new URL('docs/help.html', window.location.href).href}`, null],
    ['mailto:someone@example.org', null, '[ZELK] refusing to open non-http(s) URL:'],
    ['file:///etc/passwd', null, '[ZELK] refusing to open non-http(s) URL:'],
    ['http://[::1', null, '[ZELK] refusing to open malformed URL:'],
    ['', null, null]
  ])('%s', async (url, opened, warning) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await platform.openExternal(url);
    if (opened) expect(open).toHaveBeenCalledWith(opened, '_blank', 'noopener,noreferrer');
    else expect(open).not.toHaveBeenCalled();
    if (warning) expect(warn).toHaveBeenCalledWith(warning, url);
    else expect(warn).not.toHaveBeenCalled();
  });

  it('goes to the opener plug-in in the desktop app, never for other schemes', async () => {
    bridge = installUnitBridge({ 'plugin:opener|open_url': null });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await platform.openExternal('mailto:x@example.org');
    await platform.openExternal('https://example.org');
    expect(bridge.calls).toEqual([{ command: 'plugin:opener|open_url', args: { url: 'https://example.org/' } }]);
  });
});

describe('choosers', () => {
  it('in a browser: no folder, the default save path, no directory picker', async () => {
    expect(await platform.openDirectory('Pick')).toBeNull();
    expect(await platform.savePath('zelk-backup.json', [{ name: 'JSON', extensions: ['json'] }])).toBe('zelk-backup.json');
    const appended = vi.spyOn(document.body, 'append');
    expect(await platform.openFiles({ directory: true })).toEqual([]);
    expect(appended).not.toHaveBeenCalled();
  });

  it('in the app: dialog replies become chooser entries', async () => {
    bridge = installUnitBridge({
      'plugin:dialog|open': (args: Record<string, unknown>) => (args.multiple ? ['/a', '/b'] : args.directory ? '/d' : null),
      'plugin:dialog|save': null
    });
    expect(await platform.openFiles({ multiple: true })).toEqual([{ path: '/a', file: null }, { path: '/b', file: null }]);
    expect(await platform.openFile({ multiple: true })).toBeNull();
    expect(await platform.openDirectory('Pick')).toBe('/d');
    expect(await platform.savePath('x.json')).toBeNull();
    expect(bridge.calls[0].args).toEqual({ title: undefined, multiple: true, directory: false, filters: [] });
  });
});

describe('routing', () => {
  it('follows the bridge at every call', async () => {
    expect(isNativeApp()).toBe(false);
    expect(hasCapability('localLibrary')).toBe(false);
    expect(hasCapability('marketplace')).toBe(true);
    const web = (await invokeCommand('ping').catch((e) => e)) as UnsupportedOnWebError;
    expect(web).toBeInstanceOf(UnsupportedOnWebError);
    expect(web.message).toBe('"ping" has no web implementation. It is available in the ZELK desktop app.');
    bridge = installUnitBridge({ ping: 'pong' });
    expect(hasCapability('localLibrary')).toBe(true);
    expect(await invokeCommand('ping')).toBe('pong');
    bridge.replies.set('ping', () => {
      throw 'font not found: x';
    });
    expect(await invokeCommand('ping').catch((e) => e)).toBe('font not found: x');
  });
});
