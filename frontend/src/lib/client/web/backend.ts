// The in-browser back end: answers commands when the page runs outside the desktop shell.
import { commandTable, isDeclared } from '../command-table';
import { UnsupportedOnWebError } from '../errors';
import { lazyModule } from '../lazy';
import { emitLocalEvent } from '../local-events';
import { WebCatalogue, type Fetcher } from './catalogue-index';
import { FontMeasurer, type FaceHost } from './measure';
import { WebOrganisation, type Args } from './organisation';
import { SettingSealer } from './secret';
import type { PageFiles, WebServices } from './services';
import { WebStateStore } from './state';

const platform = lazyModule(() => import('../platform'));

const pageFiles: PageFiles = {
  openFile: async (options) => (await platform()).openFile(options),
  downloadBlob: async (fileName, data, mimeType) => (await platform()).downloadBlob(fileName, data, mimeType)
};

export interface BackendOptions {
  fetcher?: Fetcher;
  faces?: FaceHost;
  files?: PageFiles;
  emit?: (event: string, payload: unknown) => void;
}

export class WebBackend {
  private constructor(readonly services: WebServices) {}

  // The stored state is read before the first command runs.
  static async open(options: BackendOptions = {}): Promise<WebBackend> {
    const store = await WebStateStore.open();
    if (typeof window !== 'undefined') store.flushOnPageHide(window);
    const fetcher = options.fetcher ?? ((url, init) => fetch(url, init));
    return new WebBackend({
      store,
      org: new WebOrganisation(store, new SettingSealer(store.db)),
      catalogue: new WebCatalogue(fetcher),
      measurer: new FontMeasurer(options.faces),
      fetcher,
      files: options.files ?? pageFiles,
      emit: options.emit ?? emitLocalEvent
    });
  }

  // Answers as the command's declaration says; an undeclared name is answered like one the page
  // has no version of.
  async handle(command: string, args: Args): Promise<unknown> {
    const answer = isDeclared(command) ? commandTable[command].web : undefined;
    if (answer?.kind === 'desktopOnly') throw new UnsupportedOnWebError(command, answer.message);
    if (answer?.kind === 'route') return answer.run(this.services, args, command);
    throw noWebImplementation(command);
  }
}

export function noWebImplementation(command: string): UnsupportedOnWebError {
  return new UnsupportedOnWebError(command, `"${command}" has no web implementation. It is available in the ZELK desktop app.`);
}

let page: Promise<WebBackend> | null = null;

export async function handle(command: string, args: Record<string, unknown>): Promise<unknown> {
  page ??= WebBackend.open();
  return (await page).handle(command, args ?? {});
}
