// What a finished scan tells the user: how much is indexed, what could not be parsed and which
// source folders could not be read (their fonts stay in the catalog).
import { familyCount, fontCount } from '$lib/client/plural';
import { unreadableText } from './scan-texts';

export interface ScanToast {
  kind: 'success' | 'warning';
  title: string;
  description: string;
}

export function unreachableSummary(paths: string[]): string {
  if (paths.length === 0) return '';
  const folders = paths.length === 1 ? 'folder' : `${paths.length} folders`;
  return `Could not reach ${folders}: ${paths.join(', ')}. ${paths.length === 1 ? 'Its' : 'Their'} fonts are kept.`;
}

export function scanFinishedToast(
  fonts: number,
  families: number,
  failed: number,
  missingSources: string[],
  firstFailed: string | null = null
): ScanToast {
  let description = `${fontCount(fonts)} indexed across ${familyCount(families)}.`;
  if (failed > 0) description += ` ${unreadableText(failed, firstFailed)}`;
  if (missingSources.length > 0) {
    description += ` ${unreachableSummary(missingSources)}`;
    return { kind: 'warning', title: 'Library partly scanned', description };
  }
  return { kind: failed > 0 ? 'warning' : 'success', title: 'Library scanned', description };
}
