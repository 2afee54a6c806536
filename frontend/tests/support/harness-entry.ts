// Loaded by the harness page: the client modules, for direct calls from the browser suites.
import * as invoke from '$lib/client/invoke';
import * as previewFaces from '$lib/client/preview-faces';
import * as commands from '$lib/client/commands';
import { platform } from '$lib/client/platform';
import * as specimenExport from '$lib/client/specimen-export';

const harness = { ...invoke, ...previewFaces, ...commands, ...specimenExport, platform };
Object.defineProperty(window, 'zelkHarness', { value: harness });
export type Harness = typeof harness;
