// Call functions for backups, sync, font identification, the design-file audit and clearing
// the catalog.
import { invokeCommand, listenEvent, type Unlisten } from './invoke';
import type { ImportResult } from './types';

export const exportUserData = (path: string) => invokeCommand('export_user_data', { path });
export const importUserData = (path: string) => invokeCommand('import_user_data', { path });
export const syncStatus = () => invokeCommand('sync_status');
export const enableSync = (folder: string) => invokeCommand('enable_sync', { folder });
export const disableSync = () => invokeCommand('disable_sync');
export const syncPullNow = () => invokeCommand('sync_pull_now');
export const clearLibrary = () => invokeCommand('clear_library');

export function onSyncMerged(handler: (result: ImportResult) => void): Promise<Unlisten> {
  return listenEvent<ImportResult>('sync://merged', (event) => handler(event.payload));
}

// imageBytes only when the picker handed over the file's contents (in a browser).
export const identifyFont = (imagePath: string, apiKey: string, imageBytes?: number[]) =>
  invokeCommand(
    'identify_font',
    imageBytes === undefined ? { imagePath, apiKey } : { imagePath, imageBytes, apiKey }
  );

// content only when the picker handed over the file's text (in a browser).
export const scanFigmaFonts = (path: string, content?: string) =>
  invokeCommand('scan_figma_fonts', content === undefined ? { path } : { path, content });
