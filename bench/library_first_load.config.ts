// Runs library_first_load.bench.ts in the browser suites' setting (built front end, fake bridge,
// Debian's chromium). From frontend/: node node_modules/vitest/vitest.mjs run --config ../bench/library_first_load.config.ts
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

// A plain object: vitest's own helpers resolve from frontend/, not from here.
export default {
  root: path.join(here, '../frontend'),
  test: {
    dir: here,
    include: ['library_first_load.bench.ts'],
    environment: 'node',
    globalSetup: [path.join(here, '../frontend/tests/support/global-setup.ts')],
    testTimeout: 600_000,
    hookTimeout: 300_000
  }
};
