// Web fonts measured in the page: each file loaded once as a document font under a family name
// of its own and drawn at 1000 px on a tiny canvas, whose text metrics give the heights in em.
import type { FontRecord } from '../types';
import { representatives } from './analysis';
import { cssString } from '../css-string';
import { seededOrder } from './seeded';

export interface Metrics {
  xHeightEm: number;
  capHeightEm: number;
  ascenderEm: number;
  descenderEm: number;
}

export const ZERO_METRICS: Readonly<Metrics> = Object.freeze({ xHeightEm: 0, capHeightEm: 0, ascenderEm: 0, descenderEm: 0 });

export const MEASURE_SIZE_PX = 1000;
export const MEASURE_CONCURRENCY = 8;
export const POOL_SIZE = 240;

// What the page offers for loading and drawing fonts; tests without a canvas put their own in.
export interface FaceHost {
  load(family: string, url: string): Promise<boolean>;
  draw(family: string): Promise<Metrics>;
}

function drawingContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext('2d');
  } catch {
    return null;
  }
}

const fontShorthand = (family: string) => `${MEASURE_SIZE_PX}px ${cssString(family)}`;

export const pageFaceHost: FaceHost = {
  async load(family, url) {
    if (typeof document === 'undefined' || typeof FontFace === 'undefined' || !document.fonts) return false;
    try {
      const face = new FontFace(family, `url(${cssString(url)})`, { display: 'swap' });
      await face.load();
      document.fonts.add(face);
      return true;
    } catch {
      return false;
    }
  },

  async draw(family) {
    if (typeof document === 'undefined') return { ...ZERO_METRICS };
    try {
      await document.fonts.load(fontShorthand(family), 'xHgdp');
    } catch {
      // Drawing below falls back to what the document has.
    }
    const canvas = document.createElement('canvas');
    canvas.width = 8;
    canvas.height = 8;
    const context = drawingContext(canvas);
    if (!context) return { ...ZERO_METRICS };
    context.font = `${fontShorthand(family)}, monospace`;
    context.textBaseline = 'alphabetic';
    const ascent = (text: string) => context.measureText(text).actualBoundingBoxAscent || 0;
    const descent = (text: string) => context.measureText(text).actualBoundingBoxDescent || 0;
    return {
      xHeightEm: ascent('x') / MEASURE_SIZE_PX,
      capHeightEm: ascent('H') / MEASURE_SIZE_PX,
      ascenderEm: ascent('hd') / MEASURE_SIZE_PX,
      descenderEm: -descent('gp') / MEASURE_SIZE_PX
    };
  }
};

export const measureFamilyName = (id: string) => `zelk-measure-${id}`;
export const healthFamilyName = (id: string) => `zelk-health-${id}`;

const hasMetrics = (r: Pick<FontRecord, 'capHeightEm'>) => (r.capHeightEm ?? 0) > 0;

// One per page: every face, measurement and pool is made once and shared by concurrent callers.
export class FontMeasurer {
  private readonly faces = new Map<string, Promise<boolean>>();
  private readonly measured = new Map<string, Promise<Metrics>>();
  private readonly pools = new Map<string, Promise<FontRecord[]>>();

  constructor(private readonly host: FaceHost = pageFaceHost) {}

  loadFace(family: string, url: string): Promise<boolean> {
    let loading = this.faces.get(family);
    if (!loading) {
      loading = this.host.load(family, url).catch(() => false);
      this.faces.set(family, loading);
    }
    return loading;
  }

  measureFamily(family: string, url: string): Promise<Metrics> {
    let measuring = this.measured.get(family);
    if (!measuring) {
      measuring = this.measureNow(family, url);
      this.measured.set(family, measuring);
    }
    return measuring;
  }

  private async measureNow(family: string, url: string): Promise<Metrics> {
    if (!(await this.loadFace(family, url))) return { ...ZERO_METRICS };
    const drawn = await this.host.draw(family).catch(() => ZERO_METRICS);
    const m = {
      xHeightEm: finite(drawn.xHeightEm),
      capHeightEm: finite(drawn.capHeightEm),
      ascenderEm: finite(drawn.ascenderEm),
      descenderEm: finite(drawn.descenderEm)
    };
    // Without a cap height the fallback font was drawn, not this one.
    return m.capHeightEm > 0 ? m : { ...ZERO_METRICS };
  }

  // Written into the record itself, so every later command meeting it skips the canvas.
  async measureRecord(record: FontRecord): Promise<void> {
    if ((record.xHeightEm ?? 0) > 0) return;
    const m = await this.measureFamily(measureFamilyName(record.id), record.path);
    if (m.capHeightEm > 0) Object.assign(record, m);
  }

  async measureRecords(records: readonly FontRecord[]): Promise<void> {
    let next = 0;
    const worker = async () => {
      while (next < records.length) await this.measureRecord(records[next++]);
    };
    await Promise.all(Array.from({ length: Math.min(MEASURE_CONCURRENCY, records.length) }, worker));
  }

  // The seed's measurable representatives; built once per page, a rescan keeps it.
  pool(seed: string, records: FontRecord[]): Promise<FontRecord[]> {
    let building = this.pools.get(seed);
    if (!building) {
      building = (async () => {
        const picked = seededOrder(representatives(records), seed).slice(0, POOL_SIZE);
        await this.measureRecords(picked);
        return picked.filter(hasMetrics);
      })();
      this.pools.set(seed, building);
    }
    return building;
  }

  // The health check's own face, so a failure there is not taken from an earlier measurement.
  measureHealth(record: FontRecord): Promise<Metrics> {
    return this.measureFamily(healthFamilyName(record.id), record.path);
  }
}

const finite = (v: number) => (Number.isFinite(v) ? v : 0);
