// A stand-in for the shell's bridge in jsdom: records every call and answers from a table.
import { vi } from 'vitest';
import { knownCommand } from './known-command';

export type UnitReply = unknown | ((args: Record<string, unknown>) => unknown);

export interface UnitBridge {
  calls: { command: string; args: Record<string, unknown> }[];
  replies: Map<string, UnitReply>;
  emit(event: string, payload: unknown): void;
  remove(): void;
}

export function installUnitBridge(replies: Record<string, UnitReply> = {}): UnitBridge {
  const table = new Map(Object.entries(replies).map(([command, reply]) => [knownCommand(command), reply]));
  const calls: UnitBridge['calls'] = [];
  const listeners = new Map<string, Set<(e: { event: string; payload: unknown }) => void>>();
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args });
    if (!table.has(command)) throw `Command ${command} not found`;
    const reply = table.get(command);
    return typeof reply === 'function' ? (reply as (a: Record<string, unknown>) => unknown)(args) : reply;
  });
  const listen = async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    set.add(handler);
    return async () => void set.delete(handler);
  };
  window.__ZELK__ = { invoke, listen, convertFileSrc: (path, protocol = 'asset') => `${protocol}://localhost/${encodeURIComponent(path)}` };
  return {
    calls,
    replies: table,
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h({ event, payload })),
    remove: () => delete window.__ZELK__
  };
}

// A promise with its settle functions, for replies that arrive when the test says.
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
