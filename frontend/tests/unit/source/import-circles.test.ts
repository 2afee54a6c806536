import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { importCircles, importGraph } from './import-graph';

const SRC = path.resolve('src');
const relative = (files: string[]) => files.map((f) => path.relative(SRC, f));

describe('the import graph of the front end', () => {
  const { graph, unresolved } = importGraph(SRC);

  it('resolves every local import it reads', () => {
    expect(graph.size).toBeGreaterThan(100);
    expect(unresolved).toEqual([]);
  });

  it('has no circle, type imports and lazy imports included', () => {
    expect(importCircles(graph).map(relative)).toEqual([]);
  });

  // The in-browser back end answers what the router sends it: nothing it loads may route again.
  it('keeps the router out of the in-browser back end and all it loads', () => {
    const reached = new Set<string>();
    const walk = (file: string) => {
      if (reached.has(file)) return;
      reached.add(file);
      for (const to of graph.get(file) ?? []) walk(to);
    };
    walk(path.join(SRC, 'lib/client/web/backend.ts'));
    expect(reached.size).toBeGreaterThan(10);
    expect(reached.has(path.join(SRC, 'lib/client/invoke.ts'))).toBe(false);
  });
});

describe('finding circles', () => {
  it.each([
    ['none in a chain', { a: ['b'], b: ['c'], c: [] }, []],
    ['two modules', { a: ['b'], b: ['a'] }, [['a', 'b']]],
    ['a longer loop beside a leaf', { a: ['b'], b: ['c', 'd'], c: ['a'], d: [] }, [['a', 'b', 'c']]],
    ['a module importing itself', { a: ['a'] }, [['a']]]
  ])('%s', (_, edges, circles) => {
    expect(importCircles(new Map(Object.entries(edges)))).toEqual(circles);
  });
});
