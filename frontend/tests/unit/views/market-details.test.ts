import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MarketplaceEntry } from '$lib/client/types';
import { DetailsState } from '$lib/views/market/details.svelte';
import { deferred, installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

let bridge: UnitBridge | undefined;
afterEach(() => bridge?.remove());

const entry = (family: string): MarketplaceEntry => ({
  source: 'fontsource', id: family.toLowerCase(), family, category: 'serif', license: 'OFL', weights: [400], styles: [],
  isVariable: false, designer: '', free: true, downloadUrl: '', purchaseUrl: '', foundry: '', price: null, popularity: 0
});
const pairsAsked = () => bridge!.calls.filter((c) => c.command === 'marketplace_pairs').map((c) => c.args.family);

describe('details partners', () => {
  it('asks once per family while the library is unchanged, anew after a version bump', async () => {
    bridge = installUnitBridge({ marketplace_pairs: (a: Record<string, unknown>) => [{ fontId: 'x', familyName: `partner of ${String(a.family)}` }] });
    const d = new DetailsState();
    d.show(entry('Lora'), 0);
    await vi.waitFor(() => expect(d.pairs).toHaveLength(1));
    d.show(entry('Inter'), 0);
    await vi.waitFor(() => expect(d.pairs.map((p) => p.familyName)).toEqual(['partner of Inter']));
    d.show(entry('Lora'), 0);
    expect(d.pairs.map((p) => p.familyName)).toEqual(['partner of Lora']);
    expect(pairsAsked()).toEqual(['Lora', 'Inter']);
    d.show(entry('Lora'), 1);
    expect(d.pairs).toEqual([]);
    await vi.waitFor(() => expect(d.pairs).toHaveLength(1));
    expect(pairsAsked()).toEqual(['Lora', 'Inter', 'Lora']);
  });

  it('a reply for an entry no longer shown is cached but not shown', async () => {
    const late = deferred<unknown>();
    const inter = deferred<unknown>();
    bridge = installUnitBridge({ marketplace_pairs: (a: Record<string, unknown>) => (a.family === 'Lora' ? late.promise : inter.promise) });
    const d = new DetailsState();
    d.show(entry('Lora'), 0);
    d.show(entry('Inter'), 0);
    await vi.waitFor(() => expect(pairsAsked()).toEqual(['Lora', 'Inter']));
    late.resolve([{ fontId: 'x', familyName: 'Late' }]);
    inter.resolve([{ fontId: 'y', familyName: 'For Inter' }]);
    await vi.waitFor(() => expect(d.pairs.map((p) => p.familyName)).toEqual(['For Inter']));
    d.show(entry('Lora'), 0);
    expect(d.pairs.map((p) => p.familyName)).toEqual(['Late']);
    expect(pairsAsked()).toEqual(['Lora', 'Inter']);
  });
});
