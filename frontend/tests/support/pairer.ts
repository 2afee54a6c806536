// The Pairer over a catalog the test chooses, with reply builders and helpers to drive it.
import type { FontRecord, MarketplaceEntry, PairSuggestion, SimilarFont } from '../../src/lib/client/types';
import { openApp, settled } from './app';
import { baseUrl, type Session, type SessionOptions } from './browser';
import type { Reply } from './fake-bridge';
import { libraryBridge } from './library';

export interface PairerOptions extends SessionOptions {
  fonts: FontRecord[];
  replies?: Record<string, Reply>;
  localStorage?: Record<string, string>;
}

export async function openPairer(options: PairerOptions): Promise<Session> {
  const bridge = libraryBridge(options.fonts, {
    suggest_pairs: [],
    find_similar_fonts: [],
    discover_weekly: [],
    marketplace_pair_suggestions: [],
    activate_font: null,
    ...options.replies
  });
  const session = await openApp({ ...options, bridge });
  await session.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(baseUrl()).origin });
  await settled(session);
  await session.page.locator('[data-pillar="pairer"]').click();
  await session.page.locator('[data-view="pairer"]').waitFor();
  return session;
}

export const suggestionOf = (font: Pick<FontRecord, 'id' | 'familyName' | 'category'>, score: number, reasons: string[] = []): PairSuggestion => ({
  fontId: font.id,
  familyName: font.familyName,
  subfamilyName: 'Regular',
  category: font.category,
  score,
  breakdown: {
    xHeightScore: 0.82, complement: 0.9, superfamilyBonus: 0, weightContrast: 0.55,
    panoseSim: 0.4, cooccurBoost: 0.25, perceptual: 0.7, penalty: 0, coverageScore: 1, reasons
  }
});

export const similarOf = (font: FontRecord, similarity: number): SimilarFont => ({
  fontId: font.id,
  familyName: font.familyName,
  subfamilyName: font.subfamilyName,
  category: font.category,
  similarity,
  source: 'heuristic'
});

export const entryOf = (family: string, source: MarketplaceEntry['source'] = 'fontsource'): MarketplaceEntry => {
  const id = family.toLowerCase().replace(/ /g, '-');
  return {
    source, id, family, category: 'serif', license: 'OFL-1.1', weights: [400, 700], styles: ['normal'], isVariable: false,
    designer: '', free: true, downloadUrl: `https://example.invalid/${id}.zip`, purchaseUrl: '', foundry: '', price: null, popularity: 1
  };
};

export const tabButton = (s: Session, id: string) => s.page.locator(`[data-pairer-tab="${id}"]`);
export const suggestionCards = (s: Session) =>
  s.page.$$eval('[data-suggestion]', (els) => els.map((e) => e.getAttribute('data-suggestion')!));
export const resultCards = (s: Session) => s.page.$$eval('[data-result]', (els) => els.map((e) => e.getAttribute('data-result')!));
export const matchCount = (s: Session) => s.page.locator('[data-match-count]').textContent().then((t) => t?.replace(/\s+/g, ' ').trim());
export const clipboard = (s: Session) => s.page.evaluate(() => navigator.clipboard.readText());

export async function pickAnchor(s: Session, font: FontRecord): Promise<void> {
  const picker = s.page.locator('[data-anchor-picker]');
  // A picker fading out is inert; the next one opens once it has left.
  const open = await picker.evaluateAll((els) => els.some((e) => !e.closest('[inert]')));
  if (!open) {
    await picker.waitFor({ state: 'detached' });
    await s.page.locator('[data-anchor-button]').click();
  }
  await s.page.locator(`[data-picker-row="${font.id}"]`).click();
}
