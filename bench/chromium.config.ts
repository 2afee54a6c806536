// Runs one Chromium benchmark, bench/$ZELK_CHROMIUM_BENCH.bench.ts, in the browser suites' setting
// (built front end, fake bridge, Debian's chromium). bench/chromium_bench.sh names it.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const name = process.env.ZELK_CHROMIUM_BENCH;
if (!name) throw new Error('ZELK_CHROMIUM_BENCH names no benchmark: run it through bench/chromium_bench.sh');

// A plain object: vitest's own helpers resolve from frontend/, not from here.
export default {
  root: path.join(here, '../frontend'),
  test: {
    dir: here,
    include: [`${name}.bench.ts`],
    environment: 'node',
    globalSetup: [path.join(here, '../frontend/tests/support/global-setup.ts')],
    testTimeout: 600_000,
    hookTimeout: 300_000
  }
};
