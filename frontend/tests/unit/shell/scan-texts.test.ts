import { describe, expect, it } from 'vitest';
import { unreadableText } from '$lib/shell/scan-texts';

describe('unreadableText', () => {
  it.each([
    [0, '/fonts/a.ttf', ''],
    [1, '/usr/share/fonts/x/Broken.ttf', '“Broken.ttf” could not be read.'],
    [2, '/usr/share/fonts/x/Broken.ttf', '“Broken.ttf” and 1 other file could not be read.'],
    [1204, '/srv/Émigré Bold.otf', '“Émigré Bold.otf” and 1,203 other files could not be read.'],
    [3, 'C:\\Fonts\\bad.ttc', '“bad.ttc” and 2 other files could not be read.'],
    [1, null, '1 file could not be read.'],
    [4, undefined, '4 files could not be read.'],
    [2, '/fonts/', '2 files could not be read.']
  ])('%d failed, first %s', (failed, first, text) => expect(unreadableText(failed, first)).toBe(text));
});
