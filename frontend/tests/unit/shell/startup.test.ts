import { expect, it, vi } from 'vitest';
import { endStartup, STARTING_CLASS } from '$lib/shell/startup';

it('keeps the start-up look until the frame after the first view has been drawn, once', () => {
  const frames: FrameRequestCallback[] = [];
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => frames.push(cb));
  const nextFrame = () => frames.shift()!(performance.now());
  const root = document.documentElement;
  root.classList.add(STARTING_CLASS);
  window.__ZELK_EARLY__ = { 'get_setting {"key":"themeId"}': Promise.resolve('rose') };

  endStartup(root);
  endStartup(root);
  nextFrame();
  expect([root.classList.contains(STARTING_CLASS), window.__ZELK_EARLY__ !== undefined]).toEqual([true, true]);
  nextFrame();
  expect([root.classList.contains(STARTING_CLASS), window.__ZELK_EARLY__ !== undefined]).toEqual([false, false]);
  expect(frames).toEqual([]);
});
