// Once per browser run: the served document and policy from the native code, the client
// harness bundle, real fixture records, the static server and one headless chromium.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type BrowserServer } from 'playwright-core';
import type { TestProject } from 'vitest/node';
import { build } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { frontendDir, paths } from './paths';
import { startStaticServer, type ServedDocument } from './static-server';

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // Nothing beyond this machine: every host name resolves nowhere but 127.0.0.1 itself.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'
];

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    wsEndpoint: string;
    fixtureRecordsFile: string;
    artifacts: string;
    cli: string;
  }
}

function cli(args: string[]): string {
  return execFileSync(paths.cli, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
}

async function buildHarness(outDir: string) {
  await build({
    configFile: false,
    root: frontendDir,
    logLevel: 'warn',
    plugins: [svelte({ configFile: false })],
    resolve: { alias: { $lib: path.join(frontendDir, 'src/lib') } },
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      reportCompressedSize: false,
      lib: { entry: path.join(frontendDir, 'tests/support/harness-entry.ts'), formats: ['es'], fileName: () => 'harness.js' }
    }
  });
}

export default async function setup(project: TestProject) {
  const work = mkdtempSync(path.join(tmpdir(), 'zelk-browser-'));
  const document = JSON.parse(cli(['document'])) as ServedDocument;
  const harnessDir = path.join(work, 'harness');
  await buildHarness(harnessDir);

  const dataDir = path.join(work, 'data');
  cli(['--data-dir', dataDir, 'invoke', 'add_source', JSON.stringify({ path: paths.fixtureFonts, recursive: true })]);
  const fixtureRecordsFile = path.join(work, 'fixture-records.json');
  writeFileSync(fixtureRecordsFile, cli(['--data-dir', dataDir, 'invoke', 'list_fonts', '{"limit":50000}']));

  mkdirSync(paths.artifacts, { recursive: true });
  const { server, url } = await startStaticServer({ dist: paths.dist, document, harnessDir, fontRoot: paths.fixtureFonts });
  const browser: BrowserServer = await chromium.launchServer({
    executablePath: paths.chromium,
    args: CHROMIUM_ARGS,
    headless: true,
    env: { ...process.env, HOME: work }
  });

  project.provide('baseUrl', url);
  project.provide('wsEndpoint', browser.wsEndpoint());
  project.provide('fixtureRecordsFile', fixtureRecordsFile);
  project.provide('artifacts', paths.artifacts);
  project.provide('cli', paths.cli);

  return async () => {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
    rmSync(work, { recursive: true, force: true });
  };
}
