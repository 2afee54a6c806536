import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { commandTable, type CommandName } from '$lib/client/command-table';
import { WebOrganisation } from '$lib/client/web/organisation';
import { SettingSealer } from '$lib/client/web/secret';
import type { WebServices } from '$lib/client/web/services';
import { WebStateStore } from '$lib/client/web/state';

let store: WebStateStore;
let services: WebServices;
// Runs the page's route of a command over the stored data alone.
const run = async (command: CommandName, args: Record<string, unknown> = {}) => {
  const answer = commandTable[command].web;
  if (answer.kind !== 'route') throw new Error(`${command} has no route in the page`);
  return answer.run(services, args, command);
};

beforeEach(async () => {
  globalThis.indexedDB = new IDBFactory();
  store = await WebStateStore.open();
  services = { store, org: new WebOrganisation(store, new SettingSealer(store.db)) } as WebServices;
});

describe('collections and tags by handle', () => {
  it('lists root collections for an unknown handle and adds nothing through it', async () => {
    const parent = await run('create_collection', { name: 'Work' });
    const child = await run('create_collection', { name: 'Sub', parentId: parent, collectionType: 'smart', ruleJson: 5 });
    expect(await run('list_collections', { parentId: 999 })).toEqual([{ id: parent, name: 'Work', type: 'static', parentId: null, ruleJson: null }]);
    expect(await run('list_collections', { parentId: parent })).toEqual([{ id: child, name: 'Sub', type: 'smart', parentId: parent, ruleJson: null }]);
    expect(await run('add_fonts_to_collection', { collectionId: 999, fontIds: ['a'] })).toBe(0);
    expect(await run('add_fonts_to_collection', { collectionId: parent, fontIds: ['a', 'b', 'a'] })).toBe(2);
  });

  it('frees the children of a deleted collection', async () => {
    const parent = await run('create_collection', { name: 'Work' });
    const child = await run('create_collection', { name: 'Sub', parentId: parent });
    await run('delete_collection', { id: parent });
    expect(await run('list_collections')).toEqual([{ id: child, name: 'Sub', type: 'static', parentId: null, ruleJson: null }]);
    expect(Object.keys(store.state.collectionFonts)).toHaveLength(1);
  });

  it('makes a new tag for a repeated name and defaults its colour', async () => {
    const first = await run('create_tag', { name: 'bold', color: '#ff0000' });
    const second = await run('create_tag', { name: 'bold', color: '' });
    expect(await run('list_tags')).toEqual([
      { id: first, name: 'bold', color: '#ff0000' },
      { id: second, name: 'bold', color: '#8b8b8b' }
    ]);
    expect(await run('apply_tag_to_fonts', { tagId: second, fontIds: ['a', 'b'] })).toBe(2);
    expect(await run('apply_tag_to_fonts', { tagId: 404, fontIds: ['a'] })).toBe(0);
    await run('delete_tag', { id: second });
    expect(await run('list_tags_for_font', { fontId: 'a' })).toEqual([]);
  });
});

describe('profiles, favorites and settings', () => {
  it('keeps two profiles saved with empty ids apart', async () => {
    const now = vi.spyOn(Date, 'now');
    now.mockReturnValue(1000);
    await run('save_activation_profile', { profile: { id: '', name: 'A', fontIds: [], scope: 'session' } });
    now.mockReturnValue(2000);
    await run('save_activation_profile', { profile: { id: '', name: 'B', fontIds: [], scope: 'session' } });
    now.mockRestore();
    const profiles = (await run('list_activation_profiles')) as { id: string }[];
    expect(profiles.map((p) => p.id)).toEqual(['profile-1000', 'profile-2000']);
  });

  it('toggles favorites and keeps the most recent views first', async () => {
    expect(await run('toggle_favorite', { fontId: 'a' })).toBe(true);
    expect(await run('toggle_favorite', { fontId: 'a' })).toBe(false);
    for (const id of ['a', 'b', 'a']) await run('mark_font_viewed', { fontId: id });
    expect(await run('list_recently_viewed', { limit: 1 })).toEqual(['a']);
    expect(await run('list_recently_viewed')).toEqual(['a', 'b']);
  });

  it('seals the identification key and reads a plain one stored earlier', async () => {
    await run('set_setting', { input: { key: 'fontIdApiKey', value: 'sk-secret' } });
    expect(JSON.stringify(store.state)).not.toContain('sk-secret');
    expect(await run('get_setting', { key: 'fontIdApiKey' })).toBe('sk-secret');
    store.state.settings.fontIdApiKey = 'plain-old';
    expect(await run('get_setting', { key: 'fontIdApiKey' })).toBe('plain-old');
    expect(await run('get_setting', { key: 'missing' })).toBeNull();
  });

  it('clears the library list and active fonts only', async () => {
    await run('toggle_favorite', { fontId: 'a' });
    await run('set_setting', { input: { key: 'theme', value: 'dark' } });
    store.state.active = ['a'];
    await run('clear_library');
    expect([store.state.favorites, store.state.settings, store.state.active]).toEqual([['a'], { theme: 'dark' }, []]);
  });
});
