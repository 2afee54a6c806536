// The question asked before fonts of a duplicate group leave the catalog. Duplicates often carry
// the same names, so each font is named with its file.
import type { FontRecord } from '$lib/client/types';

// Fonts named one by one; a larger group ends with a count of the rest.
export const NAMED_FONTS = 10;

export function fontLabel(font: FontRecord): string {
  return font.fullName.trim() || `${font.familyName} ${font.subfamilyName}`.trim() || font.id;
}

export function removalQuestion(leaving: FontRecord[], kept?: FontRecord): string {
  const n = leaving.length;
  const head = kept
    ? `Keep ${fontLabel(kept)} and remove ${n === 1 ? 'this font' : `these ${n} fonts`} from the catalog?`
    : `Remove ${n === 1 ? 'this font' : `these ${n} fonts`} from the catalog?`;
  const lines = leaving.slice(0, NAMED_FONTS).map((f) => `• ${fontLabel(f)} (${f.path})`);
  if (n > NAMED_FONTS) lines.push(`…and ${n - NAMED_FONTS} more`);
  return `${head}\n\n${lines.join('\n')}\n\nThe files stay on disk.`;
}
