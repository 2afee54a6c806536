// Call functions for shaping, colour palettes and calligraphic rendering.
import { invokeCommand } from './invoke';
import type { FeatureSetting, NibSpec } from './types';

export const shapeText = (id: string, text: string, features?: FeatureSetting[]) =>
  invokeCommand('shape_text', { id, text, features });
export const listColorPalettes = (id: string) => invokeCommand('list_color_palettes', { id });
export const calligraphyRender = (character: string, nib: NibSpec, penAngle: number) =>
  invokeCommand('calligraphy_render', { character, nib, penAngle });
export const calligraphyTraceGlyph = (id: string, codepoint: number, nib: NibSpec, penAngle: number) =>
  invokeCommand('calligraphy_trace_glyph', { id, codepoint, nib, penAngle });
