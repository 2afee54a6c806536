// Records the native commands answer, with the field order the native side sends.

export type FontId = string;
export type FontCategory = 'serif' | 'sans-serif' | 'display' | 'handwriting' | 'monospace';
export type FontFormat = 'ttf' | 'otf' | 'woff' | 'woff2' | 'ttc' | 'dfont' | 'other';

export interface VariationAxis {
  tag: string;
  minValue: number;
  defaultValue: number;
  maxValue: number;
  name: string;
}

export interface NamedInstance {
  name: string;
  coordinates: [string, number | null][];
}

export interface FeatureInfo {
  tag: string;
  name: string;
  source: 'GSUB' | 'GPOS';
}

export interface OpenTypeFeatures {
  ligatures: boolean;
  stylisticSets: number[];
  smallCaps: boolean;
  oldStyleFigures: boolean;
  contextualAlternates: boolean;
  swashes: boolean;
  allFeatures: FeatureInfo[];
}

export interface OutlineMetrics {
  strokeContrast: number;
  stemWidthEm: number;
  counterAreaEm: number;
  oWidthEm: number;
  centroidX: number;
  centroidY: number;
  stddevX: number;
  stddevY: number;
  covarianceXy: number;
}

export interface FontRecord {
  id: FontId;
  path: string;
  sha256: string;
  familyName: string;
  subfamilyName: string;
  fullName: string;
  postscriptName: string;
  vendorId: string;
  manufacturer: string;
  designer: string;
  license: string;
  version: string;
  licenseUrl: string | null;
  licenseType: string | null;
  origin: string | null;
  category: FontCategory;
  isSerif: boolean;
  isMono: boolean;
  isItalic: boolean;
  isVariable: boolean;
  panose: number[];
  unitsPerEm: number;
  weightClass: number;
  widthClass: number;
  xHeightEm: number | null;
  capHeightEm: number | null;
  ascenderEm: number | null;
  descenderEm: number | null;
  format: FontFormat;
  scriptSupport: string[];
  unicodeBlocks: number[];
  numGlyphs: number;
  fileSize: number;
  axes: VariationAxis[];
  namedInstances: NamedInstance[];
  openTypeFeatures: OpenTypeFeatures;
  outlineMetrics: OutlineMetrics | null;
  indexedAt: string;
  /** Present, and true, only when the font's file is no longer on disk. */
  fileMissing?: true;
}

export interface ScanResult {
  total: number;
  added: number;
  updated: number;
  failed: number;
  // The first file that gave no font, when any did not.
  firstFailed?: string | null;
  /** Source folders the scan could not read; their fonts stay in the catalog. */
  missingSources: string[];
}

export interface ScanProgress {
  scanned: number;
  added: number;
  updated: number;
  total: number | null;
  currentPath: string;
}

export interface Source {
  id: number;
  path: string;
  recursive: boolean;
  added_at: string;
  /** False when the folder cannot be read now (moved, deleted, an unplugged drive). */
  available: boolean;
}

export interface LibraryStats {
  fonts: number;
  families: number;
}

export type FamilyCount = [family: string, faces: number];

export interface Collection {
  id: number;
  name: string;
  type: 'static' | 'smart';
  ruleJson: string | null;
  parentId: number | null;
  createdAt: string;
}

export interface RuleClause {
  field: string;
  op: 'eq' | 'ne' | 'gt' | 'lt' | 'contains';
  value: boolean | number | string;
}

export interface SmartRule {
  rules: RuleClause[];
}

export interface Tag {
  id: number;
  name: string;
  color: string;
}

export interface DuplicateGroup {
  key: string;
  kind: 'exact' | 'near' | 'style';
  fonts: FontRecord[];
}

export interface FigmaFontUsage {
  family: string;
  postscriptName: string | null;
  nodeCount: number;
  installed: boolean;
}

export interface FigmaScanResult {
  usages: FigmaFontUsage[];
  totalFonts: number;
  missingCount: number;
}

export interface SettingInput {
  key: string;
  value: string;
}

export interface GlyphImage {
  data: string;
  width: number;
  height: number;
}

export interface GlyphRow {
  gid: number;
  name?: string;
  codepoint?: number;
}

export interface ShapedGlyph {
  gid: number;
  cluster: number;
  xAdvance: number;
  yAdvance: number;
  xOffset: number;
  yOffset: number;
  sourceCodepoint: number | null;
  naiveGid: number | null;
}

export interface ShapeRun {
  direction: string;
  script: string;
  text: string;
  glyphs: ShapedGlyph[];
}

export interface GlyphPaths {
  upem: number;
  paths: string[];
}

export interface ShapeResult {
  runs: ShapeRun[];
  upem: number;
  gidToName: Record<string, string>;
}

export type Severity = 'error' | 'warning' | 'info';

export interface HealthIssue {
  code: string;
  message: string;
  severity: Severity;
}

export interface HealthReport {
  issues: HealthIssue[];
  healthy: boolean;
  highestSeverity: Severity | null;
}

export interface ColorPalette {
  index: number;
  type: number;
  colors: [number, number, number][];
}

export interface UnicodeBlock {
  index: number;
  name: string;
  start: number;
  end: number;
}

export interface CalligraphySvg {
  svg: string;
  width: number;
  height: number;
}

export type NibSpec =
  | { kind: 'circular'; diameter: number }
  | { kind: 'elliptical'; major: number; minor: number; angle: number }
  | { kind: 'rectangular'; width: number; height: number; angle: number };

export type ActivationScope = 'process' | 'temporary' | 'permanent';

export interface ActivationProfile {
  id: string;
  name: string;
  fontIds: FontId[];
  scope: string;
}

export interface ActiveFontDetail {
  id: FontId;
  label: string;
}

export type MarketplaceSource = 'fontsource' | 'google' | 'velvetyne' | 'fontshare' | 'commercial' | 'openfoundry' | 'iconify';

export interface MarketplaceEntry {
  source: MarketplaceSource;
  id: string;
  family: string;
  category: string;
  license: string;
  weights: number[];
  styles: string[];
  isVariable: boolean;
  designer: string;
  free: boolean;
  downloadUrl: string;
  purchaseUrl: string;
  foundry: string;
  price: string | null;
  popularity: number;
  licenseUrl?: string;
  subsets?: string[];
}

export type InstallOutcome = { kind: 'installed'; count: number } | { kind: 'browse'; url: string };

export interface BatchItem {
  id: string;
  family: string;
  source: string;
}

export interface BatchResult {
  family: string;
  source: string;
  ok: boolean;
  count: number;
  error: string;
}

export interface PairScoreBreakdown {
  xHeightScore: number;
  complement: number;
  superfamilyBonus: number;
  weightContrast: number;
  panoseSim: number;
  cooccurBoost: number;
  perceptual: number;
  penalty: number;
  coverageScore: number;
  reasons: string[];
}

export interface PairSuggestion {
  fontId: FontId;
  familyName: string;
  subfamilyName: string;
  category: string;
  score: number;
  breakdown: PairScoreBreakdown;
}

export interface MarketplacePair {
  fontId: FontId;
  familyName: string;
  score?: number;
}

export interface MarketplacePairSuggestion {
  entry: MarketplaceEntry;
  score: number;
}

export interface SimilarFont {
  fontId: FontId;
  familyName: string;
  subfamilyName: string;
  category: string;
  similarity: number;
  source: 'fontjoy' | 'heuristic';
}

export interface MoodScore {
  mood: string;
  score: number;
}

export type EmbeddingSource = 'neural' | 'fontjoy' | 'heuristic';

export interface FontIdMatch {
  fontName: string;
  confidence: number;
  source: string;
  installed: boolean;
}

export interface ImportResult {
  collectionsCreated: number;
  tagsCreated: number;
  favoritesAdded: number;
  samplesSet: number;
  fontsResolved: number;
  fontsMissing: number;
}

export interface SyncStatus {
  enabled: boolean;
  folder: string | null;
  machineId: string;
}

export interface ExportCollection {
  oldId: number;
  name: string;
  type: string;
  ruleJson: string | null;
  oldParentId: number | null;
  fontIds: FontId[];
}

export interface ExportTag {
  name: string;
  color: string;
  fontIds: FontId[];
}

export interface ExportDocument {
  formatVersion: number;
  exportedAt: string;
  collections: ExportCollection[];
  tags: ExportTag[];
  favorites: [FontId, string][];
  samples: [FontId, string][];
  machineId: string | null;
}

// Arguments the views build for the commands.
export interface FontFilters {
  query?: string;
  category?: string;
  family?: string;
  licenseType?: string;
  limit?: number;
  offset?: number;
}

export type Variations = [tag: string, value: number][];

export type FeatureSetting = [tag: string, value: number];
