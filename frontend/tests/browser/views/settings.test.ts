import { afterEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { fixtureRecords, type Session } from '../../support/browser';
import { openApp, settled, type AppOptions } from '../../support/app';
import { Rejection, type Reply } from '../../support/fake-bridge';
import { toastTexts } from '../../support/library';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const fonts = fixtureRecords();
const noCounts = { collectionsCreated: 0, tagsCreated: 0, favoritesAdded: 0, samplesSet: 0, fontsResolved: 0, fontsMissing: 0 };

const usage = (family: string, installed: boolean, nodeCount = 3) => ({
  family,
  postscriptName: installed ? `${family}-Regular` : null,
  nodeCount,
  installed
});

// Every command of the page answers; tests replace what they look at.
const PAGE_REPLIES: Record<string, Reply> = {
  add_source: null,
  remove_source: null,
  clear_library: null,
  export_user_data: null,
  import_user_data: noCounts,
  enable_sync: null,
  disable_sync: null,
  sync_pull_now: noCounts,
  deactivate_font: null,
  deactivate_all_fonts: 2,
  save_activation_profile: (args: Record<string, unknown>) => ({ ...(args.profile as object), id: 'profile-1' }),
  apply_activation_profile: 2,
  delete_activation_profile: null,
  identify_font: [],
  scan_figma_fonts: { usages: [], totalFonts: 0, missingCount: 0 }
};

async function openSettings(options: AppOptions = {}): Promise<Session> {
  const s = await openApp({ ...options, replies: options.bridge === null ? undefined : { ...PAGE_REPLIES, ...options.replies } });
  await settled(s);
  await s.page.locator('[data-pillar="settings"]').click();
  await s.page.locator('[data-view="settings"]').waitFor();
  return s;
}

const card = (s: Session, id: string) => s.page.locator(`[data-settings-card="${id}"]`);
const button = (s: Session, id: string, name: string | RegExp) => card(s, id).getByRole('button', { name, exact: typeof name === 'string' });
const toasts = (s: Session) => toastTexts(s);
const toasted = (s: Session, text: string | RegExp) =>
  expect.poll(() => toasts(s)).toContainEqual(typeof text === 'string' ? expect.stringContaining(text) : expect.stringMatching(text));
// Answers the next window.confirm / window.prompt.
const answerDialog = (page: Page, answer: string | null) =>
  page.once('dialog', (d) => void (answer === null ? d.dismiss() : d.accept(answer)));
const calls = (s: Session, command: string) => s.bridge!.callsOf(command);

describe('library and sources', () => {
  it.each([
    [fonts.length + 3, '+3 fonts'],
    [fonts.length - 3, '-3 fonts'],
    [fonts.length, 'No changes found']
  ])('a rescan to %i fonts reads "%s"; a second click while it runs sends nothing', async (after, text) => {
    let scanned = false;
    session = await openSettings({
      replies: { library_stats: () => ({ fonts: scanned ? after : fonts.length, families: 3 }) }
    });
    await expect.poll(() => card(session!, 'library').locator('[data-stat="fonts"]').textContent()).toBe(String(fonts.length));
    const scan = session.bridge!.defer('scan_library');
    await button(session, 'library', 'Rescan library').click();
    await scan.called;
    expect(await button(session, 'library', 'Scanning…').isDisabled()).toBe(true);
    await button(session, 'library', 'Scanning…').click({ force: true });
    scanned = true;
    scan.resolve({ total: 0, added: 0, updated: 0, failed: 0, missingSources: [] });
    await toasted(session, new RegExp(`^Library rescanned\\s*${text.replace('+', '\\+')}$`));
    expect(calls(session, 'scan_library')).toHaveLength(1);
  });

  it('an unreachable folder is marked, and a rescan names the folders it could not reach', async () => {
    const sources = [
      { id: 1, path: '/fonts', recursive: true, added_at: '2026-01-01T00:00:00Z', available: true },
      { id: 2, path: '/media/usb/Fonts', recursive: true, added_at: '2026-01-02T00:00:00Z', available: false }
    ];
    session = await openSettings({
      replies: { list_sources: sources, scan_library: { total: 3, added: 3, updated: 0, failed: 0, missingSources: ['/media/usb/Fonts'] } }
    });
    const row = (path: string) => card(session!, 'sources').locator(`[data-source="${path}"]`);
    await row('/media/usb/Fonts').locator('[data-source-unavailable]').waitFor();
    expect(await row('/fonts').locator('[data-source-unavailable]').count()).toBe(0);
    await button(session, 'library', 'Rescan library').click();
    await toasted(session, /^Rescan incomplete\s*No changes found\. Could not reach folder: \/media\/usb\/Fonts\. Its fonts are kept\.$/);
    expect(await toasts(session)).not.toContainEqual(expect.stringContaining('Library rescanned'));
  });

  it('a blank path or a cancelled chooser adds nothing; a failing add says so', async () => {
    session = await openSettings();
    for (const picked of ['  ', null]) {
      const before = calls(session, 'plugin:dialog|open').length;
      session.bridge!.reply('plugin:dialog|open', picked);
      await button(session, 'sources', 'Add folder').click();
      await expect.poll(() => calls(session!, 'plugin:dialog|open').length).toBe(before + 1);
    }
    expect(calls(session, 'add_source')).toEqual([]);
    session.bridge!.reply('plugin:dialog|open', ' /home/me/Type ').fail('add_source', 'not a directory: /home/me/Type');
    await button(session, 'sources', 'Add folder').click();
    await toasted(session, /^Failed to add folder\s*not a directory: \/home\/me\/Type$/);
    expect(calls(session, 'add_source')).toEqual([{ path: '/home/me/Type', recursive: true }]);
    expect(await card(session, 'sources').textContent()).toContain('/fonts');
    expect(await card(session, 'sources').textContent()).toContain('recursive');
  });
});

describe('appearance', () => {
  it('Deutsch is stored and sets lang; the mode control and the theme picker apply', async () => {
    session = await openSettings({ localStorage: { 'zelk.mode': 'dark' } });
    await card(session, 'appearance').getByRole('combobox', { name: 'Language' }).selectOption({ label: 'Deutsch' });
    await expect.poll(() => session!.page.evaluate(() => document.documentElement.lang)).toBe('de');
    expect(calls(session, 'set_setting').map((a) => a.input)).toContainEqual({ key: 'zelk-locale', value: 'de' });
    // The mode choices are catalogue labels: they read in German at once.
    await card(session, 'appearance').getByRole('radio', { name: 'Hell' }).click();
    await expect.poll(() => session!.page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
    expect(await card(session, 'appearance').locator('[data-mode-line]').textContent()).toBe('Light mode');
    await card(session, 'appearance').getByRole('radio', { name: 'System' }).click();
    await expect.poll(() => card(session!, 'appearance').locator('[data-mode-line]').textContent()).toBe('Following system — currently dark');
    await card(session, 'appearance').getByRole('button', { name: /Emerald/ }).click();
    await expect.poll(() => session!.page.evaluate(() => document.documentElement.dataset.theme)).toBe('emerald');
  });
});

describe('backup and sync', () => {
  it('export and import go through the dialogs; a cancelled dialog sends nothing', async () => {
    session = await openSettings();
    session.bridge!.reply('plugin:dialog|save', null).reply('plugin:dialog|open', null);
    await button(session, 'backup', 'Export backup').click();
    await button(session, 'backup', 'Import backup').click();
    await expect.poll(() => calls(session!, 'plugin:dialog|open').length).toBe(1);
    await expect.poll(() => calls(session!, 'plugin:dialog|save').length).toBe(1);
    expect(calls(session, 'plugin:dialog|save')[0]).toEqual({ defaultPath: 'zelk-backup.json', filters: [{ name: 'JSON', extensions: ['json'] }] });
    expect(calls(session, 'plugin:dialog|open')[0]).toMatchObject({ title: 'Import ZELK backup' });

    session.bridge!.reply('plugin:dialog|save', '/home/me/b.json').reply('plugin:dialog|open', '/home/me/a.json');
    session.bridge!.reply('import_user_data', { ...noCounts, tagsCreated: 2, fontsMissing: 1 });
    await button(session, 'backup', 'Export backup').click();
    await toasted(session, /^Backup exported\s*\/home\/me\/b\.json$/);
    await button(session, 'backup', 'Import backup').click();
    await toasted(session, 'Added 2 tags. 1 font reference skipped (not indexed here).');
    expect(calls(session, 'export_user_data')).toEqual([{ path: '/home/me/b.json' }]);
    expect(calls(session, 'import_user_data')).toEqual([{ path: '/home/me/a.json' }]);
  });

  it('enable, sync now and disable report; the status names the machine by six characters', async () => {
    let enabled = false;
    session = await openSettings({
      replies: { sync_status: () => ({ enabled, folder: enabled ? '/home/me/Drive/zelk' : null, machineId: 'zelk-1767225600000' }) }
    });
    session.bridge!.reply('plugin:dialog|open', '/home/me/Drive/zelk').reply('enable_sync', () => void (enabled = true));
    await button(session, 'backup', 'Enable auto-sync').click();
    await toasted(session, /^Sync enabled\s*Other machines on this folder will merge automatically\.$/);
    expect(calls(session, 'enable_sync')).toEqual([{ folder: '/home/me/Drive/zelk' }]);
    expect(await card(session, 'backup').locator('[data-sync-status]').textContent()).toMatch(/\/home\/me\/Drive\/zelk\s*machine 600000$/);

    await button(session, 'backup', 'Sync now').click();
    await toasted(session, /^Up to date$/);
    session.bridge!.reply('sync_pull_now', { ...noCounts, collectionsCreated: 1, favoritesAdded: 2 });
    await button(session, 'backup', 'Sync now').click();
    await toasted(session, /^Synced from folder\s*\+1 collection, \+2 favorites$/);

    session.bridge!.reply('disable_sync', () => void (enabled = false));
    await button(session, 'backup', 'Disable').click();
    await toasted(session, /^Sync disabled$/);
    await button(session, 'backup', 'Enable auto-sync').waitFor();
  });

  it('a merge from another machine reloads and tells; one with only sample texts does nothing', async () => {
    session = await openSettings();
    await expect.poll(() => calls(session!, 'list_activation_profiles').length).toBe(1);
    const fontLoads = calls(session, 'list_fonts').length;
    await session.bridge!.listening('sync://merged');
    await session.bridge!.emit('sync://merged', { ...noCounts, samplesSet: 4 });
    await session.bridge!.emit('sync://merged', { ...noCounts, collectionsCreated: 2 });
    await toasted(session, /^Synced from another machine\s*\+2 collections$/);
    expect(calls(session, 'list_activation_profiles')).toHaveLength(2);
    expect(calls(session, 'list_fonts')).toHaveLength(fontLoads + 1);
    expect((await toasts(session)).filter((t) => t.startsWith('Synced'))).toHaveLength(1);
  });
});

describe('activation', () => {
  it('Deactivate all asks first, then reloads the list; the button hides with the list empty', async () => {
    let active = [fonts[0].id, 'gone-font'];
    session = await openSettings({ replies: { list_active_fonts: () => active } });
    const list = card(session, 'active');
    await expect.poll(async () => (await list.locator('[data-active-font]').allTextContents()).map((t) => t.trim())).toEqual([fonts[0].fullName, 'gone-font']);
    answerDialog(session.page, null);
    await button(session, 'active', 'Deactivate all').click();
    expect(calls(session, 'deactivate_all_fonts')).toEqual([]);
    answerDialog(session.page, '');
    session.bridge!.reply('deactivate_all_fonts', () => ((active = []), 2));
    await button(session, 'active', 'Deactivate all').click();
    await toasted(session, /^All fonts deactivated\s*2 removed from system$/);
    expect(calls(session, 'deactivate_all_fonts')).toEqual([{ includePermanent: false }]);
    await expect.poll(() => list.textContent()).toContain('No fonts are currently active.');
    expect(await button(session, 'active', 'Deactivate all').count()).toBe(0);
    expect(await list.locator('[data-active-count]').textContent()).toBe('0 active');
  });

  it('profiles: cancelled or blank names do nothing; no active fonts; save, apply, delete', async () => {
    let active: string[] = [];
    let profiles: unknown[] = [];
    session = await openSettings({
      replies: { list_active_fonts: () => active, list_activation_profiles: () => profiles }
    });
    for (const answer of [null, '   ']) {
      answerDialog(session.page, answer);
      await button(session, 'profiles', 'Save current').click();
    }
    answerDialog(session.page, 'Work');
    await button(session, 'profiles', 'Save current').click();
    await toasted(session, /^No fonts active\s*Activate some fonts first\.$/);
    expect(calls(session, 'save_activation_profile')).toEqual([]);

    active = [fonts[0].id, fonts[1].id];
    session.bridge!.reply('save_activation_profile', (args: Record<string, unknown>) => {
      const saved = { ...(args.profile as object), id: 'profile-1' };
      profiles = [saved];
      return saved;
    });
    answerDialog(session.page, '  Work ');
    await button(session, 'profiles', 'Save current').click();
    await toasted(session, /^Profile saved\s*Work — 2 fonts$/);
    expect(calls(session, 'save_activation_profile')).toEqual([{ profile: { id: '', name: 'Work', fontIds: active, scope: 'temporary' } }]);
    const row = card(session, 'profiles').locator('[data-profile="profile-1"]');
    expect(await row.textContent()).toContain('2 fonts · temporary');
    await row.getByRole('button', { name: 'Apply' }).click();
    await toasted(session, /^Applied “Work”\s*2 fonts active$/);
    expect(calls(session, 'apply_activation_profile')).toEqual([{ id: 'profile-1' }]);
    session.bridge!.reply('delete_activation_profile', () => ((profiles = []), null));
    await row.hover();
    await row.getByRole('button', { name: 'Delete profile' }).click();
    await toasted(session, /^Profile deleted$/);
    await expect.poll(() => card(session!, 'profiles').textContent()).toContain('No profiles yet.');
  });

  it("the profiles card's Deactivate all leaves the active list as it was until Refresh", async () => {
    let active = [fonts[0].id];
    session = await openSettings({ replies: { list_active_fonts: () => active } });
    await expect.poll(() => card(session!, 'active').locator('[data-active-font]').count()).toBe(1);
    session.bridge!.reply('deactivate_all_fonts', () => ((active = []), 1));
    answerDialog(session.page, '');
    await button(session, 'profiles', 'Deactivate all').click();
    await toasted(session, /^All fonts deactivated\s*1 removed from system$/);
    expect(await card(session, 'active').locator('[data-active-font]').count()).toBe(1);
    await button(session, 'active', 'Refresh').click();
    await expect.poll(() => card(session!, 'active').locator('[data-active-font]').count()).toBe(0);
  });
});

describe('about', () => {
  it.each([
    ['the app plug-in', '1.1.0', {}],
    ['a failing query', 'unknown', { 'plugin:app|version': () => { throw new Rejection('not allowed'); } }]
  ])('the version from %s reads %s', async (_what, text, replies) => {
    session = await openSettings({ replies });
    await expect.poll(() => card(session!, 'about').locator('[data-about="Version"]').textContent()).toBe(text);
    expect(await card(session, 'about').textContent()).toContain('FreeType with HarfBuzz');
  });

  it('"web" without the bridge', async () => {
    session = await openApp({ bridge: null });
    await settled(session);
    await session.page.locator('[data-onboarding]').waitFor();
    await session.page.keyboard.press('Escape');
    await session.page.locator('[data-pillar="settings"]').click();
    await expect.poll(() => card(session!, 'about').locator('[data-about="Version"]').textContent()).toBe('web');
  });

  it('Check for updates runs the forced check', async () => {
    // Today's automatic check counts as done, so only the button reaches the updater.
    session = await openSettings({ settings: { 'update-checked-at': new Date().toISOString().slice(0, 10) } });
    await button(session, 'about', 'Check for updates').click();
    await toasted(session, /^You're up to date\s*ZELK is on the latest version\.$/);
    expect(calls(session, 'plugin:updater|check')).toHaveLength(1);
  });
});

describe('management', () => {
  it('Replay onboarding stores the empty text; Clear library asks, clears and keeps the sources', async () => {
    session = await openSettings();
    await button(session, 'management', 'Replay onboarding').click();
    await toasted(session, /^Onboarding will show on next launch$/);
    expect(calls(session, 'set_setting').map((a) => a.input)).toContainEqual({ key: 'onboarding-complete', value: '' });
    answerDialog(session.page, null);
    await button(session, 'management', 'Clear library').click();
    expect(calls(session, 'clear_library')).toEqual([]);
    answerDialog(session.page, '');
    await button(session, 'management', 'Clear library').click();
    await toasted(session, /^Library cleared$/);
    expect(calls(session, 'clear_library')).toHaveLength(1);
  });

  it('failures of Replay onboarding, Clear library and saving the key are reported, not hidden', async () => {
    session = await openSettings({
      replies: {
        set_setting: (args: Record<string, unknown>) => {
          throw new Rejection(`database error: attempt to write a readonly database (${(args.input as { key: string }).key})`);
        },
        clear_library: () => { throw new Rejection('database error: database is locked'); }
      }
    });
    await button(session, 'management', 'Replay onboarding').click();
    await toasted(session, /^Replay onboarding failed\s*database error: attempt to write a readonly database \(onboarding-complete\)$/);
    answerDialog(session.page, '');
    await button(session, 'management', 'Clear library').click();
    await toasted(session, /^Clear failed\s*database error: database is locked$/);
    await card(session, 'identify').getByRole('button', { name: 'WhatFontIs API key' }).click();
    await card(session, 'identify').getByPlaceholder('WhatFontIs API key…').fill('wfi-secret-123');
    await button(session, 'identify', 'Save').click();
    await toasted(session, /^Couldn't save API key\s*database error: attempt to write a readonly database \(fontIdApiKey\)$/);
    expect(await card(session, 'identify').locator('[data-key-row]').isVisible()).toBe(true);
    const all = (await toasts(session)).join('\n');
    expect(all).not.toContain('Onboarding will show');
    expect(all).not.toContain('Library cleared');
    expect(all).not.toContain('API key saved');
  });
});

describe('font identification', () => {
  const match = (fontName: string, installed = false, confidence = 0.5) => ({ fontName, confidence, source: 'whatfontis', installed });

  it('shows the first five matches with their state; "Find in market →" opens the Market on the family', async () => {
    const matches = [match('Cubic Sans', true, 0.934), ...['A', 'B', 'C', 'D', 'E'].map((n) => match(`Family ${n}`))];
    session = await openSettings({
      settings: { fontIdApiKey: 'stored-key-987' },
      replies: { 'plugin:dialog|open': '/home/me/shot.png', identify_font: matches }
    });
    const messages: string[] = [];
    session.page.on('console', (m) => messages.push(m.text()));
    await button(session, 'identify', 'Upload font image').click();
    await expect.poll(() => card(session!, 'identify').locator('[data-match]').count()).toBe(5);
    expect(calls(session, 'identify_font')).toEqual([{ imagePath: '/home/me/shot.png', apiKey: 'stored-key-987' }]);
    expect(calls(session, 'plugin:dialog|open')[0]).toMatchObject({
      title: 'Select a font screenshot',
      filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp'] }]
    });
    const first = card(session, 'identify').locator('[data-match="Cubic Sans"]');
    expect(await first.textContent()).toMatch(/Cubic Sans\s*93% confidence · whatfontis\s*In library/);
    expect(await toasts(session)).not.toContainEqual(expect.stringContaining('Local matches only'));
    await card(session, 'identify').locator('[data-match="Family A"]').getByRole('button', { name: 'Find in market →' }).click();
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('marketplace');
    expect(messages.join('\n')).not.toContain('stored-key-987');
  });

  it.each([
    ['no matches', [], '', /^No matches found\s*Try a clearer image or different angle$/],
    ['a local match list without a key', [match('Nowhere Sans')], '', /^Local matches only\s*Add a WhatFontIs key in Settings for commercial-font identification$/]
  ])('%s', async (_what, reply, key, text) => {
    session = await openSettings({ settings: { fontIdApiKey: key }, replies: { 'plugin:dialog|open': '/home/me/shot.png', identify_font: reply } });
    await button(session, 'identify', 'Upload font image').click();
    await toasted(session, text);
  });

  it('an "API key" failure opens the key row without a key, and is a plain failure with one', async () => {
    const missing = () => { throw new Rejection('No API key set. Add your WhatFontIs key in Settings.'); };
    session = await openSettings({ replies: { 'plugin:dialog|open': '/home/me/shot.png', identify_font: missing } });
    await button(session, 'identify', 'Upload font image').click();
    await toasted(session, /^API key required for cloud fallback\s*On-device ID needs a bundled model; add a WhatFontIs key to identify via cloud$/);
    await card(session, 'identify').locator('[data-key-row]').waitFor();
    await session.close();

    session = await openSettings({ settings: { fontIdApiKey: 'k-1' }, replies: { 'plugin:dialog|open': '/home/me/shot.png', identify_font: missing } });
    await button(session, 'identify', 'Upload font image').click();
    await toasted(session, /^Identification failed\s*No API key set\. Add your WhatFontIs key in Settings\.$/);
    expect(await card(session, 'identify').locator('[data-key-row]').count()).toBe(0);
  });

  it('a typed key is stored before the dialog opens, even when it is cancelled, and never logged', async () => {
    session = await openSettings({ replies: { 'plugin:dialog|open': null } });
    const messages: string[] = [];
    session.page.on('console', (m) => messages.push(m.text()));
    await card(session, 'identify').getByRole('button', { name: 'WhatFontIs API key' }).click();
    await card(session, 'identify').getByPlaceholder('WhatFontIs API key…').fill('wfi-typed-555');
    await button(session, 'identify', 'Upload font image').click();
    await expect.poll(() => calls(session!, 'plugin:dialog|open').length).toBe(1);
    const saves = calls(session, 'set_setting').map((a) => a.input);
    expect(saves).toContainEqual({ key: 'fontIdApiKey', value: 'wfi-typed-555' });
    expect(calls(session, 'identify_font')).toEqual([]);
    await button(session, 'identify', 'Save').click();
    await toasted(session, /^API key saved$/);
    expect(await card(session, 'identify').locator('[data-key-row]').count()).toBe(0);
    expect(messages.join('\n')).not.toContain('wfi-typed-555');
    expect((await toasts(session)).join('\n')).not.toContain('wfi-typed-555');
  });
});

describe('design-file scan', () => {

  it('summarises, lists and hands a missing family to the Market; a failed scan clears the result', async () => {
    session = await openSettings({
      replies: {
        'plugin:dialog|open': '/home/me/designs/Landing Page.json',
        scan_figma_fonts: { usages: [usage('Cubic Sans', true, 12), usage('Brand Grotesk', false, 4)], totalFonts: 2, missingCount: 1 }
      }
    });
    await button(session, 'figma', 'Select Figma JSON…').click();
    await toasted(session, /^Scan complete\s*2 fonts · 1 missing$/);
    expect(calls(session, 'scan_figma_fonts')).toEqual([{ path: '/home/me/designs/Landing Page.json' }]);
    expect(await card(session, 'figma').locator('[data-figma-summary]').textContent()).toMatch(/Landing Page\.json\s*1 installed\s*1 missing/);
    expect(await card(session, 'figma').locator('[data-usage="Cubic Sans"]').textContent()).toMatch(/Cubic Sans\s*Cubic Sans-Regular\s*12×\s*installed/);
    expect(await button(session, 'figma', 'Scan another file').count()).toBe(1);

    session.bridge!.fail('scan_figma_fonts', 'serialization error: expected value at line 1 column 1');
    await button(session, 'figma', 'Scan another file').click();
    await toasted(session, /^Scan failed\s*serialization error: expected value at line 1 column 1$/);
    await button(session, 'figma', 'Select Figma JSON…').waitFor();
    expect(await card(session, 'figma').locator('[data-usage]').count()).toBe(0);
  });

  it('all installed: no missing count and no Find; Find opens the Market with the family', async () => {
    session = await openSettings({
      replies: {
        'plugin:dialog|open': 'C:\\work\\all.json',
        scan_figma_fonts: { usages: [usage('Cubic Sans', true)], totalFonts: 1, missingCount: 0 }
      }
    });
    await button(session, 'figma', 'Select Figma JSON…').click();
    await card(session, 'figma').locator('[data-figma-summary]').waitFor();
    expect(await card(session, 'figma').locator('[data-figma-summary]').textContent()).toMatch(/^all\.json\s*1 installed\s*$/);
    expect(await card(session, 'figma').getByRole('button', { name: 'Find' }).count()).toBe(0);

    session.bridge!.reply('scan_figma_fonts', { usages: [usage('Brand Grotesk', false)], totalFonts: 1, missingCount: 1 });
    await button(session, 'figma', 'Scan another file').click();
    await card(session, 'figma').getByRole('button', { name: 'Find' }).click();
    await expect.poll(() => session!.page.getAttribute('[data-view]', 'data-view')).toBe('marketplace');
  });
});

describe.each(['light', 'dark'] as const)('%s mode', (mode) => {
  it('the page, for review', async () => {
    session = await openSettings({
      colorScheme: mode,
      localStorage: { 'zelk.mode': mode },
      viewport: { width: 1280, height: 2400 },
      replies: {
        list_active_fonts: [fonts[0].id, fonts[1].id],
        list_activation_profiles: [{ id: 'p1', name: 'Pitch deck', fontIds: [fonts[0].id], scope: 'temporary' }],
        sync_status: { enabled: true, folder: '/home/me/Drive/zelk', machineId: 'zelk-1767225600000' },
        'plugin:dialog|open': '/home/me/designs/Landing Page.json',
        scan_figma_fonts: { usages: [usage('Cubic Sans', true, 12), usage('Brand Grotesk', false, 4)], totalFonts: 2, missingCount: 1 }
      }
    });
    await button(session, 'figma', 'Select Figma JSON…').click();
    await card(session, 'figma').locator('[data-figma-summary]').waitFor();
    await session.page.waitForTimeout(900);
    await session.screenshot(`settings-${mode}`);
  });
});

