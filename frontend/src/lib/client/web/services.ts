// What the command routes of the in-browser back end share for the life of the page.
import { base64ToBytes } from '../base64';
import type { ChooserEntry, OpenOptions } from '../platform';
import type { Fetcher, WebCatalogue } from './catalogue-index';
import type { FontMeasurer } from './measure';
import { num, type Args, type WebOrganisation } from './organisation';
import type { WebStateStore } from './state';

// The page's file picker and downloads; tests put their own in.
export interface PageFiles {
  openFile(options: OpenOptions): Promise<ChooserEntry | null>;
  downloadBlob(fileName: string, data: BlobPart, mimeType: string): void | Promise<void>;
}

export interface WebServices {
  store: WebStateStore;
  org: WebOrganisation;
  catalogue: WebCatalogue;
  measurer: FontMeasurer;
  fetcher: Fetcher;
  files: PageFiles;
  emit(event: string, payload: unknown): void;
}

// One command's answer in the page; `command` is the name it was called by, for the errors it names.
export type Route<R = unknown> = (s: WebServices, a: Args, command: string) => Promise<R>;

// The last segment of a path the views name a download after, split at either separator.
export function fileNameOf(path: string, fallback: string): string {
  return path.split(/[/\\]/).pop() || fallback;
}

// File contents as the native side takes them: bytes, base64 text, or the older list of byte values.
export const bytesOf = (value: unknown): Uint8Array<ArrayBuffer> => {
  if (value instanceof ArrayBuffer) return new Uint8Array(value.slice(0));
  if (ArrayBuffer.isView(value)) return Uint8Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  return typeof value === 'string'
    ? base64ToBytes(value)
    : Uint8Array.from(Array.isArray(value) ? value.filter((v): v is number => typeof v === 'number') : []);
};

// Counts and positions from the views: whole and not negative, absent when not a number.
export function count(value: unknown): number | undefined {
  const n = num(value);
  return n === undefined ? undefined : Math.max(0, Math.floor(n));
}

export const countOr = (value: unknown, fallback: number): number => count(value) ?? fallback;
