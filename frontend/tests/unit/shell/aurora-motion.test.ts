import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import {
  AURORA_IDLE_MS,
  AURORA_REST_MS,
  AURORA_SLOW_STEP_MS,
  AURORA_STEP_MS,
  AURORA_TRIAL_STEPS,
  auroraPose,
  driftAurora
} from '$lib/shell/aurora-motion';

let stop: (() => void) | undefined;
let hidden = false;
let backdrop: HTMLElement;
// The user's reduced-motion wish, as the page's media query reports it.
const reduced = Object.assign(new EventTarget(), { matches: false });

const pose = () => backdrop.style.getPropertyValue('--aurora-drift');
// Whether the backdrop moves within the next step.
const moving = () => {
  const before = pose();
  vi.advanceTimersByTime(AURORA_STEP_MS);
  return pose() !== before;
};
const key = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
const move = () => document.body.dispatchEvent(new PointerEvent('pointermove', { bubbles: true }));
const windowEvent = (type: 'blur' | 'focus') => window.dispatchEvent(new FocusEvent(type));
const setHidden = (value: boolean) => {
  hidden = value;
  document.dispatchEvent(new Event('visibilitychange'));
};

beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  reduced.matches = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  window.matchMedia = vi.fn(() => reduced) as unknown as typeof window.matchMedia;
  backdrop = document.body.appendChild(document.createElement('div'));
  backdrop.className = 'zelk-aurora';
  stop = driftAurora();
});
afterEach(() => {
  stop?.();
  vi.restoreAllMocks();
  backdrop.remove();
  vi.useRealTimers();
});

it('drifts a step at a time while the window is shown and has been touched lately', () => {
  expect(pose()).toBe('');
  vi.advanceTimersByTime(AURORA_STEP_MS);
  expect(pose()).toBe(auroraPose(AURORA_STEP_MS / 1000));
  vi.advanceTimersByTime(AURORA_STEP_MS);
  expect(pose()).toBe(auroraPose((2 * AURORA_STEP_MS) / 1000));
});

it('starts from the still pose and stays within the drift, by small steps', () => {
  expect(auroraPose(0)).toBe('translate(0.000%, 0.000%) scale(1.0000) rotate(0.000deg)');
  const numbers = (s: number) => auroraPose(s).match(/-?[\d.]+/g)!.map(Number);
  let last = numbers(0);
  for (let s = AURORA_STEP_MS / 1000; s < 400; s += AURORA_STEP_MS / 1000) {
    const [x, y, scale, turn] = numbers(s);
    expect([x >= -2 && x <= 3, y >= -2 && y <= 3, scale >= 1 && scale <= 1.08, turn >= 0 && turn <= 3]).toEqual([true, true, true, true]);
    // A step moves the glows less than a fifth of a percent of the layer: a pixel or three.
    expect(Math.max(Math.abs(x - last[0]), Math.abs(y - last[1]))).toBeLessThan(0.2);
    last = [x, y, scale, turn];
  }
});

it.each([
  ['a key', () => document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, key: 'a' }))],
  ['the wheel', () => document.body.dispatchEvent(new WheelEvent('wheel', { bubbles: true }))],
  // Scroll events do not bubble: the listener has to catch them on the way down.
  ['a scrolled element', () => document.body.appendChild(document.createElement('div')).dispatchEvent(new Event('scroll'))]
])('rests from %s until the user has paused for the rest time', (_what, input) => {
  input();
  const still = pose();
  vi.advanceTimersByTime(AURORA_REST_MS - 1);
  expect(pose()).toBe(still);
  vi.advanceTimersByTime(1);
  expect(moving()).toBe(true);
});

it('counts the rest time from the last input', () => {
  key();
  vi.advanceTimersByTime(AURORA_REST_MS - 100);
  key();
  const still = pose();
  vi.advanceTimersByTime(AURORA_REST_MS - 1);
  expect(pose()).toBe(still);
  vi.advanceTimersByTime(1);
  expect(moving()).toBe(true);
});

it('stops exactly while the window is hidden, whatever the input', () => {
  setHidden(true);
  expect(moving()).toBe(false);
  key();
  move();
  vi.advanceTimersByTime(AURORA_REST_MS);
  expect(moving()).toBe(false);
  setHidden(false);
  expect(moving()).toBe(true);
});

it.each([
  ['a pointer move', move],
  ['the wheel', () => document.body.dispatchEvent(new WheelEvent('wheel', { bubbles: true }))],
  ['a click', () => document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }))]
])('stops after the idle time without input and drifts again on %s', (_what, input) => {
  // The last step comes a step before the idle time is up.
  vi.advanceTimersByTime(AURORA_IDLE_MS - 2 * AURORA_STEP_MS);
  expect(moving()).toBe(true);
  expect(moving()).toBe(false);
  input();
  vi.advanceTimersByTime(AURORA_REST_MS);
  expect(moving()).toBe(true);
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(moving()).toBe(false);
});

it.each([
  ['a key', key],
  ['keys typed for a while', () => {
    for (let i = 0; i < 20; ++i) {
      key();
      vi.advanceTimersByTime(AURORA_REST_MS / 2);
    }
  }],
  ['a scroll by the keyboard', () => document.body.appendChild(document.createElement('div')).dispatchEvent(new Event('scroll'))]
])('keeps still after the idle time on %s: typing is no sign that anyone watches', (_what, input) => {
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(moving()).toBe(false);
  input();
  const still = pose();
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(pose()).toBe(still);
  move();
  vi.advanceTimersByTime(AURORA_REST_MS);
  expect(moving()).toBe(true);
});

it('counts the idle time from the last pointer move, which does not rest it', () => {
  vi.advanceTimersByTime(AURORA_IDLE_MS - 2 * AURORA_STEP_MS);
  move();
  expect(moving()).toBe(true);
  vi.advanceTimersByTime(AURORA_IDLE_MS - 3 * AURORA_STEP_MS);
  expect(moving()).toBe(true);
  expect(moving()).toBe(false);
});

it('stops while another window has the focus, and drifts again once this one has it', () => {
  windowEvent('blur');
  move();
  expect(moving()).toBe(false);
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  windowEvent('focus');
  // Coming back counts as input: the idle time starts again.
  expect(moving()).toBe(true);
});

it('stays stopped while hidden even if the window has the focus', () => {
  setHidden(true);
  windowEvent('focus');
  expect(moving()).toBe(false);
});

it('keeps still while the user asks for reduced motion', () => {
  reduced.matches = true;
  reduced.dispatchEvent(new Event('change'));
  expect(moving()).toBe(false);
  reduced.matches = false;
  reduced.dispatchEvent(new Event('change'));
  expect(moving()).toBe(true);
});

// A machine whose frames come every `ms`: a step shows two frames after it is made.
const framesEvery = (ms: number) =>
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((cb) => Number(setTimeout(() => cb(performance.now()), ms)));

it('keeps drifting where a step shows within a few frames', () => {
  framesEvery((AURORA_SLOW_STEP_MS - 10) / 2);
  vi.advanceTimersByTime(3 * AURORA_TRIAL_STEPS * AURORA_STEP_MS);
  expect(moving()).toBe(true);
});

it.each([
  ['shown again', () => {
    setHidden(true);
    setHidden(false);
  }],
  ['focused again', () => {
    windowEvent('blur');
    windowEvent('focus');
  }]
])('keeps still once a trial of steps took too long to show, whatever the input, and tries again once %s', (_what, comeBack) => {
  framesEvery((AURORA_SLOW_STEP_MS + 10) / 2);
  vi.advanceTimersByTime((AURORA_TRIAL_STEPS + 1) * AURORA_STEP_MS);
  expect(moving()).toBe(false);
  vi.advanceTimersByTime(AURORA_IDLE_MS / 2);
  expect(moving()).toBe(false);
  move();
  key();
  document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
  vi.advanceTimersByTime(AURORA_REST_MS);
  expect(moving()).toBe(false);
  comeBack();
  expect(moving()).toBe(true);
  // A second trial as slow as the first stops it again.
  vi.advanceTimersByTime((AURORA_TRIAL_STEPS + 1) * AURORA_STEP_MS);
  expect(moving()).toBe(false);
});

it('goes on from the pose it stopped at', () => {
  vi.advanceTimersByTime(3 * AURORA_STEP_MS);
  setHidden(true);
  vi.advanceTimersByTime(10 * AURORA_STEP_MS);
  expect(pose()).toBe(auroraPose((3 * AURORA_STEP_MS) / 1000));
  setHidden(false);
  vi.advanceTimersByTime(AURORA_STEP_MS);
  expect(pose()).toBe(auroraPose((4 * AURORA_STEP_MS) / 1000));
});

it('lets go of the document when stopped', () => {
  stop?.();
  stop = undefined;
  const still = pose();
  move();
  windowEvent('focus');
  setHidden(false);
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(pose()).toBe(still);
});
