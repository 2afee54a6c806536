// Screenshots of the Market's grid, a collection, the wishlist and the details dialog over real
// type: the catalogues' style-sheet hosts are answered here with faces Debian ships.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { MarketplaceEntry } from '../../../src/lib/client/types';
import type { Session } from '../../support/browser';
import { marketCard, marketEntry, openMarket } from '../../support/market';
import { realFontRecords } from '../../support/real-fonts';

const FACES: Record<string, string> = {
  inter: 'truetype/inter-vf/Inter-roman.var.ttf',
  'noto-serif': 'truetype/noto/NotoSerif-Regular.ttf',
  'noto-sans': 'truetype/noto/NotoSans-Regular.ttf',
  'noto-serif-display': 'truetype/noto/NotoSerifDisplay-Regular.ttf',
  cantarell: 'opentype/cantarell/Cantarell-Regular.otf',
  'dejavu-serif': 'truetype/dejavu/DejaVuSerif.ttf',
  'roboto-mono': 'truetype/dejavu/DejaVuSansMono.ttf',
  'space-mono': 'truetype/liberation2/LiberationMono-Regular.ttf',
  amiri: 'opentype/fonts-hosny-amiri/Amiri-Regular.ttf',
  'liberation-sans': 'truetype/liberation2/LiberationSans-Bold.ttf'
};

const entries: MarketplaceEntry[] = [
  marketEntry('Inter', { source: 'fontsource', id: 'inter', isVariable: true, weights: [100, 200, 300, 400, 500, 600, 700, 800, 900], popularity: 98120, designer: 'Rasmus Andersson', foundry: 'rsms', styles: ['normal', 'italic'], subsets: ['latin', 'cyrillic', 'greek'] }),
  marketEntry('Noto Serif', { id: 'noto-serif', category: 'serif', weights: [100, 400, 700, 900], popularity: 40210, foundry: 'Google', subsets: ['latin', 'cyrillic'] }),
  marketEntry('Cantarell', { source: 'fontshare', id: 'cantarell', weights: [100, 300, 400, 800], license: 'ITF FFL', popularity: 812 }),
  marketEntry('Noto Serif Display', { source: 'fontsource', id: 'noto-serif-display', category: 'display', weights: [400, 700], foundry: 'Google' }),
  marketEntry('Basteleur', { source: 'velvetyne', id: 'basteleur', category: 'display', downloadUrl: 'https://example.org/basteleur', foundry: 'Velvetyne' }),
  marketEntry('DejaVu Serif', { id: 'dejavu-serif', category: 'serif', weights: [400, 700], popularity: 5120 }),
  marketEntry('Roboto Mono', { source: 'fontsource', id: 'roboto-mono', category: 'monospace', isVariable: true, weights: [100, 300, 400, 500, 700], popularity: 20980 }),
  marketEntry('Space Mono', { id: 'space-mono', category: 'monospace', weights: [400, 700], popularity: 6400 }),
  marketEntry('Amiri', { id: 'amiri', category: 'serif', weights: [400, 700], subsets: ['arabic', 'latin'] }),
  marketEntry('Noto Sans', { source: 'fontsource', id: 'noto-sans', weights: [100, 400, 700, 900], popularity: 61000 }),
  marketEntry('Grafik Pro', { source: 'commercial', id: 'grafik-pro', free: false, price: '$49', purchaseUrl: 'https://example.org/grafik', foundry: 'Studio Nord' }),
  marketEntry('Tabler Icons', { source: 'iconify', id: 'tabler', category: 'icons', weights: [], popularity: 4964, downloadUrl: 'https://example.org/tabler' }),
  marketEntry('Liberation Sans', { source: 'fontshare', id: 'liberation-sans', weights: [700], popularity: 2300 })
];

describe('market screens', () => {
  let session: Session;
  const fonts = realFontRecords(inject('cli'));
  const settle = async () => {
    await session.page.mouse.move(800, 990);
    await session.page.evaluate(() => document.fonts.ready);
    await session.page.waitForTimeout(900);
  };

  beforeAll(async () => {
    const serif = fonts.find((f) => f.familyName === 'Noto Serif');
    const mono = fonts.find((f) => f.familyName === 'DejaVu Sans Mono');
    session = await openMarket({
      entries,
      fonts,
      viewport: { width: 1600, height: 1000 },
      localStorage: { 'zelk.mode': 'dark' },
      replies: {
        list_favorites: ['fontsource:inter', 'velvetyne:basteleur', 'google:amiri', 'fontsource:roboto-mono'],
        marketplace_pairs: [serif, mono].filter((f) => f !== undefined).map((f) => ({ fontId: f.id, familyName: f.familyName, score: 0.8 }))
      }
    });
    // The catalogues' hosts: a style sheet naming the family, then the face itself.
    const answer = (host: string) =>
      session.page.route(`https://${host}/**`, (route) => {
        const url = new URL(route.request().url());
        const file = url.pathname.match(/^\/faces\/([a-z0-9-]+)$/);
        if (file && FACES[file[1]]) {
          return route.fulfill({ body: readFileSync(`/usr/share/fonts/${FACES[file[1]]}`), contentType: 'font/ttf', headers: { 'Access-Control-Allow-Origin': '*' } });
        }
        const id = url.pathname.match(/@fontsource\/([a-z0-9-]+)\//)?.[1] ?? url.searchParams.get('f[]')?.split('@')[0];
        const entry = entries.find((e) => e.id === id);
        if (!entry || !FACES[entry.id]) return route.abort();
        const css = `@font-face { font-family: '${entry.family}'; src: url(https://${host}/faces/${entry.id}); font-weight: 100 900; }`;
        return route.fulfill({ body: css, contentType: 'text/css', headers: { 'Access-Control-Allow-Origin': '*' } });
      });
    await answer('cdn.jsdelivr.net');
    await answer('api.fontshare.com');
    await session.page.locator('[data-pillar="viewer"]').click();
    await session.page.locator('[data-pillar="marketplace"]').click();
    await session.page.locator('[data-market-card]').first().waitFor();
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('grid, collection, wishlist and dialog', async () => {
    await settle();
    expect(await session.page.evaluate(() => document.fonts.check("16px 'Inter'"))).toBe(true);
    await session.screenshot('market-grid');
    await session.page.locator('[data-collection="coding"]').click();
    await settle();
    await session.screenshot('market-collection');
    await session.page.locator('[data-collection="coding"]').click();
    await session.page.locator('[data-switch="wishlist"]').click();
    await settle();
    await session.screenshot('market-wishlist');
    await session.page.locator('[data-switch="wishlist"]').click();
    await marketCard(session, 'fontsource:inter').click();
    await session.page.locator('[data-market-dialog]').waitFor();
    await settle();
    await session.screenshot('market-dialog');
  });
});
