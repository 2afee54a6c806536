// The Lab's state while the view is shown: the picked font and what is being
// inspected of it, the glyph table with its lazily drawn images, and the axis animation.
import { SvelteMap } from 'svelte/reactivity';
import { fontCharMap, fontGlyphTable, fontUnicodeCoverage, renderGlyph } from '$lib/client/commands';
import { errorText } from '$lib/client/errors';
import { listUnicodeBlocks } from '$lib/client/organisation';
import { ensurePreviewFace } from '$lib/client/preview-faces';
import { RequestCounter } from '$lib/client/request-counter';
import type { FontRecord, GlyphRow, NamedInstance } from '$lib/client/types';
import { readFlag, writeFlag } from '$lib/shell/local-flags';
import { defaultVariations } from '../fonts/font-logic';
import { withoutWhite } from '../glyph-ink';
import {
  GLYPH_IMAGE_PX,
  labBlocks,
  PICKER_COLLAPSED_KEY,
  TABLE_FIRST_ROWS,
  TABLE_MORE_ROWS,
  sweepValue,
  variationPairs,
  type AxisValues,
  type CodepointRanges,
  type LabBlock,
  type GlyphMode,
  type LabTab
} from './lab-logic';

export class LabState {
  picked = $state.raw<FontRecord | null>(null);
  tab = $state<LabTab>('glyphs');
  glyphMode = $state<GlyphMode>('unicode');
  selectedCodepoint = $state<number | null>(null);
  // What the Unicode grid shows of the picked font: its blocks and the code points it maps.
  coverage = $state.raw<{ fontId: string; blocks: LabBlock[]; ranges: CodepointRanges } | null>(null);
  coverageError = $state<string | null>(null);
  rows = $state.raw<GlyphRow[]>([]);
  visibleRows = $state(TABLE_FIRST_ROWS);
  readonly images = new SvelteMap<number, string>();
  selectedGid = $state<number | null>(null);
  axisValues = $state<AxisValues>({});
  features = $state<Record<string, boolean>>({});
  animatedAxis = $state<string | null>(null);
  pickerCollapsed = $state(readFlag(PICKER_COLLAPSED_KEY));

  readonly face = $derived(this.picked ? ensurePreviewFace(this.picked.id, this.picked.path, this.picked.familyName) : '');

  readonly #tableLoads = new RequestCounter();
  readonly #coverageLoads = new RequestCounter();
  // Gids asked for since the table was loaded, and which load that was.
  #requested = new Set<number>();
  #tableGids = new Set<number>();
  #tableLoad = 0;
  #frame: number | null = null;

  setPickerCollapsed(collapsed: boolean) {
    this.pickerCollapsed = collapsed;
    writeFlag(PICKER_COLLAPSED_KEY, collapsed);
  }

  pick = (font: FontRecord) => {
    this.stopAnimation();
    this.picked = font;
    this.axisValues = font.axes?.length ? defaultVariations(font) : {};
    this.features = {};
    this.selectedCodepoint = null;
    if (this.glyphMode === 'table') void this.loadTable();
    else void this.loadCoverage();
  };

  setGlyphMode(mode: GlyphMode) {
    if (mode === this.glyphMode) return;
    this.glyphMode = mode;
    if (mode === 'table' && this.picked) void this.loadTable();
    if (mode === 'unicode' && this.picked && this.coverage?.fontId !== this.picked.id) void this.loadCoverage();
  }

  async loadCoverage() {
    const font = this.picked;
    if (!font) return;
    const newest = this.#coverageLoads.start();
    this.coverage = null;
    this.coverageError = null;
    try {
      const [covered, blocks, ranges] = await Promise.all([fontUnicodeCoverage(font.id), listUnicodeBlocks(), fontCharMap(font.id)]);
      if (newest()) this.coverage = { fontId: font.id, blocks: labBlocks(covered, blocks, ranges), ranges };
    } catch (err) {
      if (newest()) this.coverageError = errorText(err);
    }
  }

  async loadTable() {
    const font = this.picked;
    if (!font) return;
    const newest = this.#tableLoads.start();
    this.rows = [];
    this.#tableGids = new Set();
    this.visibleRows = TABLE_FIRST_ROWS;
    this.images.clear();
    this.#requested = new Set();
    this.#tableLoad += 1;
    this.selectedGid = null;
    try {
      const rows = await fontGlyphTable(font.id);
      if (newest()) {
        this.rows = rows;
        this.#tableGids = new Set(rows.map((r) => r.gid));
      }
    } catch {
      // The table stays empty.
    }
  }

  loadMore() {
    this.visibleRows += TABLE_MORE_ROWS;
  }

  // Once per gid per table load; a failed or empty answer is not asked for again. A cell of the
  // previous table can still report itself visible after a new font is picked: its gid is not
  // in the new table yet, so it asks nothing.
  requestImage = async (gid: number) => {
    const font = this.picked;
    if (!font || !this.#tableGids.has(gid) || this.images.has(gid) || this.#requested.has(gid)) return;
    this.#requested.add(gid);
    const load = this.#tableLoad;
    try {
      const url = await renderGlyph(font.id, gid, GLYPH_IMAGE_PX, variationPairs(font, this.axisValues));
      if (!url) return;
      const clear = await withoutWhite(url);
      if (load === this.#tableLoad) this.images.set(gid, clear);
    } catch {
      // The cell keeps its placeholder.
    }
  };

  selectGid(gid: number) {
    this.selectedGid = gid;
    void this.requestImage(gid);
  }

  // Moving a slider by hand ends any animation.
  setAxis(tag: string, value: number) {
    this.stopAnimation();
    this.axisValues = { ...this.axisValues, [tag]: value };
  }

  resetAxes() {
    if (this.picked) this.axisValues = defaultVariations(this.picked);
  }

  toggleFeature(tag: string) {
    this.features = { ...this.features, [tag]: !this.features[tag] };
  }

  applyInstance(instance: NamedInstance) {
    const values = { ...this.axisValues };
    for (const [tag, v] of instance.coordinates) if (v !== null) values[tag] = v;
    this.axisValues = values;
    this.stopAnimation();
  }

  play(tag: string) {
    if (this.animatedAxis === tag) return this.stopAnimation();
    this.stopAnimation();
    const axis = this.picked?.axes.find((a) => a.tag === tag);
    if (!axis) return;
    const { minValue: min, maxValue: max } = axis;
    const start = performance.now();
    this.animatedAxis = tag;
    this.axisValues = { ...this.axisValues, [tag]: sweepValue(min, max, 0) };
    const step = (now: number) => {
      this.axisValues = { ...this.axisValues, [tag]: sweepValue(min, max, now - start) };
      this.#frame = requestAnimationFrame(step);
    };
    this.#frame = requestAnimationFrame(step);
  }

  stopAnimation() {
    if (this.#frame !== null) cancelAnimationFrame(this.#frame);
    this.#frame = null;
    this.animatedAxis = null;
  }

  close() {
    this.stopAnimation();
  }
}
