import { afterEach, describe, expect, it } from 'vitest';
import { SettingsStore, SETTING_DEFAULTS } from '$lib/stores/settings.svelte';
import { installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

let bridge: UnitBridge | undefined;
afterEach(() => bridge?.remove());

async function loadWith(stored: Record<string, string | null>) {
  bridge = installUnitBridge({ get_setting: ({ key }: Record<string, unknown>) => stored[key as string] ?? null });
  const store = new SettingsStore();
  await store.load();
  return store;
}

describe('settings store', () => {
  it.each([
    ['abc', 28],
    ['0', 28],
    ['-3', 28],
    ['36', 36]
  ])('previewSize %j reads as %d', async (text, size) => {
    expect((await loadWith({ previewSize: text })).previewSize).toBe(size);
  });

  it.each([
    ['organizer', 'viewer'],
    ['lab', 'lab'],
    ['', 'viewer']
  ])('lastPillar %j reads as %j', async (text, pillar) => {
    expect((await loadWith({ lastPillar: text })).lastPillar).toBe(pillar);
  });

  it('reads the keys in order and stops at the first failing read', async () => {
    bridge = installUnitBridge({
      get_setting: ({ key }: Record<string, unknown>) => {
        if (key === 'lastPillar') throw 'database error: disk I/O error';
        return { sampleText: 'Hello', previewSize: '40', activationScope: 'permanent' }[key as string] ?? null;
      }
    });
    const store = new SettingsStore();
    await store.load();
    expect(bridge.calls.map((c) => c.args.key)).toEqual(['sampleText', 'previewSize', 'lastPillar']);
    expect([store.sampleText, store.previewSize]).toEqual(['Hello', 40]);
    expect([store.lastPillar, store.activationScope, store.fontIdApiKey, store.sidebarFontId, store.themeId]).toEqual([
      SETTING_DEFAULTS.lastPillar, SETTING_DEFAULTS.activationScope, '', '', 'rose'
    ]);
    expect(store.loaded).toBe(true);
  });

  it('save writes the key and swallows a failure', async () => {
    bridge = installUnitBridge({ set_setting: () => { throw 'database error: read only'; } });
    await expect(new SettingsStore().save('themeId', 'ocean')).resolves.toBeUndefined();
    expect(bridge.calls[0].args).toEqual({ input: { key: 'themeId', value: 'ocean' } });
  });
});
