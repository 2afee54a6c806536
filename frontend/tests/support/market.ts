// The Market over a catalogue the test chooses: entries, a paging search reply, and helpers to
// open, remount and read the view.
import type { FontRecord, MarketplaceEntry } from '../../src/lib/client/types';
import type { Session, SessionOptions } from './browser';
import type { Reply } from './fake-bridge';
import { openLibrary } from './library';
import { fixtureRecords } from './browser';

type Args = Record<string, unknown>;

export const VAULT = '/home/user/.local/share/com.zelk.ombrix/vault';

export function marketEntry(family: string, more: Partial<MarketplaceEntry> = {}): MarketplaceEntry {
  return {
    source: 'google',
    id: family.toLowerCase().replace(/[^a-z0-9]+/g, '-'),
    family,
    category: 'sans-serif',
    license: 'OFL',
    weights: [400, 700],
    styles: ['normal'],
    isVariable: false,
    designer: '',
    free: true,
    downloadUrl: '',
    purchaseUrl: '',
    foundry: '',
    price: null,
    popularity: 0,
    ...more
  };
}

// n entries named "Family 0000"…, in catalogue order.
export const numbered = (n: number, from = 0) =>
  Array.from({ length: n }, (_, i) => marketEntry(`Family ${String(from + i).padStart(4, '0')}`));

// Answers marketplace_search pages out of `entries` (offset and limit as sent).
export const pager = (entries: MarketplaceEntry[]) => (a: Args) => {
  const offset = Number(a.offset ?? 0);
  return entries.slice(offset, offset + Number(a.limit ?? 500));
};

export function marketReplies(entries: MarketplaceEntry[], more: Record<string, Reply> = {}): Record<string, Reply> {
  return {
    marketplace_search: pager(entries),
    marketplace_suggest: [],
    marketplace_refresh: entries.length,
    marketplace_pairs: [],
    marketplace_install: { kind: 'installed', count: 1 },
    vault_path: VAULT,
    vault_is_source: true,
    add_vault_source: null,
    add_source: 1,
    toggle_favorite: true,
    list_favorites: [],
    ...more
  };
}

export interface MarketOptions extends SessionOptions {
  entries: MarketplaceEntry[];
  fonts?: FontRecord[];
  replies?: Record<string, Reply>;
  localStorage?: Record<string, string>;
}

export async function openMarket(options: MarketOptions): Promise<Session> {
  const session = await openLibrary({ ...options, fonts: options.fonts ?? fixtureRecords(), replies: marketReplies(options.entries, options.replies) });
  await showMarket(session);
  return session;
}

export async function showMarket(s: Session): Promise<void> {
  await s.page.locator('[data-pillar="marketplace"]').click();
  await s.page.locator('[data-view="marketplace"]').waitFor();
  await s.page.locator('[data-skeletons]').waitFor({ state: 'detached' });
}

// Leaves for the Library and comes back: a fresh instance and a new first search.
export async function remount(s: Session): Promise<void> {
  await s.page.locator('[data-pillar="viewer"]').click();
  await s.page.locator('[data-view="marketplace"]').waitFor({ state: 'detached' });
  await showMarket(s);
}

export const status = (s: Session) => s.page.locator('[data-status-count]').textContent();
export const paging = async (s: Session) => (await s.page.locator('[data-paging]').textContent())?.replace(/\s+/g, ' ').trim();
export const marketCard = (s: Session, key: string) => s.page.locator(`[data-market-card="${key}"]`);
export const searchOffsets = (s: Session) => s.bridge!.callsOf('marketplace_search').map((a) => a.offset);

// Scrolls the results so that their bottom edge is `fromEnd` px above the grid's end.
export async function scrollToGridEnd(s: Session, fromEnd: number): Promise<void> {
  await s.page.locator('[data-market-results]').evaluate((area, gap) => {
    const grid = area.querySelector<HTMLElement>('[data-market-grid]')!;
    area.scrollTop = grid.offsetTop + grid.offsetHeight - gap - area.clientHeight;
    area.dispatchEvent(new Event('scroll'));
  }, fromEnd);
}
