// Commands a browser page cannot serve, and the answer for those with no web version at all.
import { UnsupportedOnWebError } from '../errors';

const DESKTOP_ONLY: Record<string, string> = {
  add_source: 'Adding a local font folder requires the desktop app.',
  remove_source: 'Local font folders require the desktop app.',
  delete_font: 'The web catalog is read-only. Use the desktop app to manage files.',
  delete_fonts: 'The web catalog is read-only. Use the desktop app to manage files.',
  keep_duplicate_winner: 'Resolving duplicates requires the desktop app.',
  enable_sync: 'Folder sync requires the desktop app.',
  sync_push: 'Folder sync requires the desktop app.',
  sync_pull_now: 'Folder sync requires the desktop app.',
  vault_path: 'The font vault requires the desktop app.',
  add_vault_source: 'The font vault requires the desktop app.',
  copy_to_vault: 'The font vault requires the desktop app.',
  reveal_in_explorer: 'Revealing files requires the desktop app.',
  font_glyph_table: 'The glyph table requires the desktop app.',
  render_glyph: 'Glyph rasterization requires the desktop app.',
  render_glyphs: 'Glyph rasterization requires the desktop app.',
  shape_text: 'OpenType shaping requires the desktop app.',
  calligraphy_render: 'The calligraphy lab requires the desktop app.',
  calligraphy_trace_glyph: 'The calligraphy lab requires the desktop app.'
};

export function refusal(command: string): UnsupportedOnWebError | undefined {
  const message = DESKTOP_ONLY[command];
  return message === undefined ? undefined : new UnsupportedOnWebError(command, message);
}

export function noWebImplementation(command: string): UnsupportedOnWebError {
  return new UnsupportedOnWebError(command, `"${command}" has no web implementation. It is available in the ZELK desktop app.`);
}
