// What a scan says about the files it could not read: one named, the rest counted.
import { countOf } from '$lib/client/plural';

export function unreadableText(failed: number, first: string | null | undefined): string {
  if (failed <= 0) return '';
  const name = first ? first.split(/[/\\]/).pop() : '';
  if (!name) return `${countOf(failed, 'file', 'files')} could not be read.`;
  if (failed === 1) return `“${name}” could not be read.`;
  return `“${name}” and ${countOf(failed - 1, 'other file', 'other files')} could not be read.`;
}
