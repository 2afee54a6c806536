// Runs library_filter.bench.ts in the browser suites' setting (built front end, fake bridge,
// Debian's chromium). From frontend/: node node_modules/vitest/vitest.mjs run --config ../bench/library_filter.config.ts
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const here = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  root: path.join(here, '../frontend'),
  test: {
    dir: here,
    include: ['library_filter.bench.ts'],
    environment: 'node',
    globalSetup: [path.join(here, '../frontend/tests/support/global-setup.ts')],
    testTimeout: 600_000,
    hookTimeout: 300_000
  }
});
