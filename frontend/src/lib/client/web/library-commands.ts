// Catalogue, activation and analysis commands: the public catalogue stands in for the library.
import type { FontRecord, PairSuggestion, SimilarFont } from '../types';
import { previewFamilyName } from '../preview-faces';
import { blockName, fontsCoveringBlock as coveringBlock, healthReport, moods, pairBreakdown, similarity, unicodeBlocks } from './analysis';
import { familyCounts, licenceTypeCounts, listFonts as filterFonts, styleDuplicates, weeklyPicks } from './catalogue-index';
import { num, str, strList, type Args } from './organisation';
import { count, countOr, type WebServices } from './services';

const SCAN_START = 'Fetching the Fontsource catalog…';


const records = async (s: WebServices) => (await s.catalogue.records()).records;

// Loads each known font as a document font under its preview family; answers the ids that loaded.
async function activate(s: WebServices, ids: string[]): Promise<number> {
  const { byId } = await s.catalogue.records();
  const loaded = await Promise.all(
    [...new Set(ids)].map(async (id) => {
      const record = byId.get(id);
      return record !== undefined && (await s.measurer.loadFace(previewFamilyName(id), record.path)) ? id : null;
    })
  );
  const done = loaded.filter((id): id is string => id !== null);
  const active = s.store.state.active;
  for (const id of done) if (!active.includes(id)) active.push(id);
  if (done.length > 0) s.store.changed();
  return done.length;
}

// Shared by the pairing suggestions and the marketplace's metric pairing.
export async function pairsFor(s: WebServices, target: FontRecord, contrast: number, limit: number): Promise<PairSuggestion[]> {
  await s.measurer.measureRecord(target);
  const pool = await s.measurer.pool('pair', await records(s));
  const k = Math.min(1, Math.max(0, contrast));
  return pool
    .filter((c) => c.familyName !== target.familyName)
    .map((c) => {
      const { score, breakdown } = pairBreakdown(target, c, k);
      return { fontId: c.id, familyName: c.familyName, subfamilyName: c.subfamilyName, category: c.category, score, breakdown };
    })
    .sort((a, b) => b.score - a.score)
    .slice(0, limit);
}

const similar = (r: FontRecord, value: number): SimilarFont => ({
  fontId: r.id,
  familyName: r.familyName,
  subfamilyName: r.subfamilyName,
  category: r.category,
  similarity: value,
  source: 'heuristic'
});

export const listFonts = async (s: WebServices, a: Args) =>
  filterFonts(await records(s), {
    query: str(a.query),
    category: str(a.category),
    family: str(a.family),
    licenseType: str(a.licenseType),
    limit: count(a.limit),
    offset: countOr(a.offset, 0)
  });

export const getFont = (s: WebServices, a: Args) => s.catalogue.font(str(a.id));

export const libraryStats = async (s: WebServices) => {
  const all = await records(s);
  return { fonts: all.length, families: new Set(all.map((r) => r.familyName)).size };
};

export const listFamilies = async (s: WebServices) => familyCounts(await records(s));

export const listLicenseTypes = async (s: WebServices) => licenceTypeCounts(await records(s), s.store.state.licenses);

export const scanLibrary = async (s: WebServices) => {
  s.emit('scan://progress', { scanned: 0, added: 0, updated: 0, total: null, currentPath: SCAN_START });
  const families = await s.catalogue.reload();
  const n = (await records(s)).length;
  s.emit('scan://progress', { scanned: n, added: n, updated: 0, total: n, currentPath: `${families.length} families` });
  // Fonts here come from the online catalogue: there are no source folders to miss.
  return { total: n, added: n, updated: 0, failed: 0, missingSources: [] };
};

export const listCollectionFonts = async (s: WebServices, a: Args) => {
  const { byId } = await s.catalogue.records();
  return s.org.fontsOf(a.collectionId).flatMap((id) => byId.get(id) ?? []);
};

export const findStyleDuplicates = async (s: WebServices) => styleDuplicates(await records(s));

export const activateFont = async (s: WebServices, a: Args) => {
  await activate(s, [str(a.id)]);
  return null;
};

export const activateFonts = (s: WebServices, a: Args) => activate(s, strList(a.ids));

export const activateCollection = (s: WebServices, a: Args) => activate(s, s.org.fontsOf(a.collectionId));

export const applyActivationProfile = async (s: WebServices, a: Args) => {
  const profile = s.org.profile(str(a.id));
  return profile ? activate(s, strList(profile.fontIds)) : 0;
};

export const listActiveFontDetails = async (s: WebServices) => {
  const { byId } = await s.catalogue.records();
  return s.store.state.active.flatMap((id) => {
    const r = byId.get(id);
    return r ? [{ id, label: r.fullName }] : [];
  });
};

export const suggestPairs = async (s: WebServices, a: Args) => pairsFor(s, await s.catalogue.font(str(a.id)), num(a.contrast) ?? 0.5, countOr(a.limit, 12));

export const findSimilarFonts = async (s: WebServices, a: Args) => {
  const target = await s.catalogue.font(str(a.id));
  await s.measurer.measureRecord(target);
  const pool = await s.measurer.pool('similar', await records(s));
  return pool
    .filter((c) => c.familyName !== target.familyName)
    .map((c) => similar(c, similarity(target, c)))
    .sort((x, y) => y.similarity - x.similarity)
    .slice(0, countOr(a.limit, 12));
};

export const discoverWeekly = async (s: WebServices, a: Args) => {
  const recent = s.store.state.recentlyViewed.slice(0, countOr(a.excludeRecent, 100));
  return weeklyPicks(await records(s), new Date(), recent, countOr(a.limit, 20)).map((r) => similar(r, 1));
};

export const fontMood = async (s: WebServices, a: Args) => moods(await s.catalogue.font(str(a.id)));

export const listUnicodeBlocks = async (s: WebServices) => unicodeBlocks(await records(s));

export const fontUnicodeCoverage = async (s: WebServices, a: Args) => (await s.catalogue.font(str(a.id))).scriptSupport.map(blockName);

export const fontsCoveringBlock = async (s: WebServices, a: Args) => coveringBlock(await records(s), num(a.blockIndex) ?? -1);

export const checkFontHealth = async (s: WebServices, a: Args) => {
  const record = (await s.catalogue.records()).byId.get(str(a.id));
  if (!record) return healthReport(null);
  return healthReport({ ...record, ...(await s.measurer.measureHealth(record)) });
};
