import { expect, it, vi } from 'vitest';
import { installUnitBridge } from '../../../support/unit-bridge';

const loads = vi.hoisted(() => ({ web: 0 }));
vi.mock('$lib/client/web/backend', () => {
  loads.web++;
  return { handle: async () => 'web' };
});

const { invokeCommand, listenEvent } = await import('$lib/client/invoke');

it('the desktop app never fetches the in-browser back end; a browser page fetches it on its first command', async () => {
  const bridge = installUnitBridge({ list_fonts: [], get_setting: null });
  await invokeCommand('list_fonts', { limit: 50000 });
  await invokeCommand('get_setting', { key: 'theme' });
  await listenEvent('scan://progress', () => {});
  expect(loads.web).toBe(0);
  bridge.remove();
  expect(await invokeCommand('list_fonts')).toBe('web');
  expect(loads.web).toBe(1);
});
