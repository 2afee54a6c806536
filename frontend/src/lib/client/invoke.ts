// The router: a command or an event subscription goes to the shell's bridge when there is one,
// otherwise to the in-browser back end and the page's own events. The bridge is looked up anew
// at every call.
import type { NativeEvent } from './bridge';
import { isNativeApp } from './capabilities';
import type { ArgsParam, CommandName, ReplyOf } from './command-table';
import { takeEarlyReply } from './early';
import { lazyModule } from './lazy';
import { listenLocal, type Unlisten } from './local-events';
import * as nativeCore from './native/core';

export type { NativeEvent } from './bridge';
export type { Unlisten } from './local-events';

const webBackend = lazyModule(() => import('./web/backend'));

// Resolves with the command's JSON reply. Native rejections are the error text as a plain
// string; the in-browser back end rejects with error objects.
export async function invokeCommand<K extends CommandName>(command: K, ...[args]: ArgsParam<K>): Promise<ReplyOf<K>> {
  const payload = (args ?? {}) as Record<string, unknown>;
  if (isNativeApp()) {
    const early = takeEarlyReply(command, payload);
    return (early ?? nativeCore.invoke(command, payload)) as Promise<ReplyOf<K>>;
  }
  return (await webBackend()).handle(command, payload) as Promise<ReplyOf<K>>;
}

// Resolves to the function that stops listening.
export async function listenEvent<T = unknown>(
  event: string,
  handler: (event: NativeEvent<T>) => void
): Promise<Unlisten> {
  const h = handler as (event: NativeEvent) => void;
  return isNativeApp() ? nativeCore.listen(event, h) : listenLocal(event, h);
}
