// File choosers, save paths, downloads and links: native dialogs in the shell, page
// elements in a browser.
import { isNativeApp } from './capabilities';
import { lazyModule } from './lazy';
import type { DialogFilter } from './native/plugins';

export type { DialogFilter } from './native/plugins';

const plugins = lazyModule(() => import('./native/plugins'));

export interface ChooserEntry {
  path: string;
  file: File | null;
}

export interface OpenOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

// One chooser per request: the same request again while its chooser is open (a quick double
// click on an export) counts as a cancel instead of stacking a second dialog on the first.
const choosing = new Set<string>();

async function oneChooser<T>(request: unknown, cancelled: T, open: () => Promise<T>): Promise<T> {
  const key = JSON.stringify(request);
  if (choosing.has(key)) return cancelled;
  choosing.add(key);
  try {
    return await open();
  } finally {
    choosing.delete(key);
  }
}

async function openFiles(options: OpenOptions = {}): Promise<ChooserEntry[]> {
  const { title, multiple = false, directory = false, filters = [] } = options;
  if (isNativeApp()) {
    return oneChooser<ChooserEntry[]>(['open', options], [], async () => {
      const picked = await (await plugins()).dialog.open({ title, multiple, directory, filters });
      if (picked == null) return [];
      return (Array.isArray(picked) ? picked : [picked]).map((path) => ({ path, file: null }));
    });
  }
  if (directory) return [];
  return oneChooser<ChooserEntry[]>(['page', options], [], () => pickInPage(multiple, filters));
}

function pickInPage(multiple: boolean, filters: DialogFilter[]): Promise<ChooserEntry[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = multiple;
    input.hidden = true;
    const accept = filters.flatMap((f) => f.extensions.map((e) => `.${e}`)).join(',');
    if (accept) input.accept = accept;
    let settled = false;
    const settle = (entries: ChooserEntry[]) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(entries);
    };
    input.addEventListener('change', () =>
      settle([...(input.files ?? [])].map((file) => ({ path: file.name, file })))
    );
    input.addEventListener('cancel', () => settle([]));
    document.body.append(input);
    input.click();
  });
}

async function openFile(options: OpenOptions = {}): Promise<ChooserEntry | null> {
  return (await openFiles({ ...options, multiple: false }))[0] ?? null;
}

async function openDirectory(title?: string): Promise<string | null> {
  return (await openFiles({ title, directory: true }))[0]?.path ?? null;
}

async function savePath(defaultPath: string, filters: DialogFilter[] = []): Promise<string | null> {
  if (!isNativeApp()) return defaultPath;
  return oneChooser<string | null>(['save', defaultPath, filters], null, async () => (await plugins()).dialog.save({ defaultPath, filters }));
}

function downloadBlob(fileName: string, data: BlobPart, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([data], { type: mimeType }));
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = fileName;
  anchor.hidden = true;
  document.body.append(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// Only web links leave the app: anything else could start a local program.
async function openExternal(url: string | null | undefined): Promise<void> {
  if (!url) return;
  let parsed: URL;
  try {
    parsed = new URL(url, window.location.href);
  } catch {
    console.warn('[ZELK] refusing to open malformed URL:', url);
    return;
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') {
    console.warn('[ZELK] refusing to open non-http(s) URL:', url);
    return;
  }
  if (isNativeApp()) await (await plugins()).opener.openUrl(parsed.href);
  else window.open(parsed.href, '_blank', 'noopener,noreferrer');
}

export const platform = { openFiles, openFile, openDirectory, savePath, downloadBlob, openExternal };
export { openFiles, openFile, openDirectory, savePath, downloadBlob, openExternal };
