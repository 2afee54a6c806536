// The window's keyboard shortcuts; the first matching row ends the handling.
import { pillars, uiState } from '$lib/stores/ui.svelte';

const TEXT_FIELDS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

export function handleShortcut(event: KeyboardEvent): void {
  const command = event.ctrlKey || event.metaKey;
  if (command && event.key.toLowerCase() === 'k') {
    event.preventDefault();
    uiState.toggleCommandPalette();
    return;
  }
  if (event.key === 'Escape') {
    if (uiState.commandPaletteOpen) uiState.commandPaletteOpen = false;
    if (uiState.guidesOpen) uiState.guidesOpen = false;
    if (uiState.previewFont) uiState.previewFont = null;
    return;
  }
  const target = event.target as Element | null;
  if (target && TEXT_FIELDS.has(target.tagName)) return;
  if (command || event.altKey) {
    return;
  }
  if (event.key === '?') {
    event.preventDefault();
    uiState.toggleGuides();
    return;
  }
  const digit = Number(event.key);
  if (event.key.length === 1 && digit >= 1 && digit <= pillars.length) {
    uiState.setPillar(pillars[digit - 1].id);
    return;
  }
  if (event.key === '/') {
    event.preventDefault();
    const search = [...document.querySelectorAll<HTMLInputElement>('input')].find(
      (input) => (input.type === 'text' || input.type === 'search') && input.placeholder.includes('Search')
    );
    search?.focus();
  }
}

// The file name of an opened font's path, Windows or POSIX; the whole text without a separator.
export function openedFontName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(cut + 1) : path;
}
