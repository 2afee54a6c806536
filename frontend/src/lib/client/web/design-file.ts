// The fonts a design document uses, found by walking its JSON without recursion (documents nest deeply).
import type { FigmaScanResult } from '../types';

type Json = Record<string, unknown> | unknown[];
const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

export function designFileFonts(content: string, installedFamilies: string[]): FigmaScanResult {
  let root: unknown;
  try {
    root = JSON.parse(content);
  } catch {
    throw new Error("That file isn't valid JSON. Export the Figma file as JSON and try again.");
  }
  const found = new Map<string, { postscriptName: string | null; nodeCount: number }>();
  const contribute = (family: unknown, postscript: unknown) => {
    if (typeof family !== 'string' || family.trim() === '') return;
    const name = family.trim();
    const entry = found.get(name) ?? { postscriptName: null, nodeCount: 0 };
    entry.nodeCount++;
    if (entry.postscriptName === null && typeof postscript === 'string' && postscript.trim() !== '')
      entry.postscriptName = postscript.trim();
    found.set(name, entry);
  };

  const seen = new Set<Json>();
  const stack: unknown[] = [root];
  while (stack.length > 0) {
    const node = stack.pop();
    if (node === null || typeof node !== 'object' || seen.has(node as Json)) continue;
    seen.add(node as Json);
    if (Array.isArray(node)) {
      for (const item of node) stack.push(item);
      continue;
    }
    const obj = node as Record<string, unknown>;
    if (isObject(obj.style)) contribute(obj.style.fontFamily, obj.style.fontPostScriptName);
    if (isObject(obj.styleOverrideTable))
      for (const o of Object.values(obj.styleOverrideTable)) if (isObject(o)) contribute(o.fontFamily, o.fontPostScriptName);
    if (isObject(obj.fontName)) contribute(obj.fontName.family, null);
    for (const v of Object.values(obj)) if (v !== null && typeof v === 'object') stack.push(v);
  }

  if (found.size === 0) throw new Error('No font references found. Is this a Figma JSON export?');
  const installed = new Set(installedFamilies.map((f) => f.toLowerCase()));
  const usages = [...found.entries()]
    .map(([family, e]) => ({ family, postscriptName: e.postscriptName, nodeCount: e.nodeCount, installed: installed.has(family.toLowerCase()) }))
    .sort((a, b) => b.nodeCount - a.nodeCount || a.family.localeCompare(b.family));
  return { usages, totalFonts: usages.length, missingCount: usages.filter((u) => !u.installed).length };
}
