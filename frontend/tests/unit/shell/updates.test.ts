import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installUnitBridge, type UnitBridge } from '../../support/unit-bridge';
// The native updater's tests check its answer against this same file.
import checkAnswer from '../../../../tests/fixtures/updater/check_answer.json';

const toast = vi.hoisted(() => ({
  success: vi.fn(),
  info: vi.fn(),
  error: vi.fn(),
  loading: vi.fn()
}));
vi.mock('$lib/shell/toast', () => ({ toast }));

const { getAppVersion, runUpdateCheck, UPDATE_TOAST_ID } = await import('$lib/shell/updates');

const TODAY = '2026-06-01';
let bridge: UnitBridge | undefined;
let settings: Record<string, string>;

function updater(replies: Record<string, unknown> = {}) {
  settings = {};
  bridge = installUnitBridge({
    get_setting: ({ key }: Record<string, unknown>) => settings[key as string] ?? null,
    set_setting: ({ input }: Record<string, unknown>) => {
      const { key, value } = input as { key: string; value: string };
      settings[key] = value;
      return null;
    },
    'plugin:updater|check': checkAnswer,
    'plugin:updater|download_and_install': null,
    'plugin:process|restart': null,
    ...replies
  });
  return bridge;
}

const checks = () => bridge!.calls.filter((c) => c.command === 'plugin:updater|check').length;
const offered = () => toast.info.mock.calls.at(-1)![1] as { action: { onClick(): void }; cancel: { onClick(): void } };

beforeEach(() => Object.values(toast).forEach((f) => f.mockReset()));
afterEach(() => bridge?.remove());

describe('update check', () => {
  it('checks automatically once a UTC day, storing the day first', async () => {
    updater();
    await runUpdateCheck(false, TODAY);
    await runUpdateCheck(false, TODAY);
    expect(checks()).toBe(1);
    expect(settings['update-checked-at']).toBe(TODAY);
    expect(toast.info).toHaveBeenCalledWith('Update available', expect.objectContaining({ description: 'ZELK 1.2.0 is ready to install.', duration: 15000 }));
  });

  it('a skipped version stays silent automatically but a manual check offers it', async () => {
    updater();
    await runUpdateCheck(true, TODAY);
    offered().cancel.onClick();
    await vi.waitFor(() => expect(settings['skipped-version']).toBe('1.2.0'));
    toast.info.mockReset();
    await runUpdateCheck(false, '2026-06-02');
    expect(toast.info).not.toHaveBeenCalled();
    await runUpdateCheck(true, '2026-06-02');
    expect(toast.info).toHaveBeenCalledTimes(1);
    expect(checks()).toBe(3);
  });

  it('Install & restart downloads, then restarts; a failure replaces the loading toast', async () => {
    updater();
    await runUpdateCheck(true, TODAY);
    offered().action.onClick();
    await vi.waitFor(() => expect(bridge!.calls.map((c) => c.command)).toContain('plugin:process|restart'));
    const order = bridge!.calls.map((c) => c.command).filter((c) => c.includes('install') || c.includes('restart'));
    expect(order).toEqual(['plugin:updater|download_and_install', 'plugin:process|restart']);
    expect(toast.loading).toHaveBeenCalledWith('Installing update…', { id: UPDATE_TOAST_ID });

    bridge!.replies.set('plugin:updater|download_and_install', () => {
      throw 'signature mismatch';
    });
    offered().action.onClick();
    await vi.waitFor(() =>
      expect(toast.error).toHaveBeenCalledWith('Update failed', { id: UPDATE_TOAST_ID, description: 'signature mismatch' })
    );
  });

  it.each([
    [true, 'error', "Couldn't check for updates"],
    [false, null, null]
  ])('a failing check (manual %s) reports %s', async (force, kind, title) => {
    updater({ 'plugin:updater|check': () => { throw 'network down'; } });
    await runUpdateCheck(force, TODAY);
    if (kind) expect(toast.error).toHaveBeenCalledWith(title, { description: 'Check your connection and try again.' });
    else expect(Object.values(toast).every((f) => f.mock.calls.length === 0)).toBe(true);
  });

  it('no update: a manual check says so, an automatic one says nothing', async () => {
    updater({ 'plugin:updater|check': null });
    await runUpdateCheck(false, TODAY);
    expect(toast.success).not.toHaveBeenCalled();
    await runUpdateCheck(true, TODAY);
    expect(toast.success).toHaveBeenCalledWith("You're up to date", { description: 'ZELK is on the latest version.' });
  });

  it('in a browser: the fixed message on demand, nothing automatically, version "web"', async () => {
    await runUpdateCheck(false, TODAY);
    expect(toast.success).not.toHaveBeenCalled();
    await runUpdateCheck(true, TODAY);
    expect(toast.success).toHaveBeenCalledWith("You're up to date", { description: 'The web app always runs the latest version.' });
    expect(await getAppVersion()).toBe('web');
  });

  it('the version from the shell, "unknown" when it cannot be read', async () => {
    updater({ 'plugin:app|version': '1.1.0' });
    expect(await getAppVersion()).toBe('1.1.0');
    bridge!.replies.set('plugin:app|version', () => {
      throw 'no';
    });
    expect(await getAppVersion()).toBe('unknown');
  });
});

describe('motion', () => {
  it.each([
    [0, 0],
    [3, 105],
    [12, 420],
    [20, 420]
  ])('staggerDelay(%d) = %d', async (index, delay) => {
    const { staggerDelay } = await import('$lib/styles/motion');
    expect(staggerDelay(index)).toBe(delay);
  });
});
