// The Library view over a catalog the test chooses, with helpers to read and drive it.
import type { FontRecord } from '../../src/lib/client/types';
import type { Session, SessionOptions } from './browser';
import { appBridge, openApp, settled } from './app';
import type { FakeBridge, Reply } from './fake-bridge';
import { recordsScript } from './page-catalog';

export interface LibraryOptions extends SessionOptions {
  fonts: FontRecord[];
  // The catalog is `makeFontRecords(generated)`, made inside the page; `fonts` is ignored.
  generated?: number;
  replies?: Record<string, Reply>;
  localStorage?: Record<string, string>;
}

// Organisation data starts empty; tests add what they need.
export function libraryBridge(fonts: FontRecord[], replies: Record<string, Reply> = {}): FakeBridge {
  const families = new Map<string, number>();
  for (const f of fonts) families.set(f.familyName, (families.get(f.familyName) ?? 0) + 1);
  return appBridge({
    replies: {
      list_fonts: fonts,
      list_families: [...families],
      list_collections: [],
      list_tags: [],
      list_favorites: [],
      list_active_fonts: [],
      list_collection_fonts: [],
      ...replies
    }
  });
}

export async function openLibrary(options: LibraryOptions): Promise<Session> {
  const bridge = libraryBridge(options.generated ? [] : options.fonts, options.replies);
  if (options.generated) {
    const prelude = await recordsScript();
    // Made once and answered page by page, as the native side answers.
    bridge.replyInPage(
      'list_fonts',
      `(args) => {
        const all = (window.zelkGenerated ??= zelkRecords.makeFontRecords(${options.generated}));
        const offset = args.offset ?? 0;
        return all.slice(offset, offset + (args.limit ?? 500));
      }`,
      prelude
    );
  }
  const session = await openApp({ ...options, bridge });
  await settled(session);
  await session.page.locator('[data-font-grid]').waitFor();
  return session;
}

export const cards = (s: Session) => s.page.locator('[data-font-card]');
export const cardIds = (s: Session) => s.page.$$eval('[data-font-card]', (els) => els.map((e) => e.getAttribute('data-font-card')!));
export const card = (s: Session, id: string) => s.page.locator(`[data-font-card="${id}"]`);
export const title = (s: Session) => s.page.locator('[data-library-title]').textContent();
export const toastTexts = async (s: Session) =>
  (await s.page.locator('[data-sonner-toast]').allTextContents()).map((t) => t.replace(/\s+/g, ' ').trim());
// Every toast shown from now on, in order, read whether or not it is still up: a toast leaves
// after a few seconds, which a loaded machine can spend between two looks.
export async function recordToasts(s: Session): Promise<() => Promise<string[]>> {
  await s.page.evaluate(() => {
    const shown: Element[] = [];
    (window as unknown as { zelkToastsShown: Element[] }).zelkToastsShown = shown;
    new MutationObserver((records) => {
      for (const added of records.flatMap((r) => [...r.addedNodes]))
        if (added instanceof Element)
          for (const toast of [added, ...added.querySelectorAll('[data-sonner-toast]')])
            if (toast.matches('[data-sonner-toast]') && !shown.includes(toast)) shown.push(toast);
    }).observe(document.body, { childList: true, subtree: true });
  });
  return () =>
    s.page.evaluate(() =>
      (window as unknown as { zelkToastsShown: Element[] }).zelkToastsShown.map((t) => t.textContent!.replace(/\s+/g, ' ').trim())
    );
}
// The kinds (success, warning, error…) of the toasts `recordToasts` has seen, in order.
export const recordedToastKinds = (s: Session) =>
  s.page.evaluate(() => (window as unknown as { zelkToastsShown: Element[] }).zelkToastsShown.map((t) => t.getAttribute('data-type')));
export const rail = (s: Session) => s.page.locator('[data-collections-rail]');

// The grid draws only the rows in view: scrolls the font's row in (the grid lists `list` in
// order) and answers its card.
export async function cardInView(s: Session, list: FontRecord[], id: string) {
  const grid = s.page.getByRole('grid', { name: 'Font library' });
  const columns = Number(await grid.getAttribute('data-columns'));
  const row = Math.floor(list.findIndex((f) => f.id === id) / columns);
  await grid.evaluate((el, top) => (el.scrollTop = top), row * 170);
  const found = card(s, id);
  await found.waitFor();
  return found;
}
