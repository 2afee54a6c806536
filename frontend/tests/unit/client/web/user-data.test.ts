import { describe, expect, it } from 'vitest';
import { clearLibrary, exportDocument, mergeImport } from '$lib/client/web/user-data';
import { emptyState, type WebState } from '$lib/client/web/state';

function current(): WebState {
  return {
    ...emptyState(),
    library: ['web:a:400:normal'],
    active: ['web:a:400:normal'],
    favorites: ['web:a:400:normal'],
    collections: [{ id: 'col-1', name: 'Work', type: 'static', parentId: null, ruleJson: null }],
    collectionFonts: { 'col-1': ['web:a:400:normal'] },
    tags: [{ id: 'tag-1', name: 'bold', color: '#ff0000' }],
    fontTags: { 'web:a:400:normal': ['tag-1'] },
    settings: { theme: 'dark', fontIdApiKey: 'aes-gcm:sealed', 'sample:web:a:400:normal': 'Hello' },
    recentlyViewed: ['web:a:400:normal'],
    licenses: { 'web:a:400:normal': 'ofl' }
  };
}

const file = {
  library: ['web:a:400:normal', 'web:gone:400:normal'],
  favorites: ['web:a:400:normal', 'web:b:400:normal'],
  collections: [
    { id: 'old-1', name: 'Work', type: 'static', parentId: null, ruleJson: null },
    { id: 'old-2', name: 'Sub', type: 'static', parentId: 'old-1', ruleJson: null },
    { id: 'old-3', name: 'Work', type: 'smart', parentId: null, ruleJson: '{"all":[]}' }
  ],
  collectionFonts: { 'old-1': ['web:b:400:normal', 'web:a:400:normal'], 'old-2': ['web:c:400:normal'] },
  tags: [
    { id: 'old-t1', name: 'bold', color: '#000000' },
    { id: 'old-t2', name: 'new', color: '' }
  ],
  fontTags: { 'web:b:400:normal': ['old-t1', 'old-t2', 'missing'] },
  settings: { theme: 'light', language: 'de', fontIdApiKey: 'from-file', 'sample:web:b:400:normal': 'Hi' },
  licenses: { 'web:a:400:normal': 'apache', 'web:b:400:normal': 'mit' },
  sampleText: ''
};

describe('user data', () => {
  it('clears only the library list and the active fonts', () => {
    const state = current();
    clearLibrary(state);
    expect(state).toEqual({ ...current(), library: [], active: [] });
  });

  it('merges an import into what is there, counting only what is new', () => {
    const state = current();
    const summary = mergeImport(state, file, (id) => id !== 'web:gone:400:normal');
    expect(summary).toEqual({
      collectionsCreated: 2,
      tagsCreated: 1,
      favoritesAdded: 1,
      samplesSet: 1,
      fontsResolved: 1,
      fontsMissing: 1
    });
    expect(state.favorites).toEqual(['web:a:400:normal', 'web:b:400:normal']);
    const sub = state.collections.find((c) => c.name === 'Sub')!;
    const smart = state.collections.find((c) => c.type === 'smart')!;
    expect([sub.parentId, smart.ruleJson, state.collections.length]).toEqual(['col-1', '{"all":[]}', 3]);
    expect(state.collectionFonts['col-1']).toEqual(['web:a:400:normal', 'web:b:400:normal']);
    expect(state.collectionFonts[sub.id]).toEqual(['web:c:400:normal']);
    const added = state.tags.find((t) => t.name === 'new')!;
    expect([state.tags.length, added.color, state.fontTags['web:b:400:normal']]).toEqual([2, '#8b8b8b', ['tag-1', added.id]]);
    expect(state.settings).toEqual({
      theme: 'dark',
      language: 'de',
      fontIdApiKey: 'aes-gcm:sealed',
      'sample:web:a:400:normal': 'Hello',
      'sample:web:b:400:normal': 'Hi'
    });
    expect(state.licenses).toEqual({ 'web:a:400:normal': 'ofl', 'web:b:400:normal': 'mit' });
    expect([state.active, state.recentlyViewed]).toEqual([['web:a:400:normal'], ['web:a:400:normal']]);
  });

  it('exports everything but the key, and its own export adds nothing back', () => {
    const state = current();
    const text = exportDocument(state);
    expect(text).not.toContain('fontIdApiKey');
    expect(text).toContain('\n  "favorites": [');
    const summary = mergeImport(state, JSON.parse(text), () => true);
    expect(summary).toEqual({ collectionsCreated: 0, tagsCreated: 0, favoritesAdded: 0, samplesSet: 0, fontsResolved: 1, fontsMissing: 0 });
    expect(state).toEqual(current());
  });

  it('ignores entries of the wrong shape', () => {
    const state = emptyState();
    const summary = mergeImport(state, { collections: [null, 3, { id: 'x' }], tags: ['t'], favorites: 'a' }, () => true);
    expect(summary.collectionsCreated + summary.tagsCreated + summary.favoritesAdded).toBe(0);
    expect(state).toEqual(emptyState());
  });

  it('reads a backup of the desktop app, leaving out fonts the catalogue lacks', () => {
    const state = current();
    const desktop = {
      formatVersion: 1,
      exportedAt: '2026-12-01T10:00:00Z',
      collections: [
        { oldId: 4, name: 'Work', type: 'static', ruleJson: null, oldParentId: null, fontIds: ['web:b:400:normal', 'abc123'] },
        { oldId: 9, name: 'Sub', type: 'smart', ruleJson: '{"rules":[]}', oldParentId: 4, fontIds: [] }
      ],
      tags: [{ name: 'bold', color: '', fontIds: ['web:b:400:normal', 'abc123'] }],
      favorites: [['web:b:400:normal', '2026-11-01T00:00:00Z'], ['abc123', '2026-11-02T00:00:00Z']],
      samples: [['web:a:400:normal', 'Hej'], ['abc123', 'gone']],
      machineId: null
    };
    const summary = mergeImport(state, desktop, (id) => id.startsWith('web:'));
    expect(summary).toEqual({ collectionsCreated: 1, tagsCreated: 0, favoritesAdded: 1, samplesSet: 1, fontsResolved: 2, fontsMissing: 1 });
    const sub = state.collections.find((c) => c.name === 'Sub')!;
    expect([sub.parentId, sub.type, sub.ruleJson]).toEqual(['col-1', 'smart', '{"rules":[]}']);
    expect(state.collectionFonts['col-1']).toEqual(['web:a:400:normal', 'web:b:400:normal']);
    expect(state.fontTags['web:b:400:normal']).toEqual(['tag-1']);
    expect(state.favorites).toEqual(['web:a:400:normal', 'web:b:400:normal']);
    expect(state.settings['sample:web:a:400:normal']).toBe('Hej');
    expect(JSON.stringify(state)).not.toContain('abc123');
    expect(() => mergeImport(emptyState(), { ...desktop, formatVersion: 2 }, () => true)).toThrow(
      'export format version 2 is newer than this build supports (1)'
    );
  });
});
