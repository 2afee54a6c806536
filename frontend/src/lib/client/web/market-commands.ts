// Marketplace commands over the public catalogue: installs become browser downloads.
import type { BatchResult } from '../types';
import { fontFileUrl, marketplaceSuggest as suggestFamilies, type WebFamily } from './catalogue';
import { marketplaceSearch as searchFamilies } from './catalogue-index';
import { pairsFor } from './library-commands';
import { num, str, type Args } from './organisation';
import { count, countOr, fileNameOf, type WebServices } from './services';

const familyOf = async (s: WebServices, id: string) => (await s.catalogue.load()).find((f) => f.id === id);

// Fetches the family's Regular file and hands it to the browser as a download.
async function downloadRegular(s: WebServices, family: WebFamily): Promise<{ ok: true } | { ok: false; status: number }> {
  const response = await s.fetcher(fontFileUrl(family, 400, 'normal'));
  if (!response.ok) return { ok: false, status: response.status };
  await s.files.downloadBlob(`${family.id}-400-normal.woff2`, await response.arrayBuffer(), 'font/woff2');
  return { ok: true };
}

async function installItem(s: WebServices, item: Record<string, unknown>): Promise<BatchResult> {
  const base = { family: str(item.family), source: str(item.source) };
  try {
    const family = await familyOf(s, str(item.id));
    if (!family) return { ...base, ok: false, count: 0, error: 'not in catalog' };
    const done = await downloadRegular(s, family);
    return done.ok ? { ...base, ok: true, count: 1, error: '' } : { ...base, ok: false, count: 0, error: `HTTP ${done.status}` };
  } catch (err) {
    return { ...base, ok: false, count: 0, error: err instanceof Error ? err.message : String(err) };
  }
}

export const marketplaceSearch = async (s: WebServices, a: Args) =>
  searchFamilies(await s.catalogue.load(), {
    query: str(a.query),
    sourceFilter: str(a.sourceFilter),
    limit: countOr(a.limit, 200),
    offset: countOr(a.offset, 0)
  });

export const marketplaceRefresh = async (s: WebServices) => (await s.catalogue.reload()).length;

export const marketplaceSuggest = async (s: WebServices, a: Args) => suggestFamilies(await s.catalogue.load(), str(a.query), countOr(a.n, 5));

export const marketplaceInstall = async (s: WebServices, a: Args) => {
  const id = str(a.id);
  const family = await familyOf(s, id);
  if (!family) throw new Error(`Unknown marketplace family: ${id}`);
  const done = await downloadRegular(s, family);
  if (!done.ok) throw new Error(`Downloading ${family.family} failed (${done.status})`);
  return { kind: 'installed' as const, count: 1 };
};

export const marketplaceInstallBatch = async (s: WebServices, a: Args) => {
  const items = Array.isArray(a.items) ? a.items : [];
  return Promise.all(items.map((item) => installItem(s, item !== null && typeof item === 'object' ? item : {})));
};

export const marketplacePairs = async () => [];

export const marketplacePairSuggestions = async () => [];

export const marketplaceMetricPair = async (s: WebServices, a: Args) => {
  const prefix = `web:${str(a.id)}:`;
  const target = (await s.catalogue.records()).records.find((r) => r.id.startsWith(prefix));
  return target ? pairsFor(s, target, num(a.contrast) ?? 0.5, countOr(a.limit, 12)) : [];
};

export const listGoogleFonts = async (s: WebServices, a: Args) => {
  const families = await s.catalogue.load(a.forceRefresh === true);
  const fonts = families
    .filter((f) => f.type === 'google')
    .map((f) => ({ family: f.family, category: f.category, variants: f.weights.map(String) }));
  const limit = count(a.limit);
  return { fonts: limit === undefined ? fonts : fonts.slice(0, limit), source: 'fontsource' };
};

export const downloadFont = async (s: WebServices, a: Args) => {
  const response = await s.fetcher(str(a.url));
  if (!response.ok) throw new Error(`Download failed (${response.status})`);
  await s.files.downloadBlob(fileNameOf(str(a.destPath), 'font.woff2'), await response.arrayBuffer(), 'font/woff2');
  return null;
};
