import { afterEach, describe, expect, it } from 'vitest';
import type { Session } from '../../support/browser';
import { openApp, settled } from '../../support/app';

const THEMES = ['rose', 'ocean', 'emerald', 'amber', 'violet', 'slate', 'crimson'];

// rose's token table: [name, light, dark]
const ROSE: [string, string, string][] = [
  ['--background', '#f9f9fa', '#0d0d0f'], ['--foreground', '#09090b', '#f4f4f5'], ['--card', '#fff', '#131316'],
  ['--card-foreground', '#09090b', '#f4f4f5'], ['--popover', '#fff', '#131316'], ['--popover-foreground', '#09090b', '#f4f4f5'],
  ['--primary', '#e21d48', '#ed5e7d'], ['--primary-foreground', '#fff', '#0d0d0f'], ['--secondary', '#f4f4f5', '#222225'],
  ['--secondary-foreground', '#18181b', '#f4f4f5'], ['--muted', '#f4f4f5', '#222225'], ['--muted-foreground', '#71717a', '#a1a1aa'],
  ['--accent', '#f4f4f5', '#27272a'], ['--accent-foreground', '#18181b', '#f4f4f5'], ['--destructive', '#dc2828', '#d03939'],
  ['--destructive-foreground', '#fafafa', '#fafafa'], ['--border', '#e4e4e7', '#27272a'], ['--input', '#e4e4e7', '#2c2c30'],
  ['--ring', '#e21d48', '#ed5e7d'], ['--sidebar', '#f4f4f5', '#101013'], ['--sidebar-foreground', '#09090b', '#f4f4f5'],
  ['--sidebar-border', '#e4e4e7', '#222225'], ['--glass-bg', '#ffffffb8', '#15151999'], ['--glass-border', '#e4e4e7b3', '#36363a99'],
  ['--glass-shadow', '0 8px 32px -8px #2e2e382e', '0 8px 32px -8px #03030780'], ['--glass-strong-bg', '#ffffffd1', '#151519c7'],
  ['--glass-strong-shadow', '0 24px 64px -16px #6b2e3b2e', '0 24px 64px -16px #0f05078c'], ['--aurora-opacity', '.16', '.38'],
  ['--aurora-c1', '#eb476b', '#eb476b'], ['--aurora-c2', '#e44494', '#e44494'], ['--aurora-c3', '#ab4eda', '#ab4eda'],
  ['--aurora-c4', '#ef7639', '#ef7639'], ['--aurora-c5', '#3cb4dd', '#3cb4dd']
];

let session: Session | undefined;
afterEach(async () => {
  session?.assertClean();
  await session?.close();
  session = undefined;
});

const tokens = (s: Session, names: string[]) =>
  s.page.evaluate((list) => {
    const style = getComputedStyle(document.documentElement);
    return list.map((n) => style.getPropertyValue(n).trim());
  }, names);

describe('themes', () => {
  it('every theme in both modes, kept as screenshots; rose matches its token table', async () => {
    expect(ROSE).toHaveLength(33);
    session = await openApp({ localStorage: { 'zelk.mode': 'light' } });
    await settled(session);
    for (const [mode, column] of [['light', 1], ['dark', 2]] as const) {
      if (mode === 'dark') await session.page.click('button[data-mode="light"]');
      await session.page.waitForFunction((dark) => document.documentElement.classList.contains('dark') === dark, mode === 'dark');
      for (const theme of THEMES) {
        await session.page.evaluate((t) => (document.documentElement.dataset.theme = t), theme);
        if (theme === 'rose') expect(await tokens(session, ROSE.map((r) => r[0]))).toEqual(ROSE.map((r) => r[column]));
        await session.page.waitForTimeout(400);
        await session.screenshot(`theme-${theme}-${mode}`);
      }
    }
  });

  it('amber light primary text is dark brown, other light themes white', async () => {
    session = await openApp({ localStorage: { 'zelk.mode': 'light' } });
    await settled(session);
    const colours = await session.page.evaluate((themes) => {
      const probe = document.createElement('button');
      probe.className = 'bg-primary text-primary-foreground';
      document.body.append(probe);
      return themes.map((t) => {
        document.documentElement.dataset.theme = t;
        return getComputedStyle(probe).color;
      });
    }, THEMES);
    expect(colours[THEMES.indexOf('amber')]).toBe('rgb(43, 31, 18)');
    expect(colours.filter((c) => c === 'rgb(255, 255, 255)')).toHaveLength(6);
  });

  it('an unknown stored theme shows rose and writes nothing', async () => {
    session = await openApp({ settings: { themeId: 'neon' } });
    await settled(session);
    expect(await session.page.evaluate(() => document.documentElement.dataset.theme)).toBe('rose');
    expect(session.bridge!.callsOf('set_setting').filter((a) => (a.input as { key: string }).key === 'themeId')).toEqual([]);
  });

  // The switch happens in one style pass: no snapshot of the window to cross-fade (a webview
  // drawing without a GPU takes half a second over one), and no element fades a colour of its
  // own, which a webview painting no frame would leave halfway (in the previous mode's colours).
  it.each([
    ['the title bar button', 'header button[data-mode]'],
    ["the settings' mode choice", '[data-mode-choice="dark"]']
  ])('a mode switch from %s changes every colour at once', async (_what, button) => {
    session = await openApp({ localStorage: { 'zelk.mode': 'light' } });
    await settled(session);
    if (button.startsWith('[data-mode-choice')) {
      await session.page.click('[data-pillar="settings"]');
      await session.page.waitForSelector(button);
      await settled(session);
    }
    const seen = await session.page.evaluate((selector) => {
      const doc = document as Document & { startViewTransition: (change: () => void) => unknown };
      const start = doc.startViewTransition.bind(doc);
      let crossFades = 0;
      doc.startViewTransition = (change) => {
        crossFades += 1;
        return start(change);
      };
      const root = document.documentElement;
      return new Promise<{ crossFades: number; fading: string[]; classes: string }>((resolve) => {
        new MutationObserver((_changes, observer) => {
          if (!root.classList.contains('dark')) return;
          observer.disconnect();
          const fading = document
            .getAnimations()
            .filter((a): a is CSSTransition => a instanceof CSSTransition && /color|fill|stroke|shadow/.test(a.transitionProperty))
            .map((a) => `${a.transitionProperty} of ${(a.effect as KeyframeEffect).target?.nodeName}`);
          resolve({ crossFades, fading, classes: root.className });
        }).observe(root, { attributes: true, attributeFilter: ['class'] });
        document.querySelector<HTMLElement>(selector)!.click();
      });
    }, button);
    expect(seen.crossFades).toBe(0);
    expect(seen.fading).toEqual([]);
    expect(seen.classes).not.toMatch(/theme-/);
  });

  // Each animation's own end (delay, duration and repeats) rather than whether it runs at one
  // moment: one begun in the frame before the look runs until the next frame, however short.
  it('reduced motion ends CSS animations at once', async () => {
    session = await openApp({ reducedMotion: 'reduce' });
    await settled(session);
    const lasting = await session.page.evaluate(() =>
      document
        .getAnimations()
        .filter((a): a is CSSAnimation => a instanceof CSSAnimation)
        .map((a) => ({ name: a.animationName, endsAfterMs: Number(a.effect!.getComputedTiming().endTime) }))
        .filter((a) => a.endsAfterMs > 1)
    );
    expect(lasting).toEqual([]);
  });
});
