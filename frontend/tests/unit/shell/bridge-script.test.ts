// The script the native window injects, as the CLI prints it, run against a fake message
// handler: what the page can reach through it, and what a press on the title bar sends.
import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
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

describe('bridge script', () => {
  it('answers invoke with the reply value, or rejects with the error text', async () => {
    await expect(win.__ZELK__!.invoke('get_font', { id: 'a' })).resolves.toEqual({ echo: { id: 'a' } });
    await expect(win.__ZELK__!.invoke('ping')).resolves.toEqual({ echo: {} });
    await expect(win.__ZELK__!.invoke('fails')).rejects.toBe('it failed');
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
