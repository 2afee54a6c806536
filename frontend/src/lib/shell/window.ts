// The current window's handle; a do-nothing substitute outside the desktop shell or when the
// bindings cannot be loaded.
import { isNativeApp } from '$lib/client/capabilities';
import { listenEvent } from '$lib/client/invoke';

export const RESIZE_EVENT = 'zelk://resize';

export interface AppWindow {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  isMaximized(): Promise<boolean>;
  onResized(handler: () => void): Promise<() => void>;
}

const substitute: AppWindow = {
  minimize: async () => {},
  toggleMaximize: async () => {},
  close: async () => {},
  startDragging: async () => {},
  isMaximized: async () => false,
  onResized: async () => () => {}
};

export async function getAppWindow(): Promise<AppWindow> {
  if (!isNativeApp()) return substitute;
  try {
    const { appWindow } = await import('$lib/client/native/plugins');
    const { invoke } = await import('$lib/client/native/core');
    return {
      minimize: async () => void (await appWindow.minimize()),
      toggleMaximize: async () => void (await appWindow.toggleMaximize()),
      close: async () => void (await appWindow.close()),
      startDragging: async () => void (await invoke('plugin:window|start_dragging', {})),
      isMaximized: () => appWindow.isMaximized(),
      onResized: (handler) => listenEvent(RESIZE_EVENT, () => handler())
    };
  } catch (err) {
    console.error('[ZELK] window handle unavailable:', err);
    return substitute;
  }
}
