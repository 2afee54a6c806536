// Call functions for collections, tags, duplicates, favorites, sample texts, the vault,
// activation, profiles and pairing; shared presets and a byte-size formatter.
import { invokeCommand } from './invoke';
import type {
  ActivationProfile,
  ActiveFontDetail,
  Collection,
  DuplicateGroup,
  EmbeddingSource,
  FontRecord,
  HealthReport,
  MoodScore,
  PairSuggestion,
  SimilarFont,
  Tag,
  UnicodeBlock
} from './types';

export const SAMPLE_PRESETS = [
  'The quick brown fox jumps over the lazy dog',
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ',
  'abcdefghijklmnopqrstuvwxyz',
  '0123456789',
  'Hamburgefonts',
  'Pack my box with five dozen liquor jugs',
  'Sphinx of black quartz, judge my vow'
] as const;

export const PAIRING_CONTEXTS = [
  { id: 'general', label: 'General' },
  { id: 'wedding', label: 'Wedding / Formal' },
  { id: 'techBlog', label: 'Tech / Modern' },
  { id: 'editorial', label: 'Editorial' },
  { id: 'logo', label: 'Logo / Brand' },
  { id: 'poster', label: 'Poster' },
  { id: 'minimal', label: 'Minimal' },
  { id: 'playful', label: 'Playful' }
] as const;

export type PairingContext = (typeof PAIRING_CONTEXTS)[number]['id'];

export const listCollections = (parentId: number | null = null) =>
  invokeCommand<Collection[]>('list_collections', { parentId });
export const createCollection = (
  name: string,
  collectionType: 'static' | 'smart',
  ruleJson: string | null = null,
  parentId: number | null = null
) => invokeCommand<number>('create_collection', { name, collectionType, ruleJson, parentId });
export const deleteCollection = (id: number) => invokeCommand<null>('delete_collection', { id });
export const addFontToCollection = (collectionId: number, fontId: string) =>
  invokeCommand<null>('add_font_to_collection', { collectionId, fontId });
export const listCollectionFonts = (collectionId: number) =>
  invokeCommand<FontRecord[]>('list_collection_fonts', { collectionId });

export const listTags = () => invokeCommand<Tag[]>('list_tags');
export const createTag = (name: string, color?: string) =>
  invokeCommand<number>('create_tag', color === undefined ? { name } : { name, color });
export const applyTag = (tagId: number, fontId: string) => invokeCommand<null>('apply_tag', { tagId, fontId });
export const removeTag = (tagId: number, fontId: string) => invokeCommand<null>('remove_tag', { tagId, fontId });
export const listTagsForFont = (fontId: string) => invokeCommand<Tag[]>('list_tags_for_font', { fontId });

export const findDuplicates = () => invokeCommand<DuplicateGroup[]>('find_duplicates');
export const findStyleDuplicates = () => invokeCommand<DuplicateGroup[]>('find_style_duplicates');
export const keepDuplicateWinner = (keepId: string, removeIds: string[]) =>
  invokeCommand<number>('keep_duplicate_winner', { keepId, removeIds });

export const toggleFavorite = (fontId: string) => invokeCommand<boolean>('toggle_favorite', { fontId });
export const isFavorite = (fontId: string) => invokeCommand<boolean>('is_favorite', { fontId });
export const listFavorites = () => invokeCommand<string[]>('list_favorites');
export const listRecentlyViewed = (limit?: number) => invokeCommand<string[]>('list_recently_viewed', { limit });
export const setSampleText = (fontId: string, text: string) => invokeCommand<null>('set_sample_text', { fontId, text });
export const getSampleText = (fontId: string) => invokeCommand<string | null>('get_sample_text', { fontId });
export const markFontViewed = (fontId: string) => invokeCommand<null>('mark_font_viewed', { fontId });
export const generateFontfaceCss = (id: string) => invokeCommand<string>('generate_fontface_css', { id });
export const revealInExplorer = (path: string) => invokeCommand<null>('reveal_in_explorer', { path });
export const activateCollection = (collectionId: number, scope: string) =>
  invokeCommand<number>('activate_collection', { collectionId, scope });

export const vaultPath = () => invokeCommand<string>('vault_path');
export const vaultIsSource = () => invokeCommand<boolean>('vault_is_source');
export const addVaultSource = () => invokeCommand<null>('add_vault_source');
export const copyToVault = (id: string) => invokeCommand<string>('copy_to_vault', { id });

export const activateFont = (id: string, scope: string) => invokeCommand<null>('activate_font', { id, scope });
export const activateFonts = (ids: string[], scope: string) => invokeCommand<number>('activate_fonts', { ids, scope });
export const deactivateFont = (id: string) => invokeCommand<null>('deactivate_font', { id });
export const deactivateFonts = (ids: string[]) => invokeCommand<number>('deactivate_fonts', { ids });
export const isFontActive = (id: string) => invokeCommand<boolean>('is_font_active', { id });
export const listActiveFonts = () => invokeCommand<string[]>('list_active_fonts');
export const listActiveFontDetails = () => invokeCommand<ActiveFontDetail[]>('list_active_font_details');
export const deactivateAllFonts = (includePermanent = false) =>
  invokeCommand<number>('deactivate_all_fonts', { includePermanent });
export const listActivationProfiles = () => invokeCommand<ActivationProfile[]>('list_activation_profiles');
export const saveActivationProfile = (profile: ActivationProfile) =>
  invokeCommand<ActivationProfile>('save_activation_profile', { profile });
export const deleteActivationProfile = (id: string) => invokeCommand<null>('delete_activation_profile', { id });
export const applyActivationProfile = (id: string) => invokeCommand<number>('apply_activation_profile', { id });

export const suggestPairs = (id: string, contrast = 0.5, limit = 12, context: PairingContext | string = 'general') =>
  invokeCommand<PairSuggestion[]>('suggest_pairs', { id, contrast, limit, context });
export const fontMood = (id: string) => invokeCommand<MoodScore[]>('font_mood', { id });
export const embeddingSource = (id: string) => invokeCommand<EmbeddingSource>('embedding_source', { id });
export const findSimilarFonts = (id: string, limit = 12) => invokeCommand<SimilarFont[]>('find_similar_fonts', { id, limit });
export const discoverWeekly = (limit = 20, excludeRecent = 100) =>
  invokeCommand<SimilarFont[]>('discover_weekly', { limit, excludeRecent });
export const listUnicodeBlocks = () => invokeCommand<UnicodeBlock[]>('list_unicode_blocks');
export const checkFontHealth = (id: string, force = false) =>
  invokeCommand<HealthReport>('check_font_health', { id, force });

export const favoritesModule = {
  SAMPLE_PRESETS,
  activateCollection,
  generateFontfaceCss,
  getSampleText,
  isFavorite,
  listFavorites,
  listRecentlyViewed,
  markFontViewed,
  revealInExplorer,
  setSampleText,
  toggleFavorite
};

export const vaultModule = { addVaultSource, copyToVault, vaultIsSource, vaultPath };

export const activationModule = {
  activateFont,
  activateFonts,
  applyActivationProfile,
  deactivateAllFonts,
  deactivateFont,
  deactivateFonts,
  deleteActivationProfile,
  isFontActive,
  listActivationProfiles,
  listActiveFontDetails,
  listActiveFonts,
  saveActivationProfile
};

const BYTE_UNITS = ['B', 'KB', 'MB', 'GB'];

export function formatBytes(bytes: number, decimals = 1): string {
  if (bytes === 0) return '0 B';
  const i = Math.min(BYTE_UNITS.length - 1, Math.max(0, Math.floor(Math.log(bytes) / Math.log(1024))));
  const value = Number((bytes / 1024 ** i).toFixed(decimals));
  return `${value} ${BYTE_UNITS[i]}`;
}
