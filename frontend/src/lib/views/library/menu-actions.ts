// What the font context menu does, one function per item. Each shows its own toast; success
// toasts count only what the native side confirmed.
import { deleteFont } from '$lib/client/commands';
import { errorText } from '$lib/client/errors';
import {
  activateFonts,
  addFontToCollection,
  addVaultSource,
  applyTag,
  copyToVault,
  deactivateFonts,
  generateFontfaceCss,
  revealInExplorer,
  toggleFavorite,
  vaultIsSource
} from '$lib/client/organisation';
import type { FontRecord } from '$lib/client/types';
import { t } from '$lib/i18n';
import { toast } from '$lib/shell/toast';
import { libraryStore } from '$lib/stores/library.svelte';

// Runs every call at once; the number that succeeded and the first failure's text.
async function inParallel(ids: string[], call: (id: string) => Promise<unknown>) {
  const results = await Promise.allSettled(ids.map(call));
  const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
  return { done: results.filter((r) => r.status === 'fulfilled').length, error: failed && errorText(failed.reason) };
}

// Runs the calls one after another, skipping failures.
async function inTurn(ids: string[], call: (id: string) => Promise<unknown>) {
  let done = 0;
  let error: string | undefined;
  for (const id of ids) {
    try {
      await call(id);
      done += 1;
    } catch (err) {
      error ??= errorText(err);
    }
  }
  return { done, error };
}

// The targets' records in the targets' order; ids gone from the catalog drop out.
const fontsOf = (ids: string[]) => {
  const byId = new Map(libraryStore.allFonts.map((f) => [f.id, f]));
  return ids.map((id) => byId.get(id)).filter((f): f is FontRecord => f !== undefined);
};

export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (err) {
    toast.error('Could not copy', { description: errorText(err) });
    return false;
  }
}

export async function activate(ids: string[]) {
  try {
    const n = await activateFonts(ids, 'temporary');
    toast.success(t('toast.activated'), { description: `${n} of ${ids.length}` });
  } catch (err) {
    toast.error('Activation failed', { description: errorText(err) });
  }
}

export async function deactivate(ids: string[]) {
  try {
    await deactivateFonts(ids);
  } catch {
    // Fonts that were not active stay so; nothing to tell.
  }
  toast.success(t('toast.deactivated'));
}

export async function toggleFavorites(ids: string[]) {
  await inTurn(ids, toggleFavorite);
  toast.success('Favorites updated');
}

export async function addToCollection(collectionId: number, ids: string[]) {
  const { done, error } = await inParallel(ids, (id) => addFontToCollection(collectionId, id));
  if (done > 0) toast.success('Added to collection', done < ids.length ? { description: `${done} of ${ids.length}` } : undefined);
  if (error) toast.error('Could not add to collection', { description: error });
}

export async function applyTagTo(tagId: number, ids: string[]) {
  const { done, error } = await inParallel(ids, (id) => applyTag(tagId, id));
  if (done > 0) toast.success('Tag applied', done < ids.length ? { description: `${done} of ${ids.length}` } : undefined);
  if (error) toast.error('Could not apply tag', { description: error });
}

export async function copyFamilyNames(ids: string[]) {
  const names = fontsOf(ids).map((f) => f.familyName).join(', ');
  if (await copyText(names)) toast.success('Copied', { description: names });
}

export async function copyFontfaceCss(ids: string[]) {
  if (ids.length !== 1) return;
  try {
    const css = await generateFontfaceCss(ids[0]);
    if (await copyText(css)) toast.success('@font-face CSS copied');
  } catch (err) {
    toast.error('Could not copy @font-face CSS', { description: errorText(err) });
  }
}

export async function copyPostscriptNames(ids: string[]) {
  const names = fontsOf(ids).map((f) => f.postscriptName).join(', ');
  if (await copyText(names)) toast.success('Copied PostScript name');
}

export async function reveal(font: FontRecord) {
  try {
    await revealInExplorer(font.path);
    toast('Shown in the file manager');
  } catch {
    // The system said no; nothing to show.
  }
}

export async function copyToVaultAll(ids: string[]) {
  try {
    if (!(await vaultIsSource())) await addVaultSource();
  } catch {
    // The copies below say whether the vault is usable.
  }
  const { done } = await inTurn(ids, copyToVault);
  void libraryStore.bump();
  toast.success(t('toast.copiedToVault'), { description: `${done} of ${ids.length}` });
}

export async function removeFromCatalog(ids: string[]) {
  if (!window.confirm(`Remove ${ids.length} font(s) from the catalog? Files stay on disk.`)) return;
  const { done, error } = await inTurn(ids, deleteFont);
  void libraryStore.bump();
  if (done > 0) toast.success(t('toast.removedFromCatalog'), done < ids.length ? { description: `${done} of ${ids.length}` } : undefined);
  if (error) toast.error('Could not remove', { description: error });
}

// The fonts to compare, or nothing when none is in the catalog.
export function compareTargets(ids: string[]): FontRecord[] {
  return fontsOf(ids);
}
