// The declaration of the commands against the native dispatcher and against the rest of the
// source: no command without a handler, no handler without a declaration, no call of an
// undeclared name, and each name written in few places.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { commandTable, isDeclared } from '$lib/client/command-table';
import { paths } from '../../support/paths';
import { installUnitBridge } from '../../support/unit-bridge';
import { sourceFiles } from './import-graph';

const FRONTEND = path.resolve('.');
const REPO = path.resolve(FRONTEND, '..');
const declared = Object.keys(commandTable).sort();

// The early script of the document asks for the first view's data before any module loads, so it
// cannot take names from the declaration; early.test.ts holds it to the client's own calls.
const EARLY_SCRIPT = path.join(FRONTEND, 'src/app.html');

const productFiles = [...sourceFiles(path.join(REPO, 'src'), /\.(cpp|h)$/), ...sourceFiles(path.join(FRONTEND, 'src'))];
const texts = new Map(productFiles.map((f) => [f, readFileSync(f, 'utf8')]));
const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A file names a command when it holds the name as a whole string literal or as a key of the
// declaration's kind (a line starting `name:`).
function filesNaming(name: string): string[] {
  const literal = new RegExp(`(['"\`])${escape(name)}\\1`);
  const key = new RegExp(`^\\s*${escape(name)}\\s*:`, 'm');
  return [...texts]
    .filter(([file, text]) => literal.test(text) || (file.endsWith('.ts') && key.test(text)))
    .map(([file]) => path.relative(REPO, file));
}

describe('the declared commands', () => {
  it('are exactly the commands the native dispatcher answers', () => {
    const native = execFileSync(paths.cli, ['commands'], { encoding: 'utf8' }).split('\n').filter(Boolean);
    expect(native.length).toBeGreaterThan(100);
    const nativeSet = new Set(native);
    expect(
      declared.filter((name) => !nativeSet.has(name)),
      'declared without a native handler'
    ).toEqual([]);
    expect(
      native.filter((name) => !isDeclared(name)),
      'answered natively but not declared'
    ).toEqual([]);
  });

  it('include every command the page sends', () => {
    const sent = new Set<string>();
    for (const [file, text] of texts) {
      if (!file.startsWith(path.join(FRONTEND, 'src'))) continue;
      for (const [, name] of text.matchAll(/\binvokeCommand\(\s*['"]([^'"]+)['"]/g)) sent.add(name);
      for (const [, name] of text.matchAll(/\bask\(\s*['"]([^'"]+)['"]/g)) sent.add(name);
    }
    expect(sent.size).toBeGreaterThan(80);
    expect([...sent].filter((name) => !isDeclared(name))).toEqual([]);
  });

  it('are each named in at most three product files: declaration, handler and front-end use', () => {
    const crowded = declared
      .map((name) => ({ name, files: filesNaming(name).filter((f) => f !== path.relative(REPO, EARLY_SCRIPT)) }))
      .filter(({ files }) => files.length > 3);
    expect(crowded).toEqual([]);
  });

  it('are found where they are written', () => {
    expect(filesNaming('list_fonts').sort()).toEqual([
      'frontend/src/app.html',
      'frontend/src/lib/client/command-table.ts',
      'frontend/src/lib/client/commands.ts',
      'src/commands/library_commands.cpp'
    ]);
  });
});

describe('the test bridges', () => {
  it.each([
    ['list_fonts', true],
    ['plugin:dialog|open', true],
    ['list_font', false],
    ['listFonts', false],
    ['', false]
  ])('take a reply for %j: %s', (command, known) => {
    const install = () => installUnitBridge({ [command]: null }).remove();
    if (known) expect(install).not.toThrow();
    else expect(install).toThrow(`"${command}" is not a declared command`);
  });
});
