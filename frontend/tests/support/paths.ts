// Where the browser suites find the built front end, the CLI and the fixture fonts. CTest sets
// the variables; the defaults fit a plain `build/` beside `frontend/`.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const frontendDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const repo = path.resolve(frontendDir, '..');

export const paths = {
  dist: process.env.ZELK_FRONTEND_DIST ?? path.join(repo, 'build/frontend'),
  cli: process.env.ZELK_CLI ?? path.join(repo, 'build/zelk-cli'),
  fixtureFonts: process.env.ZELK_FIXTURE_FONTS ?? path.join(repo, 'tests/fixtures/fonts'),
  artifacts: process.env.ZELK_ARTIFACTS ?? path.join(repo, 'build/artifacts'),
  chromium: process.env.ZELK_CHROMIUM ?? '/usr/bin/chromium'
};
