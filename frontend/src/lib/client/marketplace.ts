// Call functions of the font marketplace and the catalogues' public preview style-sheet URLs.
import { invokeCommand } from './invoke';
import type { BatchItem, MarketplaceEntry } from './types';

export const FONTSOURCE_CDN = 'https://cdn.jsdelivr.net';
export const FONTSHARE_API = 'https://api.fontshare.com';
export const GOOGLE_FONTS_CSS = 'https://fonts.googleapis.com';

export const marketplaceSearch = (
  query?: string,
  sourceFilter?: string,
  freeOnly?: boolean,
  limit?: number,
  offset?: number
) => invokeCommand('marketplace_search', { query, sourceFilter, freeOnly, limit, offset });
export const marketplaceRefresh = () => invokeCommand('marketplace_refresh');
export const marketplaceSuggest = (query: string, n?: number) =>
  invokeCommand('marketplace_suggest', { query, n });
export const marketplaceInstall = (source: string, id: string, family: string, destDir: string) =>
  invokeCommand('marketplace_install', { source, id, family, destDir });
export const marketplaceInstallBatch = (items: BatchItem[], destDir: string) =>
  invokeCommand('marketplace_install_batch', {
    items: items.map(({ source, id, family }) => ({ source, id, family })),
    destDir
  });
export const marketplacePairs = (family: string, limit?: number) =>
  invokeCommand('marketplace_pairs', { family, limit });
export const marketplaceMetricPair = (source: string, id: string, family: string, contrast: number, limit: number) =>
  invokeCommand('marketplace_metric_pair', { source, id, family, contrast, limit });
export const marketplacePairSuggestions = (family: string, limit?: number) =>
  invokeCommand('marketplace_pair_suggestions', { family, limit });

function weightList(weights: readonly number[] | undefined): string {
  const list = weights && weights.length > 0 ? weights : [400];
  return [...new Set(list)].sort((a, b) => a - b).join(';');
}

// Ids go into a URL path as they are: anything beyond these characters gets no preview.
const SAFE_ID = /^[A-Za-z0-9-]+$/;

export function catalogPreviewCssUrl(entry: Pick<MarketplaceEntry, 'source' | 'id' | 'weights'>): string | null {
  if (!SAFE_ID.test(entry.id)) return null;
  switch (entry.source) {
    case 'google':
    case 'fontsource':
      return `${FONTSOURCE_CDN}/npm/@fontsource/${entry.id}/index.css`;
    case 'fontshare':
      return `${FONTSHARE_API}/v2/css?f[]=${encodeURIComponent(entry.id)}@${weightList(entry.weights)}&display=swap`;
    default:
      return null;
  }
}

// The css2 API knows a family only by its name as the catalogue writes it, capitals and all.
export function googleFontsCssUrl(family: string, weights: readonly number[] = [400]): string | null {
  const words = family.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return null;
  const name = words.map(encodeURIComponent).join('+');
  return `${GOOGLE_FONTS_CSS}/css2?family=${name}:wght@${weightList(weights)}&display=swap`;
}
