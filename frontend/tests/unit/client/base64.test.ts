import { describe, expect, it } from 'vitest';
import { base64ToBytes, bytesToBase64 } from '$lib/client/base64';
import { bytesOf } from '$lib/client/web/services';

const bytes = (n: number) => Uint8Array.from({ length: n }, (_, i) => (i * 167 + n) & 0xff);

describe('file contents as base64 text', () => {
  // Lengths around the encoder's slices.
  it.each([0, 1, 2, 3, 4, 24575, 24576, 24577, 49153])('%i bytes round-trip as Node encodes them', (n) => {
    const data = bytes(n);
    const text = bytesToBase64(data);
    expect(text).toBe(Buffer.from(data).toString('base64'));
    expect(base64ToBytes(text)).toEqual(data);
  });

  it('names the fault in text that is not base64', () => {
    expect(() => base64ToBytes('not base64!')).toThrow('file contents are not base64 text');
  });

  it('the in-browser back end takes bytes, base64 text and the older byte list alike', () => {
    const whole = Uint8Array.from([9, 0, 1, 2, 255, 9]);
    expect([...bytesOf(whole.subarray(1, 5))]).toEqual([0, 1, 2, 255]);
    expect([...bytesOf(whole.buffer)]).toEqual([9, 0, 1, 2, 255, 9]);
    expect([...bytesOf('AAEC/w==')]).toEqual([0, 1, 2, 255]);
    expect([...bytesOf([0, 1, 2, 255])]).toEqual([0, 1, 2, 255]);
    expect([...bytesOf(undefined)]).toEqual([]);
  });
});
