// The update check: automatic once a UTC day, or on demand from Settings.
import { getSetting, setSetting } from '$lib/client/commands';
import { isNativeApp } from '$lib/client/capabilities';
import { errorText } from '$lib/client/errors';
import { toast } from './toast';

const CHECKED_AT = 'update-checked-at';
const SKIPPED = 'skipped-version';
export const UPDATE_TOAST_ID = 'zelk-update';

const plugins = () => import('$lib/client/native/plugins');

async function install() {
  toast.loading('Installing update…', { id: UPDATE_TOAST_ID });
  try {
    const { updater, process } = await plugins();
    await updater.downloadAndInstall();
    await process.restart();
  } catch (err) {
    toast.error('Update failed', { id: UPDATE_TOAST_ID, description: errorText(err) });
  }
}

export async function runUpdateCheck(force: boolean, today = new Date().toISOString().slice(0, 10)): Promise<void> {
  if (!isNativeApp()) {
    if (force) toast.success("You're up to date", { description: 'The web app always runs the latest version.' });
    return;
  }
  if (!force) {
    try {
      if ((await getSetting(CHECKED_AT)) === today) return;
      // Stored before asking, so a failed check also counts for the day.
      await setSetting(CHECKED_AT, today);
    } catch {
      return;
    }
  }
  try {
    const update = await (await plugins()).updater.check();
    if (update?.available) {
      const version = update.version;
      if (!force && (await getSetting(SKIPPED)) === version) return;
      toast.info('Update available', {
        description: `ZELK ${version} is ready to install.`,
        duration: 15_000,
        action: { label: 'Install & restart', onClick: () => void install() },
        cancel: { label: 'Skip', onClick: () => void setSetting(SKIPPED, version).catch(() => {}) }
      });
    } else if (force) {
      toast.success("You're up to date", { description: 'ZELK is on the latest version.' });
    }
  } catch {
    if (force) toast.error("Couldn't check for updates", { description: 'Check your connection and try again.' });
  }
}

// The application's version text, "web" outside the shell, "unknown" when it cannot be read.
export async function getAppVersion(): Promise<string> {
  if (!isNativeApp()) return 'web';
  try {
    return await (await plugins()).app.version();
  } catch {
    return 'unknown';
  }
}
