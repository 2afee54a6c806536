// The user's data in the browser: one object, kept in memory and written whole to IndexedDB.
import { openDB, type IDBPDatabase } from 'idb';

export interface WebCollection {
  id: string;
  name: string;
  type: 'static' | 'smart';
  parentId: string | null;
  ruleJson: string | null;
}

export interface WebTag {
  id: string;
  name: string;
  color: string;
}

export interface WebState {
  library: string[];
  active: string[];
  favorites: string[];
  collections: WebCollection[];
  collectionFonts: Record<string, string[]>;
  tags: WebTag[];
  fontTags: Record<string, string[]>;
  settings: Record<string, string>;
  recentlyViewed: string[];
  licenses: Record<string, string>;
  sampleText: string;
}

export const DB_NAME = 'zelk-web';
export const STATE_STORE = 'state';
export const STATE_KEY = 'app-state';
export const WRITE_DELAY_MS = 120;
// Chromium drops a database write begun while the page goes away, but keeps local storage: a
// pending state is copied there on hiding and laid over the database at the next open.
export const HIDDEN_COPY_KEY = 'zelk-web-pending';

export function emptyState(): WebState {
  return {
    library: [],
    active: [],
    favorites: [],
    collections: [],
    collectionFonts: {},
    tags: [],
    fontTags: {},
    settings: {},
    recentlyViewed: [],
    licenses: {},
    sampleText: ''
  };
}

// A stored or imported object laid over the empty state; fields of the wrong kind stay empty.
export function overlayState(stored: unknown): WebState {
  const state = emptyState();
  if (stored === null || typeof stored !== 'object' || Array.isArray(stored)) return state;
  const source = stored as Record<string, unknown>;
  for (const key of Object.keys(state) as (keyof WebState)[]) {
    const value = source[key];
    const empty = state[key];
    if (Array.isArray(empty) ? Array.isArray(value) : typeof value === typeof empty && value !== null && !Array.isArray(value))
      (state as unknown as Record<string, unknown>)[key] = value;
  }
  return state;
}

// "<prefix>-<time in ms, base 36>-<six random base-36 characters>"
export function textId(prefix: string, now = Date.now()): string {
  let tail = '';
  for (let i = 0; i < 6; i++) tail += Math.floor(Math.random() * 36).toString(36);
  return `${prefix}-${now.toString(36)}-${tail}`;
}

export async function openWebDb(): Promise<IDBPDatabase | null> {
  try {
    if (typeof indexedDB === 'undefined') return null;
    return await openDB(DB_NAME, 1, {
      upgrade(db) {
        if (!db.objectStoreNames.contains(STATE_STORE)) db.createObjectStore(STATE_STORE);
      }
    });
  } catch {
    return null;
  }
}

function hiddenCopy(): string | null {
  try {
    return localStorage.getItem(HIDDEN_COPY_KEY);
  } catch {
    return null;
  }
}

function keepHiddenCopy(text: string): void {
  try {
    localStorage.setItem(HIDDEN_COPY_KEY, text);
  } catch {
    // Without local storage only the database write is left.
  }
}

// Only the copy of what was just stored goes: a newer one still waits for its own write.
function dropHiddenCopy(stored: string): void {
  try {
    if (localStorage.getItem(HIDDEN_COPY_KEY) === stored) localStorage.removeItem(HIDDEN_COPY_KEY);
  } catch {
    // Nothing was kept.
  }
}

// Changes arm one timer; whatever changed while it ran goes out in a single write.
export class WebStateStore {
  state: WebState = emptyState();
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(readonly db: IDBPDatabase | null) {}

  static async open(): Promise<WebStateStore> {
    const store = new WebStateStore(await openWebDb());
    if (store.db) {
      try {
        store.state = overlayState(await store.db.get(STATE_STORE, STATE_KEY));
      } catch {
        // An unreadable record leaves the empty state; the next write replaces it.
      }
      const copy = hiddenCopy();
      if (copy !== null) await store.takeHiddenCopy(copy);
    }
    return store;
  }

  private async takeHiddenCopy(copy: string): Promise<void> {
    try {
      this.state = overlayState(JSON.parse(copy));
      await this.db!.put(STATE_STORE, JSON.parse(copy), STATE_KEY);
      dropHiddenCopy(copy);
    } catch (err) {
      // A copy that is not JSON is of no use; one that could not be stored is tried again next time.
      if (err instanceof SyntaxError) dropHiddenCopy(copy);
    }
  }

  changed(): void {
    if (this.timer !== null) return;
    this.timer = setTimeout(() => void this.flush(), WRITE_DELAY_MS);
  }

  get pending(): boolean {
    return this.timer !== null;
  }

  async flush(): Promise<void> {
    if (this.timer === null) return;
    clearTimeout(this.timer);
    this.timer = null;
    if (!this.db) return;
    const text = JSON.stringify(this.state);
    try {
      await this.db.put(STATE_STORE, JSON.parse(text), STATE_KEY);
      dropHiddenCopy(text);
    } catch (err) {
      console.error('[ZELK] persisting web state failed:', err);
    }
  }

  // A page closed right after a change would otherwise lose it.
  flushOnPageHide(target: Window): void {
    const hide = () => {
      if (this.pending && this.db) keepHiddenCopy(JSON.stringify(this.state));
      void this.flush();
    };
    target.addEventListener('pagehide', hide);
    target.document.addEventListener('visibilitychange', () => {
      if (target.document.visibilityState === 'hidden') hide();
    });
  }
}
