import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it } from 'vitest';
import { redactKey, SettingSealer } from '$lib/client/web/secret';
import { openWebDb, STATE_STORE } from '$lib/client/web/state';

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

describe('identification key at rest', () => {
  it('stores no plain text and opens again in a later page', async () => {
    const db = await openWebDb();
    const sealed = await new SettingSealer(db).seal('sk-live-123');
    const again = await new SettingSealer(db).seal('sk-live-123');
    expect(sealed).not.toContain('sk-live-123');
    expect(again).not.toBe(sealed);
    expect(await new SettingSealer(await openWebDb()).open(sealed)).toBe('sk-live-123');
  });

  it('keeps its key in the database where it cannot be read out', async () => {
    const db = await openWebDb();
    await new SettingSealer(db).seal('k');
    const keys = await db!.getAllKeys(STATE_STORE);
    expect(keys).toContain('settings-key');
    const key = await db!.get(STATE_STORE, 'settings-key');
    expect(key.extractable).toBe(false);
    await expect(crypto.subtle.exportKey('raw', key)).rejects.toThrow();
  });

  it('reads a value stored in clear unchanged and works without a database', async () => {
    expect(await new SettingSealer(await openWebDb()).open('plain-key')).toBe('plain-key');
    const memory = new SettingSealer(null);
    expect(await memory.open(await memory.seal('m'))).toBe('m');
  });

  it.each([
    ['failed for sk-1 with sk-1', 'sk-1', 'failed for [redacted] with [redacted]'],
    ['no key here', 'sk-1', 'no key here'],
    ['anything', '', 'anything']
  ])('redacts %j', (message, key, shown) => {
    expect(redactKey(message, key)).toBe(shown);
  });
});
