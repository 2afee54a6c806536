import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { handleShortcut, openedFontName } from '$lib/shell/shortcuts';
import { uiState } from '$lib/stores/ui.svelte';

function press(key: string, init: KeyboardEventInit = {}, target: Element = document.body) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  handleShortcut(event);
  return event;
}

let input: HTMLInputElement;
beforeEach(() => {
  uiState.activePillar = 'viewer';
  uiState.commandPaletteOpen = false;
  uiState.guidesOpen = false;
  uiState.previewFont = null;
  document.body.innerHTML = '<input type="text" placeholder="Search fonts"><textarea></textarea>';
  input = document.querySelector('input')!;
});
afterEach(() => (document.body.innerHTML = ''));

describe('shortcuts', () => {
  it.each([
    ['1', 'viewer'],
    ['2', 'studio'],
    ['3', 'pairer'],
    ['4', 'marketplace'],
    ['5', 'lab'],
    ['6', 'viewer']
  ])('%s shows %s', (key, pillar) => {
    press(key);
    expect(uiState.activePillar).toBe(pillar);
  });

  it.each(['1', '?', '/'])('%s inside a text field types the character', (key) => {
    const event = press(key, {}, input);
    expect(event.defaultPrevented).toBe(false);
    expect([uiState.activePillar, uiState.guidesOpen]).toEqual(['viewer', false]);
  });

  it.each([
    [{ ctrlKey: true }, 'k'],
    [{ metaKey: true }, 'K']
  ])('Ctrl/Cmd+K toggles the palette, also in a text field (%o)', (mods, key) => {
    expect(press(key, mods, input).defaultPrevented).toBe(true);
    expect(uiState.commandPaletteOpen).toBe(true);
    press(key, mods);
    expect(uiState.commandPaletteOpen).toBe(false);
  });

  it('Escape closes palette and guides and ends a market preview at once', () => {
    uiState.commandPaletteOpen = true;
    uiState.guidesOpen = true;
    uiState.previewFont = { family: 'Inter', cssUrl: null, weights: [400], source: 'google', downloadUrl: '' };
    const event = press('Escape', {}, input);
    expect([uiState.commandPaletteOpen, uiState.guidesOpen, uiState.previewFont]).toEqual([false, false, null]);
    expect(event.defaultPrevented).toBe(false);
  });

  it('? toggles the guides; digits with Ctrl or Alt do nothing', () => {
    expect(press('?').defaultPrevented).toBe(true);
    expect(uiState.guidesOpen).toBe(true);
    press('3', { altKey: true });
    press('3', { ctrlKey: true });
    expect(uiState.activePillar).toBe('viewer');
  });

  it('/ focuses the first search field', () => {
    expect(press('/').defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(input);
  });
});

describe('opened font name', () => {
  it.each([
    ['C:\\Fonts\\Inter.ttf', 'Inter.ttf'],
    ['/home/u/fonts/Inter.otf', 'Inter.otf'],
    ['Inter.woff2', 'Inter.woff2']
  ])('%s → %s', (path, name) => expect(openedFontName(path)).toBe(name));
});
