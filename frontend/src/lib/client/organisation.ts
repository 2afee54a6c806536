// Call functions for collections, tags, duplicates, favorites, sample texts, the vault,
// activation, profiles and pairing; shared presets and a byte-size formatter.
import { invokeCommand } from './invoke';
import type { ActivationProfile } from './types';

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
  invokeCommand('list_collections', { parentId });
export const createCollection = (
  name: string,
  collectionType: 'static' | 'smart',
  ruleJson: string | null = null,
  parentId: number | null = null
) => invokeCommand('create_collection', { name, collectionType, ruleJson, parentId });
export const deleteCollection = (id: number) => invokeCommand('delete_collection', { id });
export const addFontToCollection = (collectionId: number, fontId: string) =>
  invokeCommand('add_font_to_collection', { collectionId, fontId });
export const listCollectionFonts = (collectionId: number) =>
  invokeCommand('list_collection_fonts', { collectionId });

export const listTags = () => invokeCommand('list_tags');
export const createTag = (name: string, color?: string) =>
  invokeCommand('create_tag', color === undefined ? { name } : { name, color });
export const applyTag = (tagId: number, fontId: string) => invokeCommand('apply_tag', { tagId, fontId });
export const removeTag = (tagId: number, fontId: string) => invokeCommand('remove_tag', { tagId, fontId });
export const listTagsForFont = (fontId: string) => invokeCommand('list_tags_for_font', { fontId });

export const findDuplicates = () => invokeCommand('find_duplicates');
export const findStyleDuplicates = () => invokeCommand('find_style_duplicates');
export const keepDuplicateWinner = (keepId: string, removeIds: string[]) =>
  invokeCommand('keep_duplicate_winner', { keepId, removeIds });

export const toggleFavorite = (fontId: string) => invokeCommand('toggle_favorite', { fontId });
export const isFavorite = (fontId: string) => invokeCommand('is_favorite', { fontId });
export const listFavorites = () => invokeCommand('list_favorites');
export const listRecentlyViewed = (limit?: number) => invokeCommand('list_recently_viewed', { limit });
export const setSampleText = (fontId: string, text: string) => invokeCommand('set_sample_text', { fontId, text });
export const getSampleText = (fontId: string) => invokeCommand('get_sample_text', { fontId });
export const markFontViewed = (fontId: string) => invokeCommand('mark_font_viewed', { fontId });
export const generateFontfaceCss = (id: string) => invokeCommand('generate_fontface_css', { id });
export const revealInExplorer = (path: string) => invokeCommand('reveal_in_explorer', { path });
export const activateCollection = (collectionId: number, scope: string) =>
  invokeCommand('activate_collection', { collectionId, scope });

export const vaultPath = () => invokeCommand('vault_path');
export const vaultIsSource = () => invokeCommand('vault_is_source');
export const addVaultSource = () => invokeCommand('add_vault_source');
export const copyToVault = (id: string) => invokeCommand('copy_to_vault', { id });

export const activateFont = (id: string, scope: string) => invokeCommand('activate_font', { id, scope });
export const activateFonts = (ids: string[], scope: string) => invokeCommand('activate_fonts', { ids, scope });
export const deactivateFont = (id: string) => invokeCommand('deactivate_font', { id });
export const deactivateFonts = (ids: string[]) => invokeCommand('deactivate_fonts', { ids });
export const isFontActive = (id: string) => invokeCommand('is_font_active', { id });
export const listActiveFonts = () => invokeCommand('list_active_fonts');
export const listActiveFontDetails = () => invokeCommand('list_active_font_details');
export const deactivateAllFonts = (includePermanent = false) =>
  invokeCommand('deactivate_all_fonts', { includePermanent });
export const listActivationProfiles = () => invokeCommand('list_activation_profiles');
export const saveActivationProfile = (profile: ActivationProfile) =>
  invokeCommand('save_activation_profile', { profile });
export const deleteActivationProfile = (id: string) => invokeCommand('delete_activation_profile', { id });
export const applyActivationProfile = (id: string) => invokeCommand('apply_activation_profile', { id });

export const suggestPairs = (id: string, contrast = 0.5, limit = 12, context: PairingContext | string = 'general') =>
  invokeCommand('suggest_pairs', { id, contrast, limit, context });
export const fontMood = (id: string) => invokeCommand('font_mood', { id });
export const embeddingSource = (id: string) => invokeCommand('embedding_source', { id });
export const findSimilarFonts = (id: string, limit = 12) => invokeCommand('find_similar_fonts', { id, limit });
export const discoverWeekly = (limit = 20, excludeRecent = 100) =>
  invokeCommand('discover_weekly', { limit, excludeRecent });
export const listUnicodeBlocks = () => invokeCommand('list_unicode_blocks');
export const checkFontHealth = (id: string, force = false) =>
  invokeCommand('check_font_health', { id, force });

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
