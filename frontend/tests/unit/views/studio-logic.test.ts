import { describe, expect, it } from 'vitest';
import {
  DEFAULT_CANVAS,
  DEFAULT_OVERLAYS,
  canvasColors,
  cssBlock,
  easeInOutQuad,
  instancePreset,
  invertCanvas,
  isDarkColor,
  paletteLabel,
  parseMerged,
  parseTemplate,
  readability,
  recordingType,
  sweepAxis,
  typeNotes
} from '$lib/views/studio/studio-logic';
import { makeFontRecord } from '../../support/records';

const axis = (tag: string, minValue: number, maxValue: number, defaultValue = minValue) => ({ tag, minValue, maxValue, defaultValue, name: '' });

describe('readability', () => {
  it('x 0.5, cap 0.7, ascender 0.8, descender −0.2 scores 62, workable body text', () => {
    const r = readability(makeFontRecord({ xHeightEm: 0.5, capHeightEm: 0.7, ascenderEm: 0.8, descenderEm: -0.2 }));
    expect(r.parts.map((p) => Number(p.toFixed(2)))).toEqual([38.46, 71.43, 100]);
    expect([r.score, r.label, r.tone]).toEqual([62, 'workable body text', 'amber']);
  });

  it.each([
    // x, cap, ascender, descender → score, label
    [null, null, null, null, 62, 'workable body text'],
    [0.6, 0.7, 0.75, -0.2, 100, 'strong body text'],
    [0.4, 0.7, 0.9, -0.4, 0, 'better as a display face'],
    // A cap height that is not positive takes the ratio 0.7.
    [0.5, 0, 0.8, -0.2, 58, 'workable body text']
  ])('x %s cap %s asc %s desc %s → %d', (x, cap, asc, desc, score, label) => {
    const r = readability(makeFontRecord({ xHeightEm: x, capHeightEm: cap, ascenderEm: asc, descenderEm: desc }));
    expect([r.score, r.label]).toEqual([score, label]);
  });
});

describe('type notes', () => {
  const texts = (over: Parameters<typeof makeFontRecord>[0]) => typeNotes(makeFontRecord(over)).map((n) => `${n.icon} ${n.text}`);
  it.each([
    // Missing metrics fall back to 0.8 / 0.7 / 0.5 / −0.2: only the weight and category notes.
    [{ xHeightEm: null, capHeightEm: null, ascenderEm: null, descenderEm: null }, ['↕ Compact vertical extent — stacks tightly', '▮ Regular — general-purpose body weight', '✦ Sans — UI, signage, neutrality']],
    [{ xHeightEm: 0.55, capHeightEm: 0.7, ascenderEm: 0.95, descenderEm: -0.3, weightClass: 300, category: 'serif' as const },
      ['▲ High x-height — reads well at small sizes', '○ Open proportions — generous counters', '↓ Generous descenders — add line-height',
        '↕ Tall vertical extent — takes more leading/stack space', '▮ Light / thin — delicate at small sizes', '✦ Serif — editorial, long-form, warmth']],
    [{ xHeightEm: 0.4, ascenderEm: 0.85, descenderEm: -0.2, weightClass: 600, isMono: true, isItalic: true, category: 'monospace' as const },
      ['▼ Low x-height — best as a display face', '▮ Semi/bold — strong emphasis & headlines', '⫶ Monospaced — code, tabular data, terminals',
        'i Italic — emphasis/pairing accent', '✦ Mono — technical, code, data']],
    [{ weightClass: 0, category: 'display' as const }, ['↕ Compact vertical extent — stacks tightly', '▮ Regular — general-purpose body weight', '✦ Display — headlines, identity, posters']],
    [{ weightClass: 800, category: 'handwriting' as const }, ['↕ Compact vertical extent — stacks tightly', '▮ Heavy — display/impact use', '✦ Handwriting — personality, accents']]
  ])('%o', (over, expected) => expect(texts(over)).toEqual(expected));
});

describe('canvas', () => {
  it.each([
    // bg, bgCustom → bg, text colour, background
    ['dark', '#ffffff', 'light', '#111114', '#ffffff'],
    ['ink', '#ffffff', 'light', '#111114', '#ffffff'],
    ['auto', '#ffffff', 'dark', '#f2f2f5', '#0d0d12'],
    ['cream', '#ffffff', 'dark', '#f2f2f5', '#0d0d12'],
    ['custom', '#808080', 'dark', '#f2f2f5', '#0d0d12'],
    ['custom', '7f7f7f', 'light', '#111114', '#ffffff'],
    ['custom', '#000', 'dark', '#f2f2f5', '#0d0d12']
  ])('invert with bg %s (%s)', (bg, bgCustom, to, text, background) => {
    const next = invertCanvas({ ...DEFAULT_CANVAS, bg, bgCustom });
    expect([next.bg, next.text]).toEqual([to, to]);
    expect(canvasColors(next)).toEqual({ background, text });
  });

  it.each([
    ['#808080', false], ['#7f7f7f', true], ['000000', true], ['#fff', false], ['rgb(0,0,0)', false], ['#0d0d12', true]
  ])('%s is dark: %s', (colour, dark) => expect(isDarkColor(colour)).toBe(dark));

  it('custom colours replace the presets; a text preset names the preset whose text colour is used', () => {
    expect(canvasColors({ ...DEFAULT_CANVAS, bg: 'custom', bgCustom: '#123456', text: 'cream' })).toEqual({ background: '#123456', text: '#2a2620' });
  });
});

describe('stored layout choices', () => {
  it.each([
    [null, 'classic'], ['"poster"', 'poster'], ['poster', 'classic'], ['"nope"', 'classic'], ['{', 'classic'], ['42', 'classic']
  ])('template %s → %s', (raw, id) => expect(parseTemplate(raw)).toBe(id));

  it('merges stored fields over the defaults and drops the rest', () => {
    expect(parseMerged('{"pair":true,"metrics":"yes","extra":1}', DEFAULT_OVERLAYS)).toEqual({ ...DEFAULT_OVERLAYS, pair: true });
    expect(parseMerged('[true]', DEFAULT_OVERLAYS)).toEqual(DEFAULT_OVERLAYS);
    expect(parseMerged('not json', DEFAULT_CANVAS)).toEqual(DEFAULT_CANVAS);
  });
});

describe('palettes', () => {
  it('labels palettes by their type bits', () => {
    expect(paletteLabel({ index: 0, type: 1, colors: [] })).toBe('Palette 1 · light');
    expect(paletteLabel({ index: 1, type: 2, colors: [] })).toBe('Palette 2 · dark');
    expect(paletteLabel({ index: 2, type: 3, colors: [] })).toBe('Palette 3 · light · dark');
    expect(paletteLabel({ index: 3, type: 0, colors: [] })).toBe('Palette 4');
  });
});

describe('exports', () => {
  const face = '@font-face {\n  font-family: \'Zelk\';\n}';
  it.each([
    [{ fontfaceCss: face, variationText: "'wght' 700", featureText: '"liga"', letterSpacing: 1.5 },
      `${face}\n\n.specimen {\n  font-family: 'Zelk', sans-serif;\n  font-variation-settings: 'wght' 700;\n  font-feature-settings: "liga";\n  letter-spacing: 1.5px;\n}`],
    [{ fontfaceCss: '', variationText: '', featureText: '', letterSpacing: -2 }, ".specimen {\n  font-family: 'Zelk', sans-serif;\n  letter-spacing: -2px;\n}"],
    [{ family: "Bob's \"Sans\"", fontfaceCss: '', variationText: '', featureText: '', letterSpacing: 1 }, '.specimen {\n  font-family: \'Bob\\\'s "Sans"\', sans-serif;\n  letter-spacing: 1px;\n}'],
    [{ fontfaceCss: face, variationText: '', featureText: '', letterSpacing: 0 }, `${face}\n\n/* no active variation/feature settings */`],
    [{ fontfaceCss: '', variationText: '', featureText: '', letterSpacing: 0 }, '/* no active variation/feature settings */']
  ])('CSS block %#', (input, expected) => expect(cssBlock({ family: 'Zelk', ...input })).toBe(expected));

  it('writes the instance preset with its members in order', () => {
    const font = makeFontRecord({ familyName: 'Zelk VF', fullName: 'Zelk VF Regular', postscriptName: 'ZelkVF-Regular', path: '/fonts/ZelkVF.ttf' });
    const text = instancePreset(font, { wght: 400, wdth: 100 }, { liga: true, smcp: false }, new Date(Date.UTC(2025, 0, 31, 9, 5)));
    expect(text).toBe(
      JSON.stringify(
        {
          format: 'zelk-instance/v1',
          fontFamily: 'Zelk VF',
          fullName: 'Zelk VF Regular',
          postscriptName: 'ZelkVF-Regular',
          sourcePath: '/fonts/ZelkVF.ttf',
          variationSettings: { wght: 400, wdth: 100 },
          featureSettings: ['liga'],
          exportedAt: '2025-01-31T09:05:00.000Z'
        },
        null,
        2
      )
    );
    expect(Object.keys(JSON.parse(text))).toEqual(['format', 'fontFamily', 'fullName', 'postscriptName', 'sourcePath', 'variationSettings', 'featureSettings', 'exportedAt']);
  });

  it.each([
    [[axis('wght', 100, 900)], 'wght'],
    [[axis('wght', 100, 900), axis('wdth', 75, 125)], 'wdth'],
    [[axis('opsz', 8, 144), axis('wght', 100, 900)], 'opsz'],
    [[], null]
  ])('sweep axis of %j', (axes, tag) => expect(sweepAxis(makeFontRecord({ axes }))?.tag ?? null).toBe(tag));

  it('eases in and out and picks the first recordable container', () => {
    expect([0, 0.25, 0.5, 0.75, 1].map(easeInOutQuad)).toEqual([0, 0.125, 0.5, 0.875, 1]);
    expect(recordingType(() => true)).toBe('video/webm;codecs=vp9');
    expect(recordingType((t) => t === 'video/mp4')).toBe('video/mp4');
    expect(recordingType(() => false)).toBeNull();
  });
});
