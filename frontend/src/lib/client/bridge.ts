// The object the desktop shell injects before any page script runs.
export interface NativeEvent<T = unknown> {
  event: string;
  id?: number;
  payload: T;
}

export interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: NativeEvent) => void): Promise<() => Promise<void>>;
  convertFileSrc?(path: string, protocol?: string): string;
}

declare global {
  interface Window {
    __ZELK__?: NativeBridge;
  }
}

// Looked up at every call: the page counts as native only while the bridge is there.
export function nativeBridge(): NativeBridge | undefined {
  const bridge = typeof window === 'undefined' ? undefined : window.__ZELK__;
  return bridge && typeof bridge.invoke === 'function' ? bridge : undefined;
}
