// Installing catalogue families: where the files go, making that folder a library source, and
// the install itself. The Market and the Pairer share these.
import { addSource } from '$lib/client/commands';
import { hasCapability } from '$lib/client/capabilities';
import { marketplaceInstall, marketplaceSearch } from '$lib/client/marketplace';
import { addVaultSource, vaultIsSource, vaultPath } from '$lib/client/organisation';
import { openDirectory } from '$lib/client/platform';
import type { InstallOutcome, MarketplaceEntry } from '$lib/client/types';
import { libraryStore } from '$lib/stores/library.svelte';

export const BROWSE_ONLY_SOURCES: readonly string[] = ['velvetyne', 'iconify', 'commercial', 'openfoundry'];
export const isBrowseOnly = (source: string) => BROWSE_ONLY_SOURCES.includes(source);

export const INSTALL_FOLDER_TITLE = 'Install font to folder…';

// The folder a card install writes to: none needed in a browser; the chooser with Shift or
// while no vault is known; else the vault. null: the chooser was cancelled.
export async function installDestination(vault: string, shift: boolean): Promise<string | null> {
  if (!hasCapability('localLibrary')) return '';
  if (shift || !vault) return openDirectory(INSTALL_FOLDER_TITLE);
  return vault;
}

export async function ensureVaultSource(): Promise<void> {
  if (!(await vaultIsSource())) await addVaultSource();
}

// A rescan only reads sources: the folder written to must be one before the files count.
export async function ensureDestinationSource(dest: string, vault: string): Promise<void> {
  if (!hasCapability('localLibrary') || !dest) return;
  if (dest === vault) await ensureVaultSource();
  else await addSource(dest, true);
}

// Registers the destination, installs, and rescans when files were written.
export async function installEntry(entry: MarketplaceEntry, dest: string, vault: string): Promise<InstallOutcome> {
  await ensureDestinationSource(dest, vault);
  const outcome = await marketplaceInstall(entry.source, entry.id, entry.family, dest);
  if (outcome.kind === 'installed') await libraryStore.scan();
  return outcome;
}

export const installedText = (family: string, count: number) =>
  `${family}${count > 1 ? ` · ${count} weights` : ''} added to your library`;

export type CatalogInstall =
  | { ok: true; family: string; entry: MarketplaceEntry }
  | { ok: false; reason: 'not-found' | 'browser-only'; family: string };

// Installs a family known only by name into the vault. Rejections reach the caller.
export async function installFamilyFromCatalog(family: string): Promise<CatalogInstall> {
  const wanted = family.toLowerCase();
  const entries = await marketplaceSearch(family, undefined, true, 200);
  const entry = entries.find((e) => e.family.toLowerCase() === wanted);
  if (!entry) return { ok: false, reason: 'not-found', family };
  await ensureVaultSource();
  const dest = await vaultPath();
  const outcome = await marketplaceInstall(entry.source, entry.id, entry.family, dest);
  if (outcome.kind === 'browse') return { ok: false, reason: 'browser-only', family };
  await libraryStore.scan();
  return { ok: true, family, entry };
}
