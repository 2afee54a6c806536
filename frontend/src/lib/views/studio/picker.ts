// The picker's matches: the catalogue in order, at most 200 styles, grouped by family.
import type { FontRecord } from '$lib/client/types';
import { pickerFamily } from '../lab/lab-logic';

export const PICKER_LIMIT = 200;

export interface PickerGroup {
  family: string;
  fonts: FontRecord[];
}

// `hay` holds each font's lower-cased "<family> <full name> <PostScript name>".
export function pickerGroups(fonts: readonly FontRecord[], hay: readonly string[], category: string, query: string): PickerGroup[] {
  const q = query.trim().toLowerCase();
  const groups = new Map<string, FontRecord[]>();
  let matched = 0;
  for (let i = 0; i < fonts.length && matched < PICKER_LIMIT; i++) {
    const f = fonts[i];
    if (category !== 'all' && f.category !== category) continue;
    if (q && !(hay[i] ?? '').includes(q)) continue;
    matched++;
    const family = pickerFamily(f);
    const list = groups.get(family);
    if (list) list.push(f);
    else groups.set(family, [f]);
  }
  return [...groups].map(([family, list]) => ({ family, fonts: list }));
}
