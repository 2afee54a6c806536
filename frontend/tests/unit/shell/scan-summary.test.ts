import { describe, expect, it } from 'vitest';
import { scanFinishedToast, unreachableSummary } from '$lib/shell/scan-summary';

describe('scan summary', () => {
  it.each([
    [[], ''],
    [['/media/usb/Fonts'], 'Could not reach folder: /media/usb/Fonts. Its fonts are kept.'],
    [['/a', '/b'], 'Could not reach 2 folders: /a, /b. Their fonts are kept.']
  ])('unreachable %j', (paths, text) => expect(unreachableSummary(paths)).toBe(text));

  it.each([
    [0, [], null, 'success', 'Library scanned', '5 fonts indexed across 2 families.'],
    [1, [], null, 'warning', 'Library scanned', '5 fonts indexed across 2 families. 1 file could not be read.'],
    [1, [], '/fonts/Broken.ttf', 'warning', 'Library scanned', '5 fonts indexed across 2 families. “Broken.ttf” could not be read.'],
    [0, ['/media/usb/Fonts'], null, 'warning', 'Library partly scanned',
      '5 fonts indexed across 2 families. Could not reach folder: /media/usb/Fonts. Its fonts are kept.'],
    [3, ['/a', '/b'], '/a/x.otf', 'warning', 'Library partly scanned',
      '5 fonts indexed across 2 families. “x.otf” and 2 other files could not be read. Could not reach 2 folders: /a, /b. Their fonts are kept.']
  ])('%d failed, missing %j, first %s', (failed, missing, first, kind, title, description) =>
    expect(scanFinishedToast(5, 2, failed, missing, first)).toEqual({ kind, title, description }));

  it('one font of one family reads in the singular', () =>
    expect(scanFinishedToast(1, 1, 0, []).description).toBe('1 font indexed across 1 family.'));
});
