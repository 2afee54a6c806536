import { describe, expect, it } from 'vitest';
import { scanFinishedToast, unreachableSummary } from '$lib/shell/scan-summary';

describe('scan summary', () => {
  it.each([
    [[], ''],
    [['/media/usb/Fonts'], 'Could not reach folder: /media/usb/Fonts. Its fonts are kept.'],
    [['/a', '/b'], 'Could not reach 2 folders: /a, /b. Their fonts are kept.']
  ])('unreachable %j', (paths, text) => expect(unreachableSummary(paths)).toBe(text));

  it.each([
    [0, [], 'success', 'Library scanned', '5 fonts indexed across 2 families.'],
    [1, [], 'warning', 'Library scanned', '5 fonts indexed across 2 families. 1 file could not be parsed.'],
    [0, ['/media/usb/Fonts'], 'warning', 'Library partly scanned',
      '5 fonts indexed across 2 families. Could not reach folder: /media/usb/Fonts. Its fonts are kept.'],
    [3, ['/a', '/b'], 'warning', 'Library partly scanned',
      '5 fonts indexed across 2 families. 3 files could not be parsed. Could not reach 2 folders: /a, /b. Their fonts are kept.']
  ])('%d failed, missing %j', (failed, missing, kind, title, description) =>
    expect(scanFinishedToast(5, 2, failed, missing)).toEqual({ kind, title, description }));
});
