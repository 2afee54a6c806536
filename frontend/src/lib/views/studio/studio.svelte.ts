// The Studio's state while the view is shown: the chosen font and its settings, the layout
// choices kept in local storage, and the font's sample text kept in the catalog.
import { cssString } from '$lib/client/css-string';
import { getSampleText, setSampleText } from '$lib/client/organisation';
import { ensurePreviewFace } from '$lib/client/preview-faces';
import { RequestCounter } from '$lib/client/request-counter';
import type { FontRecord } from '$lib/client/types';
import { readFlag, writeFlag } from '$lib/shell/local-flags';
import { uiState } from '$lib/stores/ui.svelte';
import { defaultVariations, featureText, variationText } from '../fonts/font-logic';
import {
  DEFAULT_CANVAS,
  DEFAULT_HERO,
  DEFAULT_OVERLAYS,
  STORAGE_KEYS,
  canvasColors,
  parseMerged,
  parseTemplate,
  readStored,
  writeStored,
  type Canvas,
  type Overlays,
  type TemplateId,
  type ToolTab
} from './studio-logic';

export const SAMPLE_STORE_MS = 600;

export class StudioState {
  selected = $state.raw<FontRecord | null>(null);
  heroText = $state(DEFAULT_HERO);
  heroSize = $state(96);
  bodySize = $state(18);
  variations = $state<Record<string, number>>({});
  features = $state<Record<string, boolean>>({});
  letterSpacing = $state(0);
  wordSpacing = $state(0);
  paletteIndex = $state<number | null>(null);
  template = $state<TemplateId>(parseTemplate(readStored(STORAGE_KEYS.template)));
  overlays = $state<Overlays>(parseMerged(readStored(STORAGE_KEYS.overlays), DEFAULT_OVERLAYS));
  canvas = $state<Canvas>(parseMerged(readStored(STORAGE_KEYS.canvas), DEFAULT_CANVAS));
  tab = $state<ToolTab>('type');
  pickerCollapsed = $state(readFlag(STORAGE_KEYS.pickerCollapsed));
  toolsCollapsed = $state(readFlag(STORAGE_KEYS.toolsCollapsed));

  readonly specimenFamily = $derived.by(() => {
    const f = this.selected;
    if (f) return ensurePreviewFace(f.id, f.path, f.familyName);
    return uiState.previewFont?.family ?? '';
  });
  readonly variationText = $derived(variationText(this.variations));
  readonly featureText = $derived(featureText(this.features));
  readonly colors = $derived(canvasColors(this.canvas));

  readonly #sampleLoads = new RequestCounter();
  // The store waiting to be written, with the font it belongs to.
  #pending: { fontId: string; text: string; typed: boolean; timer: ReturnType<typeof setTimeout> } | null = null;
  // The font whose stored text has been read (or found missing).
  #settledFor: string | null = null;

  setTemplate(id: TemplateId) {
    this.template = id;
    writeStored(STORAGE_KEYS.template, JSON.stringify(id));
  }

  toggleOverlay(key: keyof Overlays) {
    this.overlays = { ...this.overlays, [key]: !this.overlays[key] };
    writeStored(STORAGE_KEYS.overlays, JSON.stringify(this.overlays));
  }

  setCanvas(canvas: Canvas) {
    this.canvas = canvas;
    writeStored(STORAGE_KEYS.canvas, JSON.stringify(canvas));
  }

  setPickerCollapsed(value: boolean) {
    this.pickerCollapsed = value;
    writeFlag(STORAGE_KEYS.pickerCollapsed, value);
  }

  setToolsCollapsed(value: boolean) {
    this.toolsCollapsed = value;
    writeFlag(STORAGE_KEYS.toolsCollapsed, value);
  }

  select = (font: FontRecord) => {
    this.#flushOwnText();
    this.selected = font;
    this.variations = defaultVariations(font);
    this.features = {};
    this.paletteIndex = null;
    this.letterSpacing = 0;
    this.wordSpacing = 0;
    this.#settledFor = null;
    const newest = this.#sampleLoads.start();
    const settle = (text: string | null) => {
      // A reply for a font no longer selected must not become another font's text.
      if (!newest() || this.selected?.id !== font.id) return;
      this.#settledFor = font.id;
      if (text) this.setHeroText(text, false);
    };
    getSampleText(font.id).then(settle, () => settle(null));
    this.#scheduleSampleText(false);
  };

  setHeroText(text: string, typed = true) {
    this.heroText = text;
    this.#scheduleSampleText(typed);
  }

  #scheduleSampleText(typed: boolean) {
    const font = this.selected;
    const before = this.#pending;
    if (before) clearTimeout(before.timer);
    this.#pending = null;
    if (!font) return;
    const wasTyped = typed || (before !== null && before.fontId === font.id && before.typed);
    this.#pending = { fontId: font.id, text: this.heroText, typed: wasTyped, timer: setTimeout(() => this.flushSampleText(), SAMPLE_STORE_MS) };
  }

  // The view closes: nothing typed is lost.
  close() {
    this.#flushOwnText();
  }

  // Text typed for the current font is its own, even when another font is picked at once;
  // before the font's stored text was read, an untouched text is not written over it.
  #flushOwnText() {
    const pending = this.#pending;
    if (pending && (pending.typed || this.#settledFor === pending.fontId)) this.flushSampleText();
    else if (pending) clearTimeout(pending.timer);
    this.#pending = null;
  }

  flushSampleText() {
    const pending = this.#pending;
    if (!pending) return;
    clearTimeout(pending.timer);
    this.#pending = null;
    setSampleText(pending.fontId, pending.text).catch(() => {});
  }

  // The declarations every specimen text element carries, in a fixed order.
  textStyle(extra = ''): string {
    let css = `font-family: ${cssString(this.specimenFamily)}; color: ${this.colors.text};`;
    if (this.variationText) css += ` font-variation-settings: ${this.variationText};`;
    if (this.featureText) css += ` font-feature-settings: ${this.featureText};`;
    if (this.letterSpacing) css += ` letter-spacing: ${this.letterSpacing}px;`;
    if (this.wordSpacing) css += ` word-spacing: ${this.wordSpacing}px;`;
    if (this.paletteIndex !== null && this.selected) css += ` font-palette: --zelk-palette-${this.paletteIndex};`;
    return extra ? `${css} ${extra}` : css;
  }
}
