// Canned replies for the fake bridge, shaped like the native answers (the contract test holds
// them against `zelk-cli invoke`), and the arguments the contract test sends for each.
import type { FontRecord } from '../../src/lib/client/types';
import type { Reply } from './fake-bridge';

type Args = Record<string, unknown>;

export interface ReplyCase {
  args: Args;
  reply: Reply;
}

export function replyCases(fonts: FontRecord[]): Record<string, ReplyCase> {
  const font = fonts[0];
  const families = new Map<string, number>();
  for (const f of fonts) families.set(f.familyName, (families.get(f.familyName) ?? 0) + 1);
  const collection = { id: 1, name: 'Headlines', type: 'static', ruleJson: null, parentId: null, createdAt: '2026-01-01T00:00:00Z' };
  const tag = { id: 1, name: 'Warm', color: '' };
  return {
    list_fonts: { args: { limit: 50000 }, reply: fonts },
    get_font: { args: { id: font.id }, reply: (args: Args) => fonts.find((f) => f.id === args.id) ?? font },
    library_stats: { args: {}, reply: { fonts: fonts.length, families: families.size } },
    list_families: { args: {}, reply: [...families] },
    list_sources: { args: {}, reply: [{ id: 1, path: '/fonts', recursive: true, added_at: '2026-01-01T00:00:00Z', available: true }] },
    get_setting: { args: { key: 'sampleText' }, reply: null },
    set_setting: { args: { input: { key: 'previewSize', value: '32' } }, reply: null },
    list_collections: { args: { parentId: null }, reply: [collection] },
    list_collection_fonts: { args: { collectionId: 1 }, reply: fonts.slice(0, 1) },
    list_tags: { args: {}, reply: [tag] },
    list_tags_for_font: { args: { fontId: font.id }, reply: [tag] },
    create_tag: { args: { name: 'Cool' }, reply: 2 },
    toggle_favorite: { args: { fontId: font.id }, reply: true },
    is_favorite: { args: { fontId: font.id }, reply: true },
    list_favorites: { args: {}, reply: [font.id] },
    list_recently_viewed: { args: { limit: 100 }, reply: [font.id] },
    get_sample_text: { args: { fontId: font.id }, reply: 'Sphinx of black quartz' },
    mark_font_viewed: { args: { fontId: font.id }, reply: null },
    vault_path: { args: {}, reply: '/home/user/.local/share/com.zelk.ombrix/vault' },
    vault_is_source: { args: {}, reply: false },
    is_font_active: { args: { id: font.id }, reply: false },
    list_active_fonts: { args: {}, reply: [] },
    list_active_font_details: { args: {}, reply: [] },
    list_activation_profiles: { args: {}, reply: [] },
    find_duplicates: { args: {}, reply: [] },
    sync_status: { args: {}, reply: { enabled: false, folder: null, machineId: 'zelk-1767225600000' } },
    scan_library: { args: {}, reply: { total: fonts.length, added: fonts.length, updated: 0, failed: 0, firstFailed: null, missingSources: [] } },
    list_unicode_blocks: { args: {}, reply: [{ index: 0, name: 'Basic Latin', start: 0, end: 127 }] }
  };
}

export function fakeReplies(fonts: FontRecord[]): Record<string, Reply> {
  return Object.fromEntries(Object.entries(replyCases(fonts)).map(([command, c]) => [command, c.reply]));
}
