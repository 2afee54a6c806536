import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ImportResult } from '$lib/client/types';

const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('$lib/shell/toast', () => ({ toast }));
const web = vi.hoisted(() => ({ handle: vi.fn() }));
vi.mock('$lib/client/web/backend', () => web);

const { exportBackup, importBackup } = await import('$lib/views/settings/backup');
const { importSummary, rescanSummary } = await import('$lib/views/settings/settings-texts');

const result = (r: Partial<ImportResult>): ImportResult => ({
  collectionsCreated: 0, tagsCreated: 0, favoritesAdded: 0, samplesSet: 0, fontsResolved: 0, fontsMissing: 0, ...r
});

afterEach(() => vi.clearAllMocks());

describe('import description', () => {
  it.each([
    [{ collectionsCreated: 1, tagsCreated: 2, favoritesAdded: 3, samplesSet: 4 }, 'Added 1 collection, 2 tags, 3 favorites, 4 samples.'],
    [{ samplesSet: 2, collectionsCreated: 5 }, 'Added 5 collections, 2 samples.'],
    [{ favoritesAdded: 1, fontsMissing: 3 }, 'Added 1 favorite. 3 font references skipped (not indexed here).'],
    [{ fontsMissing: 2, fontsResolved: 9 }, 'No new items — 2 font references skipped (not indexed here).'],
    [{ fontsMissing: 1, tagsCreated: 1 }, 'Added 1 tag. 1 font reference skipped (not indexed here).'],
    [{ fontsResolved: 9 }, 'Everything was already up to date.']
  ])('%o → %s', (r, text) => expect(importSummary(result(r))).toBe(text));
});

describe('rescan outcome', () => {
  it.each([
    [10, 13, '+3 fonts'],
    [10, 7, '-3 fonts'],
    [10, 11, '+1 font'],
    [10, 9, '-1 font'],
    [10, 10, 'No changes found']
  ])('%i → %i reads %s', (before, after, text) => expect(rescanSummary(before, after)).toBe(text));
});

describe('backup in a browser', () => {
  it('export sends "zelk-backup.json" and import an empty path, without dialogs', async () => {
    web.handle.mockImplementation(async (command: string) => (command === 'import_user_data' ? result({ fontsMissing: 2 }) : null));
    await exportBackup();
    await importBackup();
    expect(web.handle.mock.calls).toEqual([
      ['export_user_data', { path: 'zelk-backup.json' }],
      ['import_user_data', { path: '' }]
    ]);
    expect(toast.success.mock.calls).toEqual([
      ['Backup exported', { description: 'zelk-backup.json' }],
      ['Backup imported', { description: 'No new items — 2 font references skipped (not indexed here).' }]
    ]);
  });

  it('failures end in error toasts naming the action', async () => {
    web.handle.mockRejectedValue('io error: Permission denied (os error 13)');
    await exportBackup();
    await importBackup();
    expect(toast.error.mock.calls).toEqual([
      ['Export failed', { description: 'io error: Permission denied (os error 13)' }],
      ['Import failed', { description: 'io error: Permission denied (os error 13)' }]
    ]);
  });
});
