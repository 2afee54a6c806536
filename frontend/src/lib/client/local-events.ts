// The events of a page without the desktop shell: the in-browser back end sends them, the views
// listen as they would to the shell's.
import type { NativeEvent } from './bridge';

export type Unlisten = () => void;

const localHandlers = new Map<string, Set<(event: NativeEvent) => void>>();

export function listenLocal(event: string, handler: (event: NativeEvent) => void): Unlisten {
  let set = localHandlers.get(event);
  if (!set) localHandlers.set(event, (set = new Set()));
  set.add(handler);
  return () => {
    const current = localHandlers.get(event);
    if (!current) return;
    current.delete(handler);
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
