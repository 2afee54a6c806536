// The in-browser back end: answers commands when the page runs outside the desktop shell.
import { emitLocalEvent } from '../invoke';
import { lazyModule } from '../lazy';
import { WebCatalogue, type Fetcher } from './catalogue-index';
import { fileCommands } from './file-commands';
import { libraryCommands } from './library-commands';
import { marketCommands } from './market-commands';
import { FontMeasurer, type FaceHost } from './measure';
import { WebOrganisation, type Args } from './organisation';
import { noWebImplementation, refusal } from './refused';
import { SettingSealer } from './secret';
import type { CommandTable, PageFiles, WebServices } from './services';
import { WebStateStore } from './state';

const platform = lazyModule(() => import('../platform'));

const pageFiles: PageFiles = {
  openFile: async (options) => (await platform()).openFile(options),
  downloadBlob: async (fileName, data, mimeType) => (await platform()).downloadBlob(fileName, data, mimeType)
};

const commands: CommandTable = { ...libraryCommands, ...marketCommands, ...fileCommands };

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

  async handle(command: string, args: Args): Promise<unknown> {
    const refused = refusal(command);
    if (refused) throw refused;
    const run = Object.hasOwn(commands, command) ? commands[command] : undefined;
    if (run) return run(this.services, args);
    const answer = await this.services.org.run(command, args);
    if (answer) return answer.value;
    throw noWebImplementation(command);
  }
}

let page: Promise<WebBackend> | null = null;

export async function handle(command: string, args: Record<string, unknown>): Promise<unknown> {
  page ??= WebBackend.open();
  return (await page).handle(command, args ?? {});
}
