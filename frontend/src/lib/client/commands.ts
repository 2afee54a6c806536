// Call functions for the catalogue, sources, settings, scanning, export, deletion and glyphs.
import { invokeCommand, listenEvent, type Unlisten } from './invoke';
import type { FontFilters, GlyphImage, ScanProgress, Variations } from './types';

export const scanLibrary = () => invokeCommand('scan_library');
export const listSources = () => invokeCommand('list_sources');
export const addSource = (path: string, recursive = true) => invokeCommand('add_source', { path, recursive });
export const removeSource = (id: number) => invokeCommand('remove_source', { id });
export const listFonts = (filters: FontFilters = {}) => invokeCommand('list_fonts', filters);
export const getFont = (id: string) => invokeCommand('get_font', { id });
export const libraryStats = () => invokeCommand('library_stats');
export const listFamilies = () => invokeCommand('list_families');
export const setSetting = (key: string, value: string) => invokeCommand('set_setting', { input: { key, value } });
export const getSetting = (key: string) => invokeCommand('get_setting', { key });
export const exportWebfont = (id: string, destDir: string) => invokeCommand('export_webfont', { id, destDir });
export const deleteFont = (id: string) => invokeCommand('delete_font', { id });
export const fontGlyphTable = (id: string) => invokeCommand('font_glyph_table', { id });
export const fontUnicodeCoverage = (id: string) => invokeCommand('font_unicode_coverage', { id });
// The code points the font maps, as sorted [first, last] ranges.
export const fontCharMap = (id: string) => invokeCommand('font_char_map', { id });
// Outlines as SVG path data in design units, y up, in the order of `gids`; '' for none.
export const glyphPaths = (id: string, gids: number[]) => invokeCommand('glyph_paths', { id, gids });

export function onScanProgress(handler: (progress: ScanProgress) => void): Promise<Unlisten> {
  return listenEvent<ScanProgress>('scan://progress', (event) => handler(event.payload));
}

export const glyphDataUrl = (image: GlyphImage | null) =>
  image ? `data:image/png;base64,${image.data}` : null;

export async function renderGlyph(id: string, gid: number, size = 48, variations?: Variations): Promise<string | null> {
  const image = await invokeCommand('render_glyph', { id, gid, size, variations: variations ?? [] });
  return glyphDataUrl(image);
}

export async function renderGlyphs(id: string, gids: number[], size = 48): Promise<(string | null)[]> {
  if (gids.length === 0) return [];
  const images = await invokeCommand('render_glyphs', { id, gids, size, variations: [] });
  return images.map(glyphDataUrl);
}
