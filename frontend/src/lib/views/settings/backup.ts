// Export and import of the user's data: through the file dialogs in the desktop app; in a
// browser the in-browser back end names and picks the file itself.
import { hasCapability } from '$lib/client/capabilities';
import { errorText } from '$lib/client/errors';
import { openFile, savePath } from '$lib/client/platform';
import { exportUserData, importUserData } from '$lib/client/user-data';
import { toast } from '$lib/shell/toast';
import { importSummary } from './settings-texts';

const JSON_FILTER = [{ name: 'JSON', extensions: ['json'] }];

export async function exportBackup(): Promise<void> {
  let path = 'zelk-backup.json';
  try {
    if (hasCapability('localLibrary')) {
      const chosen = await savePath(path, JSON_FILTER);
      if (!chosen) return;
      path = chosen;
    }
    await exportUserData(path);
    toast.success('Backup exported', { description: path });
  } catch (err) {
    toast.error('Export failed', { description: errorText(err) });
  }
}

export async function importBackup(): Promise<void> {
  let path = '';
  try {
    if (hasCapability('localLibrary')) {
      const chosen = await openFile({ title: 'Import ZELK backup', filters: JSON_FILTER });
      if (!chosen) return;
      path = chosen.path;
    }
    toast.success('Backup imported', { description: importSummary(await importUserData(path)) });
  } catch (err) {
    toast.error('Import failed', { description: errorText(err) });
  }
}
