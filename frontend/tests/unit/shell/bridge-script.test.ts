// The script the native window injects, as the CLI prints it, run against a fake message
// handler: what the page can reach through it, and what a press on the title bar sends.
import { execFileSync } from 'node:child_process';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { paths } from '../../support/paths';

type Bridge = {
  invoke: (cmd: string, args?: unknown) => Promise<unknown>;
  listen: (event: string, cb: (e: { event: string; id: number; payload: unknown }) => void) => Promise<() => Promise<void>>;
  convertFileSrc: (path: string, protocol?: string) => string;
};
type Win = Window & {
  __ZELK__?: Bridge;
  __ZELK_EVENTS__?: { dispatch: (event: string, payload: unknown) => void };
  webkit?: unknown;
};

const script = execFileSync(paths.cli, ['bridge-script'], { encoding: 'utf8' });
const win = window as Win;
const sent: { cmd: string; args: unknown }[] = [];
let nextListenId = 1;

function reply(cmd: string, args: unknown): string {
  if (cmd === 'plugin:event|listen') return JSON.stringify({ ok: true, value: nextListenId++ });
  if (cmd === 'fails') return JSON.stringify({ ok: false, error: 'it failed' });
  if (cmd === 'big') return JSON.stringify({ ok: true, fetch: `zelk://localhost/__reply/${(args as { token: string }).token}` });
  return JSON.stringify({ ok: true, value: { echo: args } });
}

beforeAll(() => {
  win.webkit = {
    messageHandlers: {
      zelk: {
        postMessage: (message: { cmd: string; args: unknown }) => {
          sent.push(message);
          return Promise.resolve(reply(message.cmd, message.args));
        }
      }
    }
  };
  new Function(script)();
});

afterAll(() => {
  delete win.webkit;
});

beforeEach(() => {
  sent.length = 0;
  document.body.innerHTML = '';
});

afterEach(() => {
  vi.unstubAllGlobals();
});

// What a request body holds, whichever form the page gave it in.
async function bodyBytes(body: unknown): Promise<Uint8Array> {
  if (body instanceof ArrayBuffer) return new Uint8Array(body);
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
  return new Uint8Array(await (body as Blob).arrayBuffer());
}

// The shell's one-time addresses: replies parked under a token, and uploads kept by theirs.
function fakeShell(parked: Record<string, string>) {
  const uploads = new Map<string, Uint8Array>();
  const requests: { url: string; method: string }[] = [];
  const fetch = vi.fn(async (url: string, init?: { method?: string; body?: unknown }) => {
    const method = init?.method ?? 'GET';
    requests.push({ url, method });
    const reply = url.match(/^zelk:\/\/localhost\/__reply\/(\w+)$/);
    if (reply && method === 'GET') {
      const body = parked[reply[1]];
      delete parked[reply[1]];
      return body === undefined ? new Response('no such reply', { status: 404 }) : new Response(body);
    }
    const upload = url.match(/^zelk:\/\/localhost\/__upload\/([0-9a-f]{32})$/);
    if (upload && method === 'POST') {
      uploads.set(upload[1], await bodyBytes(init!.body));
      return new Response(null, { status: 204 });
    }
    return new Response('refused', { status: 400 });
  });
  vi.stubGlobal('fetch', fetch);
  return { uploads, requests };
}

describe('bridge script', () => {
  it('answers invoke with the reply value, or rejects with the error text', async () => {
    await expect(win.__ZELK__!.invoke('get_font', { id: 'a' })).resolves.toEqual({ echo: { id: 'a' } });
    await expect(win.__ZELK__!.invoke('ping')).resolves.toEqual({ echo: {} });
    await expect(win.__ZELK__!.invoke('fails')).rejects.toBe('it failed');
  });

  it('fetches a large reply from the address its message names, once', async () => {
    const shell = fakeShell({ t1: '[{"id":"a"},{"id":"b"}]' });
    await expect(win.__ZELK__!.invoke('big', { token: 't1' })).resolves.toEqual([{ id: 'a' }, { id: 'b' }]);
    await expect(win.__ZELK__!.invoke('big', { token: 't1' })).rejects.toBe('no such reply');
    expect(shell.requests).toEqual([
      { url: 'zelk://localhost/__reply/t1', method: 'GET' },
      { url: 'zelk://localhost/__reply/t1', method: 'GET' }
    ]);
  });

  it('posts byte arguments first and sends their tokens in their place', async () => {
    const shell = fakeShell({});
    const whole = Uint8Array.from([7, 0, 1, 255, 7]);
    // [argument as given, bytes that must arrive]
    const cases: [unknown, number[]][] = [
      [whole.subarray(1, 4), [0, 1, 255]],
      [Uint8Array.from([1, 2]).buffer, [1, 2]],
      [new Blob([Uint8Array.from([3, 4])]), [3, 4]],
      [new Uint8Array(0), []]
    ];
    for (const [data, arrived] of cases) {
      sent.length = 0;
      await win.__ZELK__!.invoke('write_file', { path: '/out/a.png', data });
      const args = sent[0].args as { path: string; data: { $upload: string } };
      expect(args.path).toBe('/out/a.png');
      expect(args.data.$upload).toMatch(/^[0-9a-f]{32}$/);
      expect([...shell.uploads.get(args.data.$upload)!]).toEqual(arrived);
    }
    expect(new Set(shell.requests.map((r) => r.url)).size).toBe(cases.length);
  });

  it('a failed upload rejects with its text and sends no command', async () => {
    vi.stubGlobal('fetch', async () => new Response('the upload was refused', { status: 409 }));
    await expect(win.__ZELK__!.invoke('write_file', { path: '/x', data: new Uint8Array(3) })).rejects.toBe('the upload was refused');
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Load failed');
    });
    await expect(win.__ZELK__!.invoke('write_file', { path: '/x', data: new Uint8Array(3) })).rejects.toBe('Load failed');
    expect(sent).toEqual([]);
  });

  it('a call without bytes is sent at once, in the order made', () => {
    void win.__ZELK__!.invoke('first', { a: 1 });
    void win.__ZELK__!.invoke('second', { text: 'AAF//w==', list: [1, 2] });
    expect(sent).toEqual([
      { cmd: 'first', args: { a: 1 } },
      { cmd: 'second', args: { text: 'AAF//w==', list: [1, 2] } }
    ]);
  });

  it('is defined once: a second run keeps the first bridge, which the page cannot replace', () => {
    const first = win.__ZELK__;
    new Function(script)();
    expect(win.__ZELK__).toBe(first);
    expect(Object.isFrozen(first)).toBe(true);
    // Module code is strict: writing a read-only property throws.
    expect(() => {
      (win as { __ZELK__?: unknown }).__ZELK__ = {};
    }).toThrow(TypeError);
  });

  it('hands events to their listeners until they unlisten', async () => {
    const seen: unknown[] = [];
    const unlisten = await win.__ZELK__!.listen('scan-progress', (e) => seen.push(e.payload));
    win.__ZELK_EVENTS__!.dispatch('scan-progress', { scanned: 1 });
    win.__ZELK_EVENTS__!.dispatch('other', 2);
    await unlisten();
    win.__ZELK_EVENTS__!.dispatch('scan-progress', { scanned: 2 });
    expect(seen).toEqual([{ scanned: 1 }]);
    expect(sent.map((m) => m.cmd)).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
  });

  it('turns a path into an asset URL', () => {
    expect(win.__ZELK__!.convertFileSrc('/fonts/A B#.ttf')).toBe('asset://localhost/%2Ffonts%2FA%20B%23.ttf');
  });

  // [where the press lands, command it sends or null]
  it.each([
    ['the region itself', 'start_dragging'],
    ['an icon inside the region', 'start_dragging'],
    ['a button in an opted-out group', null],
    ['outside any region', null]
  ])('a press on %s sends %s', (where, command) => {
    document.body.innerHTML = `
      <header data-zelk-drag-region><span id="brand"><svg id="icon"></svg></span>
        <div data-zelk-drag-region="false"><button id="close">x</button></div></header>
      <main id="outside"></main>`;
    const target = {
      'the region itself': 'header',
      'an icon inside the region': '#icon',
      'a button in an opted-out group': '#close',
      'outside any region': '#outside'
    }[where]!;
    document.querySelector(target)!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1 }));
    expect(sent.map((m) => m.cmd)).toEqual(command ? [`plugin:window|${command}`] : []);
  });

  it('a double click in the region toggles maximise; a right press does nothing', () => {
    document.body.innerHTML = '<header data-zelk-drag-region></header>';
    const header = document.querySelector('header')!;
    header.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 2, detail: 1 }));
    header.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, button: 0, detail: 2 }));
    expect(sent.map((m) => m.cmd)).toEqual(['plugin:window|internal_toggle_maximize']);
  });
});
