// Activating the two fonts of a pair for other applications.
import { activateFont } from '$lib/client/organisation';

// One after the other, so the second never races the first; failures only lower the count.
export async function activatePair(ids: readonly string[]): Promise<number> {
  let activated = 0;
  for (const id of ids) {
    try {
      await activateFont(id, 'temporary');
      activated += 1;
    } catch {
      // counted as not activated
    }
  }
  return activated;
}
