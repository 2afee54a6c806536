// The front end's modules and what each imports, read from the source text: static and dynamic
// imports and re-exports, relative and `$lib/` paths only (packages are leaves).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';

const SOURCE_FILE = /\.(ts|js|svelte|html)$/;
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])([^'"\n]+)\1/g;
const RESOLVE_SUFFIXES = ['', '.ts', '.js', '.svelte', '/index.ts', '/index.js'];

export function sourceFiles(dir: string, pattern = SOURCE_FILE): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return sourceFiles(full, pattern);
    return pattern.test(name) ? [full] : [];
  });
}

function resolve(from: string, specifier: string, srcDir: string): string | undefined {
  let base: string;
  if (specifier.startsWith('$lib/')) base = path.join(srcDir, 'lib', specifier.slice('$lib/'.length));
  else if (specifier.startsWith('.')) base = path.resolve(path.dirname(from), specifier);
  else return undefined;
  for (const suffix of RESOLVE_SUFFIXES) {
    const candidate = base + suffix;
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // not this one
    }
  }
  return undefined;
}

// Every module of srcDir with the modules of srcDir it imports; `unresolved` lists local paths
// that lead nowhere, so that a typo cannot hide an edge.
export function importGraph(srcDir: string) {
  const graph = new Map<string, string[]>();
  const unresolved: string[] = [];
  for (const file of sourceFiles(srcDir)) {
    const text = readFileSync(file, 'utf8');
    const edges: string[] = [];
    for (const [, , specifier] of text.matchAll(SPECIFIER)) {
      const target = resolve(file, specifier, srcDir);
      if (target) edges.push(target);
      else if (specifier.startsWith('.') || specifier.startsWith('$lib/')) unresolved.push(`${file}: ${specifier}`);
    }
    graph.set(file, edges);
  }
  return { graph, unresolved };
}

// The strongly connected groups of more than one module, or of one that imports itself (Tarjan).
export function importCircles(graph: Map<string, string[]>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  let next = 0;
  const visit = (node: string) => {
    index.set(node, next);
    low.set(node, next++);
    stack.push(node);
    onStack.add(node);
    for (const to of graph.get(node) ?? []) {
      if (!index.has(to)) {
        visit(to);
        low.set(node, Math.min(low.get(node)!, low.get(to)!));
      } else if (onStack.has(to)) low.set(node, Math.min(low.get(node)!, index.get(to)!));
    }
    if (low.get(node) !== index.get(node)) return;
    const group: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      group.push(member);
    } while (member !== node);
    if (group.length > 1 || (graph.get(node) ?? []).includes(node)) circles.push(group.sort());
  };
  for (const node of graph.keys()) if (!index.has(node)) visit(node);
  return circles;
}
