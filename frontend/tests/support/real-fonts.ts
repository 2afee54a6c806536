// Records of real faces Debian ships, indexed by the native scanner into a temporary folder,
// so screenshots and the benchmark show type as it is. Missing files are skipped.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import type { FontRecord } from '../../src/lib/client/types';
import { ASSET_PREFIX } from './static-server';

const SYSTEM_FONTS = [
  'truetype/noto/NotoSerifDisplay-Regular.ttf',
  'truetype/noto/NotoSerifDisplay-Italic.ttf',
  'truetype/noto/NotoSerif-Regular.ttf',
  'truetype/noto/NotoSerif-Bold.ttf',
  'truetype/noto/NotoSans-Regular.ttf',
  'truetype/noto/NotoSans-Bold.ttf',
  'truetype/inter-vf/Inter-roman.var.ttf',
  'truetype/inter-vf/InterDisplay-roman.var.ttf',
  'opentype/cantarell/Cantarell-Thin.otf',
  'opentype/cantarell/Cantarell-Light.otf',
  'opentype/cantarell/Cantarell-Regular.otf',
  'opentype/cantarell/Cantarell-ExtraBold.otf',
  'truetype/dejavu/DejaVuSerif.ttf',
  'truetype/dejavu/DejaVuSerifCondensed-Italic.ttf',
  'truetype/dejavu/DejaVuSans-ExtraLight.ttf',
  'truetype/dejavu/DejaVuSansMono.ttf',
  'truetype/liberation2/LiberationMono-Regular.ttf',
  'truetype/liberation2/LiberationSans-Bold.ttf',
  'opentype/fonts-hosny-amiri/Amiri-Regular.ttf',
  'opentype/fonts-hosny-amiri/Amiri-Slanted.ttf',
  'opentype/ebgaramond/EBGaramond12-Regular.otf'
];

export function realFontRecords(cli: string): FontRecord[] {
  return realFontLibrary(cli).records;
}

// The records with the data folder the CLI indexed them into, for commands about them.
export function realFontLibrary(cli: string): { records: FontRecord[]; dataDir: string } {
  const work = mkdtempSync(path.join(tmpdir(), 'zelk-real-fonts-'));
  const folder = path.join(work, 'fonts');
  mkdirSync(folder);
  for (const rel of SYSTEM_FONTS) {
    const from = path.join('/usr/share/fonts', rel);
    if (existsSync(from)) copyFileSync(from, path.join(folder, path.basename(from)));
  }
  const data = path.join(work, 'data');
  execFileSync(cli, ['--data-dir', data, 'invoke', 'add_source', JSON.stringify({ path: folder, recursive: true })]);
  const records = JSON.parse(execFileSync(cli, ['--data-dir', data, 'invoke', 'list_fonts', '{"limit":50000}'], { encoding: 'utf8', maxBuffer: 64 << 20 }));
  return { records, dataDir: data };
}

// The page's asset URLs for these records answer with the files themselves.
export async function serveRealFonts(page: Page, records: FontRecord[]): Promise<void> {
  const allowed = new Set(records.map((r) => r.path));
  await page.route(`**${ASSET_PREFIX}**`, (route) => {
    const file = decodeURIComponent(new URL(route.request().url()).pathname.slice(ASSET_PREFIX.length));
    if (!allowed.has(file)) return route.continue();
    return route.fulfill({ body: readFileSync(file), contentType: 'font/ttf', headers: { 'Access-Control-Allow-Origin': '*' } });
  });
}
