// The catalogue fetched once per page (retried after a failure) and the records built from it.
import type { FontRecord } from '../types';
import { buildRecords, webFamilies, type WebFamily } from './catalogue';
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

export interface FontQuery {
  query?: string;
  category?: string;
  family?: string;
  licenseType?: string;
  limit?: number;
  offset?: number;
}

export function listFonts(records: FontRecord[], q: FontQuery): FontRecord[] {
  const text = (q.query ?? '').trim().toLowerCase();
  const exact = (v: string | undefined) => (v ?? '').trim();
  const [category, family, licence] = [exact(q.category), exact(q.family), exact(q.licenseType)];
  const hits = records.filter(
    (r) =>
      (text === '' || [r.familyName, r.subfamilyName, r.fullName].some((n) => n.toLowerCase().includes(text))) &&
      (category === '' || r.category === category) &&
      (family === '' || r.familyName === family) &&
      (licence === '' || r.licenseType === licence)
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
