import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emptyState, overlayState, WebStateStore, WRITE_DELAY_MS } from '$lib/client/web/state';

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const reopened = async () => (await WebStateStore.open()).state;

describe('stored state', () => {
  it('starts empty in a fresh profile', async () => {
    expect((await WebStateStore.open()).state).toEqual(emptyState());
  });

  it('lays a stored object over the empty state, ignoring fields of the wrong kind', () => {
    const state = overlayState({ favorites: ['a'], tags: 'x', settings: [], sampleText: 5, licenses: null, extra: 1 });
    expect(state).toEqual({ ...emptyState(), favorites: ['a'] });
    expect(overlayState('junk')).toEqual(emptyState());
  });

  it('writes several changes in one transaction after the delay', async () => {
    const put = vi.spyOn(IDBObjectStore.prototype, 'put');
    const store = await WebStateStore.open();
    store.state.favorites.push('a');
    store.changed();
    store.state.favorites.push('b');
    store.changed();
    store.state.settings.theme = 'dark';
    store.changed();
    await vi.advanceTimersByTimeAsync(WRITE_DELAY_MS - 1);
    expect(put).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(async () => expect((await reopened()).favorites).toEqual(['a', 'b']));
    expect(put).toHaveBeenCalledTimes(1);
    expect((await reopened()).settings).toEqual({ theme: 'dark' });
  });

  it('writes a pending change when the page is hidden', async () => {
    const store = await WebStateStore.open();
    store.flushOnPageHide(window);
    store.state.favorites.push('late');
    store.changed();
    window.dispatchEvent(new Event('pagehide'));
    expect(store.pending).toBe(false);
    await vi.waitFor(async () => expect((await reopened()).favorites).toEqual(['late']));
  });

  it('keeps working in memory without IndexedDB', async () => {
    vi.stubGlobal('indexedDB', undefined);
    const store = await WebStateStore.open();
    store.state.favorites.push('a');
    store.changed();
    await store.flush();
    expect(store.db).toBeNull();
    expect(store.state.favorites).toEqual(['a']);
    vi.unstubAllGlobals();
  });

  it('reports a failed write on the console and keeps the state', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await WebStateStore.open();
    store.db!.close();
    store.state.favorites.push('a');
    store.changed();
    await store.flush();
    expect(error).toHaveBeenCalledWith('[ZELK] persisting web state failed:', expect.anything());
    expect(store.state.favorites).toEqual(['a']);
  });
});
