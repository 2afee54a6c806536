import { describe, expect, it } from 'vitest';
import type { Fetcher } from '$lib/client/web/catalogue-index';
import { identifyFont } from '$lib/client/web/identify';

const image = new Uint8Array([1, 2, 3]);

function service(reply: () => Response | Promise<Response>) {
  const seen: { url: string; headers: Record<string, string>; body: unknown }[] = [];
  const fetcher: Fetcher = async (url, init) => {
    seen.push({ url, headers: init?.headers as Record<string, string>, body: init?.body });
    return reply();
  };
  return { seen, fetcher };
}

describe('identification', () => {
  it('sends the image with the Bearer key and reads the matches', async () => {
    const s = service(() => Response.json({ matches: [{ font: 'Inter', confidence: 0.9 }, { name: 'Lora', score: 0.4 }, { family: 'Odd' }, { other: 1 }] }));
    const matches = await identifyFont('sk-1', image, ['inter'], s.fetcher);
    expect(s.seen).toEqual([
      { url: 'https://api.whatfontis.com/v1/identify', headers: { Authorization: 'Bearer sk-1', 'Content-Type': 'application/octet-stream' }, body: image }
    ]);
    // The source word is the desktop's, so stored and shown matches read the same in both.
    expect(matches.map((m) => [m.fontName, m.confidence, m.source, m.installed])).toEqual([
      ['Inter', 0.9, 'whatfontis', true],
      ['Lora', 0.4, 'whatfontis', false],
      ['Odd', 0.5, 'whatfontis', false]
    ]);
  });

  it.each([
    ['a bad status', () => new Response('', { status: 401 }), 'whatfontis request failed: the service responded with status 401'],
    ['a failure carrying the key', () => Promise.reject(new Error('refused for sk-1')), 'whatfontis request failed: refused for [redacted]'],
    ['a body that is not JSON', () => new Response('<html>'), 'whatfontis request failed:']
  ])('rejects %s without showing the key', async (_case, reply, message) => {
    const error = await identifyFont('sk-1', image, [], service(reply).fetcher).catch((e: Error) => e);
    expect((error as Error).message).toContain(message);
    expect((error as Error).message).not.toContain('sk-1');
  });

  it('asks for a key first', async () => {
    await expect(identifyFont('', image, [], service(() => Response.json({})).fetcher)).rejects.toThrow(
      'No API key set. Add your WhatFontIs key in Settings.'
    );
  });
});
