// Which view is shown, which overlays are open, and the hand-offs between views.
import type { FontRecord } from '$lib/client/types';

export const pillars = [
  { id: 'viewer', label: 'Library', icon: 'library' },
  { id: 'studio', label: 'Studio', icon: 'palette' },
  { id: 'pairer', label: 'Pairer', icon: 'shuffle' },
  { id: 'marketplace', label: 'Market', icon: 'store' },
  { id: 'lab', label: 'Lab', icon: 'flask-conical' }
] as const;

export type PillarId = (typeof pillars)[number]['id'] | 'settings';

export interface PreviewFont {
  family: string;
  cssUrl: string | null;
  weights: number[];
  source: string;
  downloadUrl: string;
}

export interface SidebarFont {
  fontId: string;
  family: string;
  label: string;
}

export class UiState {
  activePillar = $state<PillarId>('viewer');
  commandPaletteOpen = $state(false);
  guidesOpen = $state(false);
  previewFont = $state<PreviewFont | null>(null);
  sidebarFont = $state<SidebarFont | null>(null);
  marketQuery = $state<string | null>(null);
  marketSelectFamily = $state<string | null>(null);
  selectFont = $state<((font: FontRecord) => void) | null>(null);
  // A font picked while the Library was not mounted, selected by the Library when it mounts.
  pendingSelection = $state<FontRecord | null>(null);
  checkForUpdates = $state<(() => void) | null>(null);

  setPillar(id: PillarId) {
    this.activePillar = id;
  }
  toggleCommandPalette() {
    this.commandPaletteOpen = !this.commandPaletteOpen;
  }
  toggleGuides() {
    this.guidesOpen = !this.guidesOpen;
  }
  setSidebarFont(fontId: string, family: string, label: string) {
    this.sidebarFont = { fontId, family, label };
  }
  clearSidebarFont() {
    this.sidebarFont = null;
  }
  tryInStudio(preview: PreviewFont) {
    this.previewFont = preview;
    this.activePillar = 'studio';
  }
  showInLibrary(font: FontRecord) {
    this.activePillar = 'viewer';
    if (this.selectFont) this.selectFont(font);
    else this.pendingSelection = font;
  }
  takePendingSelection(): FontRecord | null {
    const font = this.pendingSelection;
    this.pendingSelection = null;
    return font;
  }
  findInMarket(query: string) {
    this.marketQuery = query;
    this.activePillar = 'marketplace';
  }
  selectInMarket(family: string) {
    this.marketQuery = family;
    this.marketSelectFamily = family;
    this.activePillar = 'marketplace';
  }
}

export const uiState = new UiState();
