// The object the desktop shell injects before any page script runs.
export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: NativeEvent) => void): Promise<() => Promise<void>>;
  convertFileSrc(path: string, protocol?: string): string;
}

declare global {
  interface Window {
    __ZELK__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge | undefined {
  const bridge = typeof window === 'undefined' ? undefined : window.__ZELK__;
  return bridge && typeof bridge.invoke === 'function' ? bridge : undefined;
}
