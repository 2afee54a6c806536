// A font picker's matches over the whole catalog, grouped by family, and how many family
// groups it shows at first and adds as the list is scrolled.
import { hayMatches, searchKey } from '$lib/client/font-search';
import type { FontRecord } from '$lib/client/types';
import { pickerFamily } from './font-logic';

export const FAMILY_PAGE = 120;

export interface PickerGroup {
  family: string;
  fonts: FontRecord[];
}

export interface PickerMatches {
  groups: PickerGroup[];
  fonts: number;
}

// `hay` holds each font's searchHay, as the library store keeps it; groups come in the catalog's order of first appearance.
export function pickerMatches(fonts: readonly FontRecord[], hay: readonly string[], category: string, query: string): PickerMatches {
  const q = searchKey(query);
  const groups = new Map<string, FontRecord[]>();
  let matched = 0;
  for (let i = 0; i < fonts.length; i++) {
    const f = fonts[i];
    if (category !== 'all' && f.category !== category) continue;
    if (!hayMatches(hay[i] ?? '', q)) continue;
    matched++;
    const family = pickerFamily(f);
    const list = groups.get(family);
    if (list) list.push(f);
    else groups.set(family, [f]);
  }
  return { groups: [...groups].map(([family, list]) => ({ family, fonts: list })), fonts: matched };
}

export const countText = (n: number, one: string, many: string) => `${n.toLocaleString('en-US')} ${n === 1 ? one : many}`;
