// The one door to the native side: commands, events, capabilities and local font URLs. Each
// call looks for the shell's bridge anew and otherwise goes to the in-browser back end.
import { nativeBridge, type NativeEvent } from './bridge';
import { takeEarlyReply } from './early';
import { lazyModule } from './lazy';
import * as nativeCore from './native/core';

export type { NativeEvent } from './bridge';
export { UnsupportedOnWebError, errorText } from './errors';
export type Unlisten = () => void;

const webBackend = lazyModule(() => import('./web/backend'));

export function isNativeApp(): boolean {
  return nativeBridge() !== undefined;
}

export type Capability =
  | 'activation'
  | 'localLibrary'
  | 'fileDialogs'
  | 'windowControls'
  | 'revealInExplorer'
  | 'fileSystemWrite'
  | 'sync'
  | 'marketplace';

const browserProfile: Record<Capability, boolean> = {
  activation: false,
  localLibrary: false,
  fileDialogs: false,
  windowControls: false,
  revealInExplorer: false,
  fileSystemWrite: true,
  sync: false,
  marketplace: true
};

export function hasCapability(flag: Capability): boolean {
  return isNativeApp() ? true : browserProfile[flag];
}

// Resolves with the command's JSON reply. Native rejections are the error text as a plain
// string; the in-browser back end rejects with error objects.
export async function invokeCommand<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (isNativeApp()) {
    const early = takeEarlyReply(command, args ?? {});
    return (early ?? nativeCore.invoke(command, args ?? {})) as Promise<T>;
  }
  return (await webBackend()).handle(command, args ?? {}) as Promise<T>;
}

const localHandlers = new Map<string, Set<(event: NativeEvent) => void>>();

// Resolves to the function that stops listening.
export async function listenEvent<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void
): Promise<Unlisten> {
  const h = handler as (event: NativeEvent) => void;
  if (isNativeApp()) return nativeCore.listen(event, h);
  let set = localHandlers.get(event);
  if (!set) localHandlers.set(event, (set = new Set()));
  set.add(h);
  return () => {
    const current = localHandlers.get(event);
    if (!current) return;
    current.delete(h);
    if (current.size === 0) localHandlers.delete(event);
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
