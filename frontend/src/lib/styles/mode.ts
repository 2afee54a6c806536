// Light, dark or the system's choice, kept in local storage by the mode watcher.
import { mode, setMode, userPrefersMode } from 'mode-watcher';

export type ModeChoice = 'light' | 'dark' | 'system';

// Read by the blocking head script too: keep the two in step.
export const MODE_STORAGE_KEY = 'zelk.mode';

export const chosenMode = (): ModeChoice => (userPrefersMode.current as ModeChoice | undefined) ?? 'system';
export const resolvedMode = (): 'light' | 'dark' => (mode.current === 'light' ? 'light' : 'dark');
// At once, without a cross-fade: a view transition snapshots the whole window, which a webview
// drawing without a GPU takes half a second over, twice the switch itself.
export const setModeChoice = (choice: ModeChoice) => setMode(choice);

const NEXT: Record<ModeChoice, ModeChoice> = { light: 'dark', dark: 'system', system: 'light' };
export const nextMode = (choice: ModeChoice): ModeChoice => NEXT[choice];
