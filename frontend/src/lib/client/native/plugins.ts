// Bindings of the shell's plug-ins the front end uses; every call goes through the permission table.
import { invoke } from './core';

const call = <T>(plugin: string, command: string, args: Record<string, unknown> = {}) =>
  invoke(`plugin:${plugin}|${command}`, args) as Promise<T>;

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const dialog = {
  open: (options: { title?: string; multiple?: boolean; directory?: boolean; filters?: DialogFilter[] }) =>
    call<string | string[] | null>('dialog', 'open', options),
  save: (options: { defaultPath?: string; filters?: DialogFilter[] }) => call<string | null>('dialog', 'save', options)
};

export const opener = {
  openUrl: (url: string) => call<null>('opener', 'open_url', { url })
};

export const appWindow = {
  minimize: () => call<null>('window', 'minimize'),
  toggleMaximize: () => call<null>('window', 'toggle_maximize'),
  close: () => call<null>('window', 'close'),
  isMaximized: () => call<boolean>('window', 'is_maximized')
};

export interface UpdateInfo {
  available: boolean;
  version: string;
  currentVersion?: string;
  body?: string | null;
  date?: string | null;
}

export const updater = {
  check: () => call<UpdateInfo | null>('updater', 'check'),
  downloadAndInstall: () => call<null>('updater', 'download_and_install')
};

export const process = {
  restart: () => call<null>('process', 'restart')
};

export const app = {
  version: () => call<string>('app', 'version')
};
