import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { dropEarlyReplies, earlyKey } from '$lib/client/early';
import { FIRST_PAGE } from '$lib/stores/library.svelte';
import { LOCALE_SETTING } from '$lib/i18n';
import { ONBOARDING_SETTING } from '$lib/shell/onboarding-steps';
import { SETTING_DEFAULTS } from '$lib/stores/settings.svelte';
import { getSetting, listFonts } from '$lib/client/commands';
import { installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

// The document's own first script, run as the page would run it.
const html = readFileSync(path.resolve('src/app.html'), 'utf8');
const earlyScript = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]).find((s) => s.includes('__ZELK_EARLY__'));
const runEarlyScript = () => new Function(earlyScript!)();

let bridge: UnitBridge | undefined;
afterEach(() => {
  dropEarlyReplies();
  bridge?.remove();
  bridge = undefined;
});

function install() {
  bridge = installUnitBridge({
    list_fonts: ({ limit }: Record<string, unknown>) => [{ id: `first ${limit}` }],
    get_setting: ({ key }: Record<string, unknown>) => {
      if (key === 'themeId') throw 'database error: disk I/O error';
      return `stored ${key}`;
    }
  });
  runEarlyScript();
  bridge.calls.length = 0;
  return bridge;
}

describe('early replies', () => {
  it('asks what start-up reads: the first catalog page and every setting read before the first view', () => {
    install();
    const keys = [
      earlyKey('list_fonts', { limit: FIRST_PAGE }),
      ...[...Object.keys(SETTING_DEFAULTS), ONBOARDING_SETTING, LOCALE_SETTING].map((key) => earlyKey('get_setting', { key }))
    ];
    expect(Object.keys(window.__ZELK_EARLY__ ?? {}).sort()).toEqual(keys.sort());
  });

  it('hands each reply to the first same call only; the next one asks the bridge', async () => {
    const b = install();
    await expect(listFonts({ limit: FIRST_PAGE })).resolves.toEqual([{ id: `first ${FIRST_PAGE}` }]);
    expect(b.calls).toEqual([]);
    await listFonts({ limit: FIRST_PAGE });
    await listFonts({ limit: 50000 });
    expect(b.calls).toEqual([
      { command: 'list_fonts', args: { limit: FIRST_PAGE } },
      { command: 'list_fonts', args: { limit: 50000 } }
    ]);
  });

  it('passes a failed reply on as the failure the bridge gave', async () => {
    install();
    await expect(getSetting('themeId')).rejects.toBe('database error: disk I/O error');
    await expect(getSetting('sampleText')).resolves.toBe('stored sampleText');
  });

  it('asks the bridge once start-up has dropped what was left', async () => {
    const b = install();
    dropEarlyReplies();
    await getSetting('sampleText');
    expect(b.calls).toEqual([{ command: 'get_setting', args: { key: 'sampleText' } }]);
  });

  it('asks nothing without the bridge', () => {
    runEarlyScript();
    expect(window.__ZELK_EARLY__).toBeUndefined();
  });
});
