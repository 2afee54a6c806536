// The catalogue fetched once per page (retried after a failure) and the records built from it.
import { hayMatches, searchHay, searchKey } from '../font-search';
import type { FontFilters, FontRecord } from '../types';
import { buildRecords, marketplaceEntry, webFamilies, type WebFamily, type WebMarketplaceEntry } from './catalogue';
import { CATALOGUE_API } from './hosts';
import { seededOrder } from './seeded';
import { representatives } from './analysis';

export type Fetcher = (url: string, init?: RequestInit) => Promise<Response>;

export interface CatalogueIndex {
  records: FontRecord[];
  byId: Map<string, FontRecord>;
}

export class WebCatalogue {
  private families: Promise<WebFamily[]> | null = null;
  private index: Promise<CatalogueIndex> | null = null;

  constructor(private readonly fetcher: Fetcher = (url, init) => fetch(url, init)) {}

  // A failed load is forgotten, so the next command fetches again.
  load(fresh = false): Promise<WebFamily[]> {
    if (fresh || !this.families) {
      const loading = this.fetchFamilies();
      this.families = loading;
      loading.catch(() => {
        if (this.families === loading) this.families = null;
      });
    }
    return this.families;
  }

  private async fetchFamilies(): Promise<WebFamily[]> {
    const response = await this.fetcher(`${CATALOGUE_API}/v1/fonts`, { headers: { Accept: 'application/json' } });
    if (!response.ok) throw new Error(`Fontsource API returned ${response.status}`);
    return webFamilies(await response.json());
  }

  // Scans and marketplace refreshes start over from a fresh list.
  async reload(): Promise<WebFamily[]> {
    this.index = null;
    return this.load(true);
  }

  records(): Promise<CatalogueIndex> {
    if (!this.index) {
      const building = this.load().then((families) => {
        const records = buildRecords(families, new Date().toISOString());
        return { records, byId: new Map(records.map((r) => [r.id, r])) };
      });
      this.index = building;
      building.catch(() => {
        if (this.index === building) this.index = null;
      });
    }
    return this.index;
  }

  async font(id: string): Promise<FontRecord> {
    const found = (await this.records()).byId.get(id);
    if (!found) throw new Error(`Font not found: ${id}`);
    return found;
  }
}

export function listFonts(records: FontRecord[], q: FontFilters): FontRecord[] {
  const key = searchKey(q.query ?? '');
  const exact = (v: string | undefined) => (v ?? '').trim();
  const [category, family, licence] = [exact(q.category), exact(q.family), exact(q.licenseType)];
  const hits = records.filter(
    (r) =>
      (category === '' || r.category === category) &&
      (family === '' || r.familyName === family) &&
      (licence === '' || r.licenseType === licence) &&
      (key === '' || hayMatches(searchHay(r), key))
  );
  const offset = q.offset ?? 0;
  return q.limit === undefined ? hits.slice(offset) : hits.slice(offset, offset + q.limit);
}

// The week's picks: the same all week in every browser, one record per family.
export function weeklyPicks(records: FontRecord[], now: Date, exclude: string[], limit: number): FontRecord[] {
  const yearStart = new Date(now.getFullYear(), 0, 1);
  const week = Math.floor((now.getTime() - yearStart.getTime()) / (7 * 86_400_000));
  const skip = new Set(exclude);
  const candidates = representatives(records).filter((r) => !skip.has(r.id));
  return seededOrder(candidates, `discover-${now.getFullYear()}-${week}`).slice(0, limit);
}

export function familyCounts(records: FontRecord[]): [string, number][] {
  const counts = new Map<string, number>();
  for (const r of records) counts.set(r.familyName, (counts.get(r.familyName) ?? 0) + 1);
  return [...counts.entries()].sort((a, b) => a[0].localeCompare(b[0]));
}

// Licence types as the user sees them: an override they set wins over the catalogue's own.
export function licenceTypeCounts(records: FontRecord[], overrides: Record<string, string>): [string, number][] {
  const counts = new Map<string, number>();
  for (const r of records) {
    const type = overrides[r.id] ?? r.licenseType ?? 'unknown';
    counts.set(type, (counts.get(type) ?? 0) + 1);
  }
  return [...counts.entries()].sort((a, b) => b[1] - a[1]);
}

export function styleDuplicates(records: FontRecord[]): { key: string; kind: 'near'; fonts: FontRecord[] }[] {
  const groups = new Map<string, FontRecord[]>();
  for (const r of records) {
    const key = `${r.familyName}|${r.subfamilyName}`.toLowerCase();
    groups.set(key, [...(groups.get(key) ?? []), r]);
  }
  return [...groups.entries()].filter(([, fonts]) => fonts.length >= 2).map(([key, fonts]) => ({ key, kind: 'near', fonts }));
}

export function marketplaceSearch(
  families: WebFamily[],
  q: { query?: string; sourceFilter?: string; limit?: number; offset?: number }
): WebMarketplaceEntry[] {
  const text = (q.query ?? '').trim().toLowerCase();
  const source = (q.sourceFilter ?? '').trim();
  const offset = q.offset ?? 0;
  return families
    .filter((f) => (text === '' || f.family.toLowerCase().includes(text)) && (source === '' || f.source === source))
    .slice(offset, offset + (q.limit ?? 200))
    .map(marketplaceEntry);
}
