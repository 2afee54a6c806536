// Installing a whole family from the font catalogue into the vault, and activating a pair.
import { marketplaceInstall, marketplaceSearch } from '$lib/client/marketplace';
import { activateFont, addVaultSource, vaultIsSource, vaultPath } from '$lib/client/organisation';
import type { MarketplaceEntry } from '$lib/client/types';
import { libraryStore } from '$lib/stores/library.svelte';

export type FamilyInstall =
  | { ok: true; family: string; entry: MarketplaceEntry }
  | { ok: false; reason: 'not-found' | 'browser-only'; family: string };

// Rejects when a command rejects; the caller words the failure.
export async function installFamilyFromCatalog(family: string): Promise<FamilyInstall> {
  const wanted = family.toLowerCase();
  const entries = await marketplaceSearch(family, undefined, true, 200);
  const entry = entries.find((e) => e.family.toLowerCase() === wanted);
  if (!entry) return { ok: false, reason: 'not-found', family };
  // The vault must be a library source before anything lands in it, or the rescan misses it.
  if (!(await vaultIsSource())) await addVaultSource();
  const dest = await vaultPath();
  const outcome = await marketplaceInstall(entry.source, entry.id, entry.family, dest);
  if (outcome.kind === 'browse') return { ok: false, reason: 'browser-only', family };
  await libraryStore.scan();
  return { ok: true, family, entry };
}

// One after the other, so the second never races the first; failures only lower the count.
export async function activatePair(ids: readonly string[]): Promise<number> {
  let activated = 0;
  for (const id of ids) {
    try {
      await activateFont(id, 'temporary');
      activated += 1;
    } catch {
      // counted as not activated
    }
  }
  return activated;
}
