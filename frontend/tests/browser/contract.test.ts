// The fake bridge's replies keep the native shapes: for every command both answer, the same
// keys in the same order with the same value types as `zelk-cli invoke` over the fixture fonts.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, inject, it } from 'vitest';
import { fixtureRecords } from '../support/browser';
import { replyCases } from '../support/replies';
import { paths } from '../support/paths';
import { makeFontRecords } from '../support/records';

const dataDir = mkdtempSync(path.join(tmpdir(), 'zelk-contract-'));
afterAll(() => rmSync(dataDir, { recursive: true, force: true }));

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

function cli(command: string, args: unknown): Outcome {
  try {
    const out = execFileSync(inject('cli'), ['--data-dir', dataDir, 'invoke', command, JSON.stringify(args)], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      maxBuffer: 64 << 20
    });
    return { ok: true, value: JSON.parse(out) };
  } catch (err) {
    return { ok: false, error: String((err as { stderr?: string }).stderr ?? err).trim() };
  }
}

function must(command: string, args: unknown): unknown {
  const out = cli(command, args);
  if (!out.ok) throw new Error(`${command}: ${out.error}`);
  return out.value;
}

// Shapes: a type name per primitive, ordered key lists for objects, the merged element shape
// for lists. null matches any type: the records' optional fields are null on some fonts.
type Shape = string | { keys: [string, Shape][] } | { list: Shape | null };

function shapeOf(value: unknown): Shape {
  if (value === null) return 'null';
  if (Array.isArray(value)) return { list: value.length ? value.map(shapeOf).reduce(merge) : null };
  if (typeof value === 'object') return { keys: Object.entries(value as object).map(([k, v]) => [k, shapeOf(v)]) };
  return typeof value;
}

function merge(a: Shape, b: Shape): Shape {
  if (a === 'null') return b;
  if (b === 'null' || typeof a === 'string' || typeof b === 'string') return a;
  if ('list' in a && 'list' in b) return { list: a.list && b.list ? merge(a.list, b.list) : (a.list ?? b.list) };
  if ('keys' in a && 'keys' in b) return { keys: a.keys.map(([k, s], i) => [k, b.keys[i] ? merge(s, b.keys[i][1]) : s]) };
  return a;
}

// Differences between a fake and a real shape, as readable paths.
function differences(fake: Shape, real: Shape, at = '$'): string[] {
  if (fake === 'null' || real === 'null') return [];
  if (typeof fake === 'string' || typeof real === 'string')
    return JSON.stringify(fake) === JSON.stringify(real) ? [] : [`${at}: ${JSON.stringify(fake)} vs ${JSON.stringify(real)}`];
  if ('list' in fake && 'list' in real)
    return fake.list && real.list ? differences(fake.list, real.list, `${at}[]`) : [];
  if ('keys' in fake && 'keys' in real) {
    const fk = fake.keys.map(([k]) => k).join(',');
    const rk = real.keys.map(([k]) => k).join(',');
    if (fk !== rk) return [`${at}: keys ${fk} vs ${rk}`];
    return fake.keys.flatMap(([k, s], i) => differences(s, real.keys[i][1], `${at}.${k}`));
  }
  return [`${at}: ${'list' in fake ? 'list' : 'object'} vs ${'list' in real ? 'list' : 'object'}`];
}

describe('fake replies against the native commands', () => {
  must('add_source', { path: paths.fixtureFonts, recursive: true });
  const fonts = must('list_fonts', { limit: 50000 }) as ReturnType<typeof fixtureRecords>;
  const font = fonts[0];
  // Organisation data, so that the lists have elements to compare.
  const collectionId = must('create_collection', { name: 'Headlines', collectionType: 'static' });
  must('add_font_to_collection', { collectionId, fontId: font.id });
  must('apply_tag', { tagId: must('create_tag', { name: 'Warm' }), fontId: font.id });
  must('toggle_favorite', { fontId: font.id });
  must('mark_font_viewed', { fontId: font.id });

  const cases = Object.entries(replyCases(fonts));
  const answered = cases.map(([command, c]) => [command, c, cli(command, c.args)] as const);

  it('compares at least the catalogue and organisation commands', () => {
    const compared = answered.filter(([, , out]) => out.ok).map(([command]) => command);
    expect(compared).toEqual(expect.arrayContaining(['list_fonts', 'get_font', 'list_collections', 'list_tags', 'list_favorites']));
  });

  it.each(answered.filter(([, , out]) => out.ok))('%s', async (_command, c, out) => {
    const reply = typeof c.reply === 'function' ? await (c.reply as (a: unknown) => unknown)(c.args) : c.reply;
    expect(differences(shapeOf(reply), shapeOf((out as { value: unknown }).value))).toEqual([]);
  });

  it('the generated records have the native record shape', () => {
    expect(differences(shapeOf(makeFontRecords(40, 3)), shapeOf(fonts))).toEqual([]);
  });

  it('a case the native side refuses is a command it does not have yet', () => {
    const refused = answered.filter(([, , out]) => !out.ok).map(([command, , out]) => [command, (out as { error: string }).error]);
    for (const [command, error] of refused) expect(error).toBe(`Command ${command} not found`);
  });
});
