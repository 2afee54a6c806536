import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { emptyState, HIDDEN_COPY_KEY, overlayState, WebStateStore, WRITE_DELAY_MS } from '$lib/client/web/state';

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  localStorage.clear();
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

  it('a write lost as the page goes is taken from the copy made on hiding at the next open', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await WebStateStore.open();
    store.flushOnPageHide(window);
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementationOnce(() => {
      throw new DOMException('The page went away', 'AbortError');
    });
    store.state.favorites.push('late');
    store.changed();
    window.dispatchEvent(new Event('pagehide'));
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(JSON.parse(localStorage.getItem(HIDDEN_COPY_KEY)!).favorites).toEqual(['late']);
    expect((await reopened()).favorites).toEqual(['late']);
    expect(localStorage.getItem(HIDDEN_COPY_KEY)).toBeNull();
    expect((await reopened()).favorites).toEqual(['late']);
  });

  it('the copy goes once its write is stored, and one that is not JSON is dropped', async () => {
    const store = await WebStateStore.open();
    store.flushOnPageHide(window);
    store.state.favorites.push('a');
    store.changed();
    window.dispatchEvent(new Event('pagehide'));
    await vi.waitFor(() => expect(localStorage.getItem(HIDDEN_COPY_KEY)).toBeNull());
    store.state.favorites.push('b');
    store.changed();
    await store.flush();
    expect((await reopened()).favorites).toEqual(['a', 'b']);

    localStorage.setItem(HIDDEN_COPY_KEY, '{"favorites":');
    expect((await reopened()).favorites).toEqual(['a', 'b']);
    expect(localStorage.getItem(HIDDEN_COPY_KEY)).toBeNull();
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
