// Native glyph pictures are ink laid over white. Taking the white back out (the inverse of
// laying colour of some opacity over white) lets them sit on any surface, light or dark; shown
// with GLYPH_INK, the ink then turns light on dark surfaces, keeping its hues.
export const GLYPH_INK = 'dark:invert dark:hue-rotate-180';

export async function withoutWhite(url: string): Promise<string> {
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx || canvas.width === 0 || canvas.height === 0) return url;
    ctx.drawImage(img, 0, 0);
    const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
    const d = pixels.data;
    for (let i = 0; i < d.length; i += 4) {
      const alpha = 255 - Math.min(d[i], d[i + 1], d[i + 2]);
      for (let c = 0; c < 3; c++) d[i + c] = alpha === 0 ? 0 : Math.round(255 - ((255 - d[i + c]) * 255) / alpha);
      d[i + 3] = alpha;
    }
    ctx.putImageData(pixels, 0, 0);
    return canvas.toDataURL('image/png');
  } catch {
    return url;
  }
}
