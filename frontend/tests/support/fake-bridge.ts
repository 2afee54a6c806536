// The fake desktop bridge: an init script defining the object the shell injects (invoke,
// listen, convertFileSrc), answered from a per-test table kept here in Node.
import type { Page } from 'playwright-core';
import { knownCommand } from './known-command';
import { ASSET_PREFIX } from './static-server';

type Args = Record<string, unknown>;
export type Reply = unknown | ((args: Args) => unknown);

export interface Call {
  command: string;
  args: Args;
}

// Thrown from a reply function (or given to fail) to reject the call with a plain text.
export class Rejection {
  constructor(readonly text: string) {}
}

type Answer = { ok: boolean; value?: unknown; error?: string };
// Values cross into the page as JSON text; large ones are fetched from a routed URL instead,
// since a binding answer of tens of megabytes takes the page a minute to take in.
type Wire = { ok: boolean; json?: string; url?: string; error?: string };
const LARGE_REPLY = 1 << 20;
const LARGE_REPLY_PATH = '/__fake_reply__/';
const BYTES_MARK = '__fakeBytes__';

const markedList = (v: unknown) => (v && typeof v === 'object' ? (v as Record<string, unknown>)[BYTES_MARK] : undefined);
const unwired = (args: Args): Args =>
  Object.values(args).some((v) => Array.isArray(markedList(v)))
    ? Object.fromEntries(Object.entries(args).map(([k, v]) => [k, Array.isArray(markedList(v)) ? Uint8Array.from(markedList(v) as number[]) : v]))
    : args;

// A deferred reply's outcome, told apart from reply values by its class.
class Settled {
  constructor(readonly answer: Answer) {}
}

export interface Deferred {
  resolve(value: unknown): void;
  reject(text: string): void;
  // Resolves once the page has sent the command.
  readonly called: Promise<Args>;
}

// Plug-in answers every page needs; tests replace them as they like.
const PLUGIN_DEFAULTS: Record<string, Reply> = {
  'plugin:event|unlisten': null,
  'plugin:window|is_maximized': false,
  'plugin:window|minimize': null,
  'plugin:window|toggle_maximize': null,
  'plugin:window|close': null,
  'plugin:window|start_dragging': null,
  'plugin:window|internal_toggle_maximize': null,
  'plugin:app|version': '1.1.0',
  'plugin:dialog|open': null,
  'plugin:dialog|save': null,
  'plugin:opener|open_url': null,
  'plugin:updater|check': null,
  'plugin:updater|download_and_install': null,
  'plugin:process|restart': null
};

// Runs in the page before its own scripts, like the shell's injected script.
function pageScript({ assetPrefix, BYTES }: { assetPrefix: string; BYTES: string }) {
  const w = window as unknown as Record<string, unknown>;
  const install = () => {
    if (w.__ZELK__) return;
    const call = w.__zelkFakeCall as (cmd: string, args: unknown) => Promise<{ ok: boolean; json?: string; url?: string; error?: string }>;
    const listeners = new Map<string, Map<number, (e: unknown) => void>>();
    const pageReplies = (w.__zelkPageReplies ?? {}) as Record<string, (args: unknown) => unknown>;
    // Bytes cross as binary in the shell; here they travel as a marked list and arrive as bytes.
    const isBytes = (v: unknown): v is ArrayBuffer | ArrayBufferView => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
    const marked = (v: ArrayBuffer | ArrayBufferView) => ({
      [BYTES]: Array.from(ArrayBuffer.isView(v) ? new Uint8Array(v.buffer, v.byteOffset, v.byteLength) : new Uint8Array(v))
    });
    const wire = (args: unknown) =>
      args && typeof args === 'object' && Object.values(args).some(isBytes)
        ? Object.fromEntries(Object.entries(args).map(([k, v]) => [k, isBytes(v) ? marked(v) : v]))
        : args;
    const invoke = (cmd: string, args?: unknown) =>
      cmd in pageReplies ? Promise.resolve(pageReplies[cmd](args ?? {})) : call(String(cmd), args === undefined ? {} : wire(args)).then((reply) => {
        if (!reply.ok) throw reply.error;
        if (reply.url) return fetch(reply.url).then((r) => r.json());
        return JSON.parse(reply.json as string);
      });
    const listen = async (event: string, callback: (e: unknown) => void) => {
      const id = (await invoke('plugin:event|listen', { event })) as number;
      let handlers = listeners.get(event);
      if (!handlers) listeners.set(event, (handlers = new Map()));
      handlers.set(id, callback);
      return async () => {
        const current = listeners.get(event);
        if (!current || !current.delete(id)) return;
        if (current.size === 0) listeners.delete(event);
        await invoke('plugin:event|unlisten', { event, eventId: id });
      };
    };
    const convertFileSrc = (path: string) => location.origin + assetPrefix + encodeURIComponent(String(path));
    const dispatch = (event: string, payload: unknown) => {
      for (const [id, callback] of [...(listeners.get(event) ?? [])]) {
        try {
          callback({ event, id, payload });
        } catch (err) {
          console.error('[ZELK] listener for "' + event + '" threw:', err);
        }
      }
    };
    Object.defineProperty(window, '__ZELK__', { value: Object.freeze({ invoke, listen, convertFileSrc }) });
    const listening = (event: string) => (listeners.get(event)?.size ?? 0) > 0;
    Object.defineProperty(window, '__ZELK_EVENTS__', { value: Object.freeze({ dispatch, listening }) });
  };
  Object.defineProperty(window, '__zelkInstallFakeBridge', { value: install });
  if (w.__zelkFakeBridgeAtStart !== false) install();
}

export class FakeBridge {
  readonly calls: Call[] = [];
  readonly #table = new Map<string, Reply>(Object.entries(PLUGIN_DEFAULTS));
  readonly #pageScripts: string[] = [];
  #listenerId = 0;
  #page: Page | undefined;

  constructor(replies: Record<string, Reply> = {}) {
    this.replyAll(replies);
  }

  reply(command: string, value: Reply): this {
    this.#table.set(knownCommand(command), value);
    return this;
  }

  replyAll(replies: Record<string, Reply>): this {
    for (const [command, value] of Object.entries(replies)) this.reply(command, value);
    return this;
  }

  // Answered inside the page by `fn`, the source of a function of the arguments, after
  // `prelude` (a classic script) has run; such calls never reach `calls`.
  replyInPage(command: string, fn: string, prelude = ''): this {
    this.#pageScripts.push(
      `${prelude}\n;(window.__zelkPageReplies ??= {})[${JSON.stringify(knownCommand(command))}] = ${fn};`
    );
    return this;
  }

  fail(command: string, text: string): this {
    return this.reply(command, () => {
      throw new Rejection(text);
    });
  }

  // The next call of the command waits until the test settles it.
  defer(command: string): Deferred {
    let settle!: (r: Settled) => void;
    let called!: (args: Args) => void;
    const answer = new Promise<Settled>((r) => (settle = r));
    const calledPromise = new Promise<Args>((r) => (called = r));
    const previous = this.#table.get(command);
    this.reply(command, (args: Args) => {
      this.#table.set(command, previous);
      called(args);
      return answer;
    });
    return {
      resolve: (value) => settle(new Settled({ ok: true, value })),
      reject: (text) => settle(new Settled({ ok: false, error: text })),
      called: calledPromise
    };
  }

  callsOf(command: string): Args[] {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  // atStart false: the page loads without the bridge until `installLater` runs.
  async attach(page: Page, { atStart = true } = {}): Promise<void> {
    this.#page = page;
    const large = new Map<string, string>();
    let nextLarge = 0;
    await page.route(`**${LARGE_REPLY_PATH}*`, (route) => {
      const key = new URL(route.request().url()).pathname.slice(LARGE_REPLY_PATH.length);
      const body = large.get(key);
      large.delete(key);
      return body === undefined ? route.abort() : route.fulfill({ body, contentType: 'application/json' });
    });
    await page.exposeBinding('__zelkFakeCall', async (_source, command: string, args: Args): Promise<Wire> => {
      const { value, ...rest } = await this.#answer(command, args && typeof args === 'object' && !Array.isArray(args) ? unwired(args) : args);
      if (!rest.ok) return rest;
      const json = JSON.stringify(value ?? null);
      if (json.length < LARGE_REPLY) return { ok: true, json };
      const key = String(++nextLarge);
      large.set(key, json);
      return { ok: true, url: LARGE_REPLY_PATH + key };
    });
    for (const content of this.#pageScripts) await page.addInitScript({ content });
    if (!atStart) await page.addInitScript(() => ((window as unknown as Record<string, unknown>).__zelkFakeBridgeAtStart = false));
    await page.addInitScript(pageScript, { assetPrefix: ASSET_PREFIX, BYTES: BYTES_MARK });
  }

  async installLater(): Promise<void> {
    await this.#page!.evaluate(() => (window as unknown as { __zelkInstallFakeBridge(): void }).__zelkInstallFakeBridge());
  }

  // Waits until the page listens for `event`: a listener is registered over the bridge, so an
  // event sent before that reply has come back reaches nobody.
  async listening(event: string): Promise<void> {
    await this.#page!.waitForFunction(
      (e) => (window as unknown as { __ZELK_EVENTS__?: { listening(e: string): boolean } }).__ZELK_EVENTS__?.listening(e),
      event
    );
  }

  async emit(event: string, payload: unknown): Promise<void> {
    await this.#page!.evaluate(
      ([e, p]) => (window as unknown as { __ZELK_EVENTS__?: { dispatch(e: string, p: unknown): void } }).__ZELK_EVENTS__?.dispatch(e as string, p),
      [event, payload] as const
    );
  }

  async #answer(command: string, args: Args): Promise<Answer> {
    this.calls.push({ command, args });
    if (command === 'plugin:event|listen') return { ok: true, value: ++this.#listenerId };
    if (!this.#table.has(command)) return { ok: false, error: `Command ${command} not found` };
    const reply = this.#table.get(command);
    try {
      const value = typeof reply === 'function' ? await (reply as (a: Args) => unknown)(args) : reply;
      if (value instanceof Settled) return value.answer;
      return { ok: true, value: value ?? null };
    } catch (err) {
      return { ok: false, error: err instanceof Rejection ? err.text : String(err) };
    }
  }
}
