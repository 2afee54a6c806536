// Loaded by the harness page: the client modules, for direct calls from the browser suites,
// the Studio mounted on its own with a preview font no view can hand it yet, and the Market
// with a pending family.
import { mount } from 'svelte';
import * as capabilities from '$lib/client/capabilities';
import * as invoke from '$lib/client/invoke';
import * as previewFaces from '$lib/client/preview-faces';
import * as commands from '$lib/client/commands';
import { platform } from '$lib/client/platform';
import * as specimenExport from '$lib/client/specimen-export';
import { FontMeasurer } from '$lib/client/web/measure';
import { uiState, type PreviewFont } from '$lib/stores/ui.svelte';
import StudioView from '$lib/views/studio/StudioView.svelte';
import MarketView from '$lib/views/market/MarketView.svelte';

function mountStudio(preview: PreviewFont | null) {
  uiState.previewFont = preview;
  mount(StudioView, { target: document.body });
}

// The Market with a pending query and family, as another view leaves them.
function mountMarket(query: string | null, family: string | null) {
  uiState.marketQuery = query;
  uiState.marketSelectFamily = family;
  mount(MarketView, { target: document.body });
}

const harness = { ...capabilities, ...invoke, ...previewFaces, ...commands, ...specimenExport, platform, FontMeasurer, mountStudio, mountMarket };
Object.defineProperty(window, 'zelkHarness', { value: harness });
export type Harness = typeof harness;
