// The record generator built for the page, so a catalog of 50,000 records is made where it is
// used: sending one that large across the test bridge takes the page most of a minute.
import path from 'node:path';
import { build, type Rollup } from 'vite';
import { frontendDir } from './paths';

let script: Promise<string> | undefined;

// A classic script defining the global `zelkRecords` with the exports of records.ts.
export function recordsScript(): Promise<string> {
  script ??= build({
    configFile: false,
    root: frontendDir,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      reportCompressedSize: false,
      lib: { entry: path.join(frontendDir, 'tests/support/records.ts'), formats: ['iife'], name: 'zelkRecords' }
    }
  }).then((out) => ((Array.isArray(out) ? out[0] : out) as Rollup.RollupOutput).output[0].code);
  return script;
}
