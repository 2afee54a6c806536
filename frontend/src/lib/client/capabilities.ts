// Whether the page runs in the desktop shell, what it can do there, and how a local file becomes
// a URL the page may load. Asked at every call: the page counts as native only while the bridge is there.
import { nativeBridge } from './bridge';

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

export function toAssetUrl(path: string, protocol = 'asset'): string {
  const bridge = nativeBridge();
  return bridge && typeof bridge.convertFileSrc === 'function' ? bridge.convertFileSrc(path, protocol) : path;
}
