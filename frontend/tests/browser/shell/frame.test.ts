import { execFileSync } from 'node:child_process';
import { afterEach, describe, expect, inject, it } from 'vitest';
import { baseUrl, openSession, type Session } from '../../support/browser';
import { appBridge, finishOnboarding, openApp, settled } from '../../support/app';

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const savedSettings = (s: Session, key: string) =>
  s.bridge!.callsOf('set_setting').filter((a) => (a.input as { key: string }).key === key).map((a) => (a.input as { value: string }).value);
const view = (s: Session) => s.page.getAttribute('[data-view]', 'data-view');
// The seven settings reads cross the bridge one by one beside the Library's own start-up calls;
// on a busy machine that takes longer than a poll's default second. The page's clock is paused,
// so waiting longer in real time changes nothing the tests check.
const SETTINGS_READ = { timeout: 15_000 };
// The indicator glides; a loaded machine draws its frames late.
const GLIDE_ENDS = { timeout: 10_000 };

describe('start sequence', () => {
  it('the splash stays 700 ms when the settings answer at once', async () => {
    session = await openApp({ clock: true });
    await session.page.waitForFunction(() => document.title.startsWith('ZELK'));
    // The document asks for the settings before the page's code runs: the splash marks the start.
    await session.page.waitForSelector('[data-splash]', { state: 'attached' });
    await expect.poll(() => session!.bridge!.callsOf('get_setting').some((a) => a.key === 'themeId'), SETTINGS_READ).toBe(true);
    await session.page.clock.runFor(600);
    expect(await session.page.locator('[data-splash]').count()).toBe(1);
    await session.page.clock.runFor(200);
    await session.page.clock.runFor(1000);
    await session.page.waitForSelector('[data-splash]', { state: 'detached' });
  });

  it('the splash waits for slow settings', async () => {
    const bridge = appBridge();
    const first = bridge.defer('get_setting');
    session = await openApp({ bridge, clock: true });
    await first.called;
    await session.page.waitForSelector('[data-splash]', { state: 'attached' });
    await session.page.clock.runFor(2000);
    expect(await session.page.locator('[data-splash]').count()).toBe(1);
    first.resolve(null);
    await expect.poll(() => session!.bridge!.callsOf('get_setting').some((a) => a.key === 'themeId'), SETTINGS_READ).toBe(true);
    // The other reads were sent with the first and come in on their own time; the clock moves on
    // until the splash has left.
    await expect
      .poll(async () => {
        await session!.page.clock.runFor(100);
        return session!.page.locator('[data-splash]').count();
      }, SETTINGS_READ)
      .toBe(0);
  });

  it.each([
    ['organizer', 'viewer', []],
    ['nowhere', 'viewer', []],
    ['viewer', 'viewer', []],
    ['lab', 'lab', []]
  ])('stored lastPillar %s shows %s and is not overwritten', async (stored, shown, saved) => {
    session = await openApp({ settings: { lastPillar: stored } });
    await settled(session);
    await expect.poll(() => view(session!)).toBe(shown);
    expect(savedSettings(session, 'lastPillar')).toEqual(saved);
    await session.page.keyboard.press('2');
    await expect.poll(() => savedSettings(session!, 'lastPillar')).toEqual(['studio']);
  });

  it('restores the sidebar font, or silently keeps the UI font', async () => {
    const fontsOf = async (s: Session) =>
      s.page.evaluate(() => getComputedStyle(document.querySelector('[data-pillar="settings"] span:last-child')!).fontFamily);
    session = await openApp({ settings: { sidebarFontId: 'gone' }, replies: { get_font: () => { throw 'font not found: gone'; } } });
    await settled(session);
    expect(await fontsOf(session)).toContain('Inter Variable');
    expect(savedSettings(session, 'sidebarFontId')).toEqual([]);
    await session.close();

    const records = JSON.parse(execFileSync('cat', [inject('fixtureRecordsFile')], { encoding: 'utf8' }));
    session = await openApp({ settings: { sidebarFontId: records[0].id } });
    await settled(session);
    // The font is applied once its record has come back, after the settings reads.
    await expect.poll(() => fontsOf(session!), SETTINGS_READ).toContain(`zelk-${records[0].id}`);
    await expect.poll(() => savedSettings(session!, 'sidebarFontId'), SETTINGS_READ).toEqual([records[0].id]);
  });
});

describe('rail and title bar', () => {
  it('expanded by default with labels; the indicator follows; the mode cycles; window buttons with the bridge', async () => {
    session = await openApp({ localStorage: { 'zelk.mode': 'light' } });
    await settled(session);
    const rail = session.page.locator('nav[aria-label="Views"]');
    expect((await rail.boundingBox())!.width).toBe(60);
    expect(await session.page.locator('[data-pillar="studio"]').textContent()).toContain('Studio');
    for (const [i, id] of ['viewer', 'studio', 'pairer', 'marketplace', 'lab'].entries()) {
      await session.page.click(`[data-pillar="${id}"]`);
      await expect
        .poll(() => session!.page.$eval('[data-indicator]', (e) => getComputedStyle(e).transform), GLIDE_ENDS)
        .toBe(`matrix(1, 0, 0, 1, 0, ${22 + 48 * i})`);
    }
    const modeButton = session.page.locator('button[data-mode]');
    const modes = [];
    for (let i = 0; i < 4; i++) {
      modes.push(await modeButton.getAttribute('data-mode'));
      if (i < 3) await modeButton.click();
    }
    expect(modes).toEqual(['light', 'dark', 'system', 'light']);
    for (const label of ['Minimize', 'Maximize', 'Close']) expect(await session.page.getByLabel(label, { exact: true }).count()).toBe(1);
    await session.screenshot('frame-lab-light');
  });

  it('collapsed from local storage: 48 px with tooltips; no window buttons without the bridge', async () => {
    session = await openApp({ bridge: null, localStorage: { 'zelk.sidebar.collapsed': '1' } });
    await settled(session);
    await finishOnboarding(session);
    expect((await session.page.locator('nav[aria-label="Views"]').boundingBox())!.width).toBe(48);
    expect(await session.page.getAttribute('[data-pillar="pairer"]', 'title')).toBe('Pairer');
    expect(await session.page.getByLabel('Minimize').count()).toBe(0);
    await session.page.getByLabel('Expand navigation').click();
    expect(await session.page.evaluate(() => localStorage.getItem('zelk.sidebar.collapsed'))).toBe('0');
  });

  it("the shell's own drag script drags from the brand icon, never from the window buttons", async () => {
    const script = execFileSync(inject('cli'), ['bridge-script'], { encoding: 'utf8' });
    session = await openSession({ bridge: null });
    const posted: string[] = [];
    await session.page.exposeBinding('__zelkPosted', (_s, cmd: string) => void posted.push(cmd));
    // A message handler answering like the shell, under the real injected script.
    await session.page.addInitScript(() => {
      const w = window as unknown as Record<string, unknown>;
      const reply = (cmd: string) =>
        cmd === 'list_fonts' || cmd === 'list_families' ? [] : cmd === 'plugin:event|listen' ? 1 : null;
      w.webkit = {
        messageHandlers: {
          zelk: {
            postMessage: (m: { cmd: string }) => {
              (w.__zelkPosted as (c: string) => void)(m.cmd);
              return Promise.resolve(JSON.stringify({ ok: true, value: reply(m.cmd) }));
            }
          }
        }
      };
    });
    await session.page.addInitScript({ content: script });
    await session.page.goto(baseUrl() + '/');
    await settled(session);
    await finishOnboarding(session);
    await session.page.locator('header svg').first().click();
    await session.page.getByLabel('Minimize').click();
    await session.page.getByLabel('Guides (?)').click();
    expect(posted.filter((c) => c.startsWith('plugin:window|'))).toEqual([
      'plugin:window|is_maximized',
      'plugin:window|start_dragging',
      'plugin:window|minimize'
    ]);
  });
});
