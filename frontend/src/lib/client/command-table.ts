// Every command the native side answers, one line each: its name, the arguments the page sends,
// the reply it gets, and how a page without the desktop shell answers it: one of the in-browser
// back end's routes, a refusal naming the desktop app, or "no web implementation".
// The page's call types, the in-browser routing and the test bridges' known names all come from
// here; tests hold it against the native dispatcher in both directions.
import type {
  ActivationProfile,
  ActiveFontDetail,
  BatchItem,
  BatchResult,
  CalligraphySvg,
  Collection,
  ColorPalette,
  DuplicateGroup,
  EmbeddingSource,
  FamilyCount,
  FeatureSetting,
  FigmaScanResult,
  FontFilters,
  FontIdMatch,
  FontRecord,
  GlyphImage,
  GlyphPaths,
  GlyphRow,
  HealthReport,
  ImportResult,
  InstallOutcome,
  LibraryStats,
  MarketplaceEntry,
  MarketplacePair,
  MarketplacePairSuggestion,
  MoodScore,
  NibSpec,
  PairSuggestion,
  ScanResult,
  SettingInput,
  ShapeResult,
  SimilarFont,
  Source,
  SyncStatus,
  Tag,
  UnicodeBlock,
  Variations
} from './types';
import * as files from './web/file-commands';
import * as library from './web/library-commands';
import * as market from './web/market-commands';
import * as org from './web/organisation-commands';
import type { Route } from './web/services';

export type WebAnswer =
  | { readonly kind: 'route'; readonly run: Route }
  | { readonly kind: 'desktopOnly'; readonly message: string }
  | { readonly kind: 'none' };

// The argument and reply types exist for the type checker only.
export interface Declaration<A, R> {
  readonly web: WebAnswer;
  readonly shape?: { args: A; reply: R };
}

type None = Record<string, never>;
type Id = { id: string };
type FontRef = { fontId: string };

const web = <A, R>(run: Route<R>): Declaration<A, R> => ({ web: { kind: 'route', run } });
const desktopOnly = <A, R>(message: string): Declaration<A, R> => ({ web: { kind: 'desktopOnly', message } });
const noWeb = <A, R>(): Declaration<A, R> => ({ web: { kind: 'none' } });
// A route whose answer leaves out or empties fields of the desktop's reply; the views cope with that.
const fewerFields = <R>(run: Route<unknown>) => run as Route<R>;

const READ_ONLY = 'The web catalog is read-only. Use the desktop app to manage files.';
const SYNC = 'Folder sync requires the desktop app.';
const VAULT = 'The font vault requires the desktop app.';
const RASTER = 'Glyph rasterization requires the desktop app.';
const CALLIGRAPHY = 'The calligraphy lab requires the desktop app.';

export const commandTable = {
  ping: noWeb<None, string>(),
  get_log_path: noWeb<None, string>(),

  scan_library: web<None, ScanResult>(library.scanLibrary),
  list_sources: web<None, Source[]>(org.nothingListed),
  add_source: desktopOnly<{ path: string; recursive: boolean }, unknown>('Adding a local font folder requires the desktop app.'),
  remove_source: desktopOnly<{ id: number }, null>('Local font folders require the desktop app.'),
  vault_path: desktopOnly<None, string>(VAULT),
  vault_is_source: web<None, boolean>(org.vaultIsSource),
  add_vault_source: desktopOnly<None, null>(VAULT),
  copy_to_vault: desktopOnly<Id, string>(VAULT),

  list_fonts: web<FontFilters, FontRecord[]>(library.listFonts),
  get_font: web<Id, FontRecord>(library.getFont),
  library_stats: web<None, LibraryStats>(library.libraryStats),
  list_families: web<None, FamilyCount[]>(library.listFamilies),
  clear_library: web<None, null>(org.clearLibrary),
  delete_font: desktopOnly<Id, null>(READ_ONLY),
  delete_fonts: desktopOnly<{ ids: string[] }, number>(READ_ONLY),
  reveal_in_explorer: desktopOnly<{ path: string }, null>('Revealing files requires the desktop app.'),
  set_font_license: web<Id & { license?: string; licenseUrl?: string; licenseType?: string; origin?: string }, null>(org.setFontLicense),
  list_license_types: web<None, [type: string, fonts: number][]>(library.listLicenseTypes),

  get_setting: web<{ key: string }, string | null>(org.getSetting),
  set_setting: web<{ input: SettingInput }, null>(org.setSetting),

  toggle_favorite: web<FontRef, boolean>(org.toggleFavorite),
  is_favorite: web<FontRef, boolean>(org.isFavorite),
  list_favorites: web<None, string[]>(org.listFavorites),
  set_sample_text: web<FontRef & { text: string }, null>(org.setSampleText),
  get_sample_text: web<FontRef, string | null>(org.getSampleText),
  mark_font_viewed: web<FontRef, null>(org.markFontViewed),
  list_recently_viewed: web<{ limit?: number }, string[]>(org.listRecentlyViewed),

  list_collections: web<{ parentId: number | null }, Collection[]>(fewerFields(org.listCollections)),
  create_collection: web<{ name: string; collectionType: 'static' | 'smart'; ruleJson: string | null; parentId: number | null }, number>(org.createCollection),
  rename_collection: web<{ id: number; name: string }, null>(org.renameCollection),
  delete_collection: web<{ id: number }, null>(org.deleteCollection),
  add_font_to_collection: web<{ collectionId: number; fontId: string }, null>(org.addFontToCollection),
  add_fonts_to_collection: web<{ collectionId: number; fontIds: string[] }, number>(org.addFontsToCollection),
  remove_font_from_collection: web<{ collectionId: number; fontId: string }, null>(org.removeFontFromCollection),
  list_collection_fonts: web<{ collectionId: number }, FontRecord[]>(library.listCollectionFonts),
  activate_collection: web<{ collectionId: number; scope: string }, number>(library.activateCollection),

  list_tags: web<None, Tag[]>(org.listTags),
  create_tag: web<{ name: string; color?: string }, number>(org.createTag),
  delete_tag: web<{ id: number }, null>(org.deleteTag),
  apply_tag: web<{ tagId: number; fontId: string }, null>(org.applyTag),
  apply_tag_to_fonts: web<{ tagId: number; fontIds: string[] }, number>(org.applyTagToFonts),
  remove_tag: web<{ tagId: number; fontId: string }, null>(org.removeTag),
  remove_tag_from_fonts: web<{ tagId: number; fontIds: string[] }, number>(org.removeTagFromFonts),
  list_tags_for_font: web<FontRef, Tag[]>(org.listTagsForFont),

  find_duplicates: web<None, DuplicateGroup[]>(org.nothingListed),
  find_style_duplicates: web<None, DuplicateGroup[]>(library.findStyleDuplicates),
  keep_duplicate_winner: desktopOnly<{ keepId: string; removeIds: string[] }, number>('Resolving duplicates requires the desktop app.'),

  activate_font: web<Id & { scope: string }, null>(library.activateFont),
  activate_fonts: web<{ ids: string[]; scope: string }, number>(library.activateFonts),
  deactivate_font: web<Id, null>(org.deactivateFont),
  deactivate_fonts: web<{ ids: string[] }, number>(org.deactivateFonts),
  deactivate_all_fonts: web<{ includePermanent?: boolean }, number>(org.deactivateAllFonts),
  is_font_active: web<Id, boolean>(org.isFontActive),
  list_active_fonts: web<None, string[]>(org.listActiveFonts),
  list_active_font_details: web<None, ActiveFontDetail[]>(library.listActiveFontDetails),
  list_activation_profiles: web<None, ActivationProfile[]>(org.listActivationProfiles),
  save_activation_profile: web<{ profile: ActivationProfile }, ActivationProfile>(org.saveActivationProfile),
  delete_activation_profile: web<Id, null>(org.deleteActivationProfile),
  apply_activation_profile: web<Id, number>(library.applyActivationProfile),

  export_webfont: web<Id & { destDir: string }, string>(files.exportWebfont),
  export_webfont_subsets: web<Id & { destDir: string }, string>(files.exportWebfontSubsets),
  generate_fontface_css: web<Id, string>(files.generateFontfaceCss),
  write_file: web<{ path: string; data: Uint8Array | string | number[] }, null>(files.writeFile),
  export_user_data: web<{ path: string }, null>(files.exportUserData),
  import_user_data: web<{ path: string }, ImportResult>(files.importUserData),
  scan_figma_fonts: web<{ path: string; content?: string }, FigmaScanResult>(files.scanFigmaFonts),
  identify_font: web<{ imagePath: string; apiKey: string; imageBytes?: number[]; preferCloud?: boolean }, FontIdMatch[]>(files.identifyFont),
  rebuild_fontid_index: noWeb<None, number>(),

  sync_status: web<None, SyncStatus>(org.syncStatus),
  enable_sync: desktopOnly<{ folder: string }, null>(SYNC),
  disable_sync: web<None, null>(org.disableSync),
  sync_push: desktopOnly<None, null>(SYNC),
  sync_pull_now: desktopOnly<None, ImportResult>(SYNC),

  font_glyph_table: desktopOnly<Id, GlyphRow[]>('The glyph table requires the desktop app.'),
  font_char_map: noWeb<Id, [first: number, last: number][]>(),
  glyph_paths: noWeb<Id & { gids: number[] }, GlyphPaths>(),
  render_glyph: desktopOnly<Id & { gid: number; size?: number; variations?: Variations }, GlyphImage | null>(RASTER),
  render_glyphs: desktopOnly<Id & { gids: number[]; size?: number; variations?: Variations }, (GlyphImage | null)[]>(RASTER),
  list_color_palettes: web<Id, ColorPalette[]>(org.nothingListed),
  list_unicode_blocks: web<None, UnicodeBlock[]>(fewerFields(library.listUnicodeBlocks)),
  font_unicode_coverage: web<Id, string[]>(library.fontUnicodeCoverage),
  fonts_covering_block: web<{ blockIndex: number }, { fontId: string; familyName: string }[]>(library.fontsCoveringBlock),
  check_font_health: web<Id & { force?: boolean }, HealthReport>(library.checkFontHealth),
  shape_text: desktopOnly<Id & { text: string; features?: FeatureSetting[] }, ShapeResult>('OpenType shaping requires the desktop app.'),
  calligraphy_render: desktopOnly<{ character: string; nib: NibSpec; penAngle?: number }, CalligraphySvg | null>(CALLIGRAPHY),
  calligraphy_trace_glyph: desktopOnly<Id & { codepoint: number; nib: NibSpec; penAngle?: number }, CalligraphySvg | null>(CALLIGRAPHY),

  suggest_pairs: web<Id & { contrast?: number; limit?: number; context?: string }, PairSuggestion[]>(library.suggestPairs),
  find_similar_fonts: web<Id & { limit?: number }, SimilarFont[]>(library.findSimilarFonts),
  discover_weekly: web<{ limit?: number; excludeRecent?: number }, SimilarFont[]>(library.discoverWeekly),
  font_mood: web<Id, MoodScore[]>(library.fontMood),
  embedding_source: web<Id, EmbeddingSource>(org.embeddingSource),
  import_cooccurrence_csv: noWeb<{ path: string }, number>(),

  list_google_fonts: web<{ forceRefresh?: boolean; limit?: number }, { fonts: { family: string; category: string; variants: string[] }[]; source: string }>(market.listGoogleFonts),
  marketplace_search: web<{ query?: string; sourceFilter?: string; freeOnly?: boolean; limit?: number; offset?: number }, MarketplaceEntry[]>(fewerFields(market.marketplaceSearch)),
  marketplace_refresh: web<None, number>(market.marketplaceRefresh),
  marketplace_suggest: web<{ query: string; n?: number }, string[]>(market.marketplaceSuggest),
  marketplace_install: web<{ source: string; id: string; family: string; destDir: string }, InstallOutcome>(market.marketplaceInstall),
  marketplace_install_batch: web<{ items: BatchItem[]; destDir: string }, BatchResult[]>(market.marketplaceInstallBatch),
  download_font: web<{ url: string; destPath: string }, null>(market.downloadFont),
  marketplace_pairs: web<{ family: string; limit?: number }, MarketplacePair[]>(market.marketplacePairs),
  marketplace_pair_suggestions: web<{ family: string; limit?: number }, MarketplacePairSuggestion[]>(market.marketplacePairSuggestions),
  marketplace_metric_pair: web<{ source: string; id: string; family: string; contrast?: number; limit?: number }, PairSuggestion[]>(market.marketplaceMetricPair)
} satisfies Record<string, Declaration<unknown, unknown>>;

export type CommandTable = typeof commandTable;
export type CommandName = keyof CommandTable;
type Shape<K extends CommandName> = NonNullable<CommandTable[K]['shape']>;
export type ArgsOf<K extends CommandName> = Shape<K>['args'];
export type ReplyOf<K extends CommandName> = Shape<K>['reply'];
// Commands whose arguments are all optional may be called without any.
export type ArgsParam<K extends CommandName> = Record<never, never> extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];

export const isDeclared = (name: string): name is CommandName => Object.hasOwn(commandTable, name);
