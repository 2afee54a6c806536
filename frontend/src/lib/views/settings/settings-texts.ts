// The texts the Settings page builds from command results.
import { countOf, fontCount } from '$lib/client/plural';
import type { ImportResult } from '$lib/client/types';

export function rescanSummary(before: number, after: number): string {
  const delta = after - before;
  if (delta === 0) return 'No changes found';
  return `${delta > 0 ? '+' : '-'}${fontCount(Math.abs(delta))}`;
}

export function importSummary(r: ImportResult): string {
  const parts = ([
    [r.collectionsCreated, 'collection', 'collections'],
    [r.tagsCreated, 'tag', 'tags'],
    [r.favoritesAdded, 'favorite', 'favorites'],
    [r.samplesSet, 'sample', 'samples']
  ] as const)
    .filter(([count]) => count)
    .map(([count, one, many]) => countOf(count, one, many));
  const skipped = `${countOf(r.fontsMissing, 'font reference', 'font references')} skipped (not indexed here).`;
  if (parts.length) return `Added ${parts.join(', ')}.${r.fontsMissing > 0 ? ` ${skipped}` : ''}`;
  if (r.fontsMissing > 0) return `No new items — ${skipped}`;
  return 'Everything was already up to date.';
}

// The merge brought something the page shows.
export const mergedSomething = (r: ImportResult) => r.collectionsCreated > 0 || r.favoritesAdded > 0 || r.tagsCreated > 0;

// The last segment of a path, either separator.
export function fileName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(cut + 1) : path;
}
