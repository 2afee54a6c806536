// The texts the Settings page builds from command results.
import type { ImportResult } from '$lib/client/types';

export function rescanSummary(before: number, after: number): string {
  const delta = after - before;
  if (delta === 0) return 'No changes found';
  return `${delta > 0 ? '+' : ''}${delta} fonts`;
}

export function importSummary(r: ImportResult): string {
  const parts = [
    [r.collectionsCreated, 'collections'],
    [r.tagsCreated, 'tags'],
    [r.favoritesAdded, 'favorites'],
    [r.samplesSet, 'samples']
  ]
    .filter(([count]) => count)
    .map(([count, what]) => `${count} ${what}`);
  const skipped = `${r.fontsMissing} font reference(s) skipped (not indexed here).`;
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
