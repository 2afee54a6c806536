// The one door to the native side: commands, events and local font URLs.
import { nativeBridge, type NativeEvent } from './bridge';

export type { NativeEvent } from './bridge';
export type Unlisten = () => void;

// Rejection used when the page runs outside the desktop shell.
export class UnsupportedOnWebError extends Error {
  readonly command: string;
  constructor(command: string, message?: string) {
    super(message ?? `"${command}" requires the ZELK desktop app.`);
    this.name = 'UnsupportedOnWebError';
    this.command = command;
  }
}

export function isNativeApp(): boolean {
  return nativeBridge() !== undefined;
}

// Resolves with the command's JSON reply; rejects with its error text as a plain string.
export function invokeCommand<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  const bridge = nativeBridge();
  if (!bridge) return Promise.reject(new UnsupportedOnWebError(command));
  return bridge.invoke(command, args ?? {}) as Promise<T>;
}

const localHandlers = new Map<string, Set<(event: NativeEvent) => void>>();

// Resolves to the function that stops listening.
export async function listenEvent<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void
): Promise<Unlisten> {
  const bridge = nativeBridge();
  if (bridge) {
    const stop = await bridge.listen(event, handler as (event: NativeEvent) => void);
    return () => void stop();
  }
  const set = localHandlers.get(event) ?? new Set();
  set.add(handler as (event: NativeEvent) => void);
  localHandlers.set(event, set);
  return () => {
    set.delete(handler as (event: NativeEvent) => void);
    if (set.size === 0) localHandlers.delete(event);
  };
}

export function emitLocalEvent(event: string, payload: unknown): void {
  for (const handler of [...(localHandlers.get(event) ?? [])]) {
    try {
      handler({ event, payload });
    } catch (err) {
      console.error(`[ZELK] listener for "${event}" threw:`, err);
    }
  }
}

export function toAssetUrl(path: string, protocol = 'asset'): string {
  const bridge = nativeBridge();
  return bridge && typeof bridge.convertFileSrc === 'function' ? bridge.convertFileSrc(path, protocol) : path;
}

export const invoke = invokeCommand;
export const listen = listenEvent;
