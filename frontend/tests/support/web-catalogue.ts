// The public catalogue hosts answered inside chromium: the family list from a small fixture and
// font files as WOFF2 made here from Debian's DejaVu fonts. Every other outside request fails.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { BrowserContext, Page, Route } from 'playwright-core';
import { frontendDir } from './paths';

export const CATALOGUE_FIXTURE = path.join(frontendDir, 'tests/fixtures/web-catalogue.json');
export const CATALOGUE_URL = 'https://api.fontsource.org/v1/fonts';
const CDN = 'https://cdn.jsdelivr.net';
const DEJAVU = '/usr/share/fonts/truetype/dejavu';

export const DEJAVU_FACES = ['DejaVuSerif', 'DejaVuSerif-Bold', 'DejaVuSans', 'DejaVuSans-Bold', 'DejaVuSansMono'] as const;
export type DejaVuFace = (typeof DEJAVU_FACES)[number];

// The file the CDN serves for "<family id>/<subset>-<weight>-<style>"; anything else is 404.
const SERVED: Record<string, DejaVuFace> = {
  'dejavu-serif/latin-400-normal': 'DejaVuSerif',
  'dejavu-serif/latin-700-normal': 'DejaVuSerif-Bold',
  'dejavu-sans/latin-400-normal': 'DejaVuSans',
  'dejavu-sans/latin-700-normal': 'DejaVuSans-Bold',
  'deja-flex/latin-200-normal': 'DejaVuSans',
  'deja-flex/latin-400-normal': 'DejaVuSans',
  'deja-flex/latin-800-normal': 'DejaVuSans-Bold',
  // The family has no "latin" subset: its files are found under "latin-ext".
  'odd-mono/latin-ext-400-normal': 'DejaVuSansMono'
};

export const fontUrl = (key: keyof typeof SERVED | string) => {
  const [family, file] = key.split('/');
  return `${CDN}/fontsource/fonts/${family}@latest/${file}.woff2`;
};

export interface WebFonts {
  woff2: Record<DejaVuFace, Buffer>;
  ttf: Record<DejaVuFace, string>;
}

// Compressed once per suite file; the TrueType originals stay beside them for reference reads.
export function makeWebFonts(): WebFonts & { dispose(): void } {
  const dir = mkdtempSync(path.join(tmpdir(), 'zelk-woff2-'));
  const woff2 = {} as Record<DejaVuFace, Buffer>;
  const ttf = {} as Record<DejaVuFace, string>;
  for (const face of DEJAVU_FACES) {
    const copy = path.join(dir, `${face}.ttf`);
    copyFileSync(path.join(DEJAVU, `${face}.ttf`), copy);
    execFileSync('woff2_compress', [copy], { stdio: 'ignore' });
    woff2[face] = readFileSync(path.join(dir, `${face}.woff2`));
    ttf[face] = copy;
  }
  return { woff2, ttf, dispose: () => rmSync(dir, { recursive: true, force: true }) };
}

export interface CatalogueHits {
  list: number;
  files: string[];
}

const CORS = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };

// Answers the catalogue hosts for every page of the context (later pages included).
export async function routeCatalogue(target: BrowserContext | Page, fonts: WebFonts): Promise<CatalogueHits> {
  const hits: CatalogueHits = { list: 0, files: [] };
  const catalogue = readFileSync(CATALOGUE_FIXTURE);
  await target.route('https://api.fontsource.org/**', (route: Route) => {
    hits.list++;
    return route.fulfill({ status: 200, contentType: 'application/json', headers: CORS, body: catalogue });
  });
  await target.route(`${CDN}/**`, (route: Route) => {
    const url = new URL(route.request().url());
    const match = /^\/fontsource\/fonts\/([^/@]+)@latest\/([^/]+)\.woff2$/.exec(url.pathname);
    const face = match ? SERVED[`${match[1]}/${match[2]}`] : undefined;
    hits.files.push(url.pathname);
    if (!face) return route.fulfill({ status: 404, headers: CORS, body: 'not found' });
    return route.fulfill({ status: 200, contentType: 'font/woff2', headers: CORS, body: fonts.woff2[face] });
  });
  return hits;
}

// Ink heights of a face as the font file states them, in em: the canvas should find the same.
export function inkHeights(ttf: string): { xHeightEm: number; capHeightEm: number; ascenderEm: number; descenderEm: number } {
  const script = `
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); g = f['glyf']; upm = f['head'].unitsPerEm; cmap = f.getBestCmap()
def box(c):
    glyph = g[cmap[ord(c)]]; glyph.recalcBounds(g); return glyph.yMin, glyph.yMax
print(json.dumps({'xHeightEm': box('x')[1] / upm, 'capHeightEm': box('H')[1] / upm,
  'ascenderEm': max(box('h')[1], box('d')[1]) / upm, 'descenderEm': min(box('g')[0], box('p')[0]) / upm}))
`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, ttf], { encoding: 'utf8' }));
}
