// Call functions for shaping, colour palettes and calligraphic rendering.
import { invokeCommand } from './invoke';
import type { CalligraphySvg, ColorPalette, NibSpec, ShapeResult } from './types';

export type FeatureSetting = [tag: string, value: number];

export const shapeText = (id: string, text: string, features?: FeatureSetting[]) =>
  invokeCommand<ShapeResult>('shape_text', { id, text, features });
export const listColorPalettes = (id: string) => invokeCommand<ColorPalette[]>('list_color_palettes', { id });
export const calligraphyRender = (character: string, nib: NibSpec, penAngle: number) =>
  invokeCommand<CalligraphySvg | null>('calligraphy_render', { character, nib, penAngle });
export const calligraphyTraceGlyph = (id: string, codepoint: number, nib: NibSpec, penAngle: number) =>
  invokeCommand<CalligraphySvg | null>('calligraphy_trace_glyph', { id, codepoint, nib, penAngle });
