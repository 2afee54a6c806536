import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { AURORA_IDLE_MS, AURORA_REST_MS, watchAuroraMotion } from '$lib/shell/aurora-motion';

let stop: (() => void) | undefined;
let hidden = false;
const root = document.documentElement;
const paused = () => root.classList.contains('aurora-paused');
const resting = () => root.classList.contains('aurora-resting');
const key = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
const move = () => document.body.dispatchEvent(new PointerEvent('pointermove', { bubbles: true }));
const windowEvent = (type: 'blur' | 'focus') => window.dispatchEvent(new FocusEvent(type));

beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  stop = watchAuroraMotion(root);
});
afterEach(() => {
  stop?.();
  root.classList.remove('aurora-paused');
  vi.useRealTimers();
});

it('drifts while the window is idle and visible', () => {
  expect([paused(), resting()]).toEqual([false, false]);
});

it.each([
  ['a key', () => document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, key: 'a' }))],
  ['the wheel', () => document.body.dispatchEvent(new WheelEvent('wheel', { bubbles: true }))],
  // Scroll events do not bubble: the listener has to catch them on the way down.
  ['a scrolled element', () => document.body.appendChild(document.createElement('div')).dispatchEvent(new Event('scroll'))]
])('rests from %s until the user has paused for the rest time', (_what, input) => {
  input();
  expect(resting()).toBe(true);
  vi.advanceTimersByTime(AURORA_REST_MS - 1);
  expect(resting()).toBe(true);
  vi.advanceTimersByTime(1);
  expect(resting()).toBe(false);
});

it('counts the rest time from the last input', () => {
  key();
  vi.advanceTimersByTime(AURORA_REST_MS - 100);
  key();
  vi.advanceTimersByTime(AURORA_REST_MS - 1);
  expect(resting()).toBe(true);
  vi.advanceTimersByTime(1);
  expect(resting()).toBe(false);
});

it('marks the hidden window paused exactly while it is hidden, whatever the input', () => {
  hidden = true;
  document.dispatchEvent(new Event('visibilitychange'));
  expect(paused()).toBe(true);
  key();
  vi.advanceTimersByTime(AURORA_REST_MS);
  expect(paused()).toBe(true);
  hidden = false;
  document.dispatchEvent(new Event('visibilitychange'));
  expect(paused()).toBe(false);
});

it.each([
  ['a pointer move', move],
  ['a key', key]
])('stops after the idle time without input and drifts again on %s', (_what, input) => {
  vi.advanceTimersByTime(AURORA_IDLE_MS - 1);
  expect(paused()).toBe(false);
  vi.advanceTimersByTime(1);
  expect(paused()).toBe(true);
  input();
  expect(paused()).toBe(false);
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(paused()).toBe(true);
});

it('counts the idle time from the last pointer move, which does not rest it', () => {
  vi.advanceTimersByTime(AURORA_IDLE_MS - 100);
  move();
  expect(resting()).toBe(false);
  vi.advanceTimersByTime(AURORA_IDLE_MS - 1);
  expect(paused()).toBe(false);
  vi.advanceTimersByTime(1);
  expect(paused()).toBe(true);
});

it('stops while another window has the focus, and drifts again once this one has it', () => {
  windowEvent('blur');
  expect(paused()).toBe(true);
  move();
  expect(paused()).toBe(true);
  vi.advanceTimersByTime(AURORA_IDLE_MS - 1);
  windowEvent('focus');
  expect(paused()).toBe(false);
  // Coming back counts as input: the idle time starts again.
  vi.advanceTimersByTime(AURORA_IDLE_MS - 1);
  expect(paused()).toBe(false);
});

it('stays stopped while hidden even if the window has the focus', () => {
  hidden = true;
  document.dispatchEvent(new Event('visibilitychange'));
  windowEvent('focus');
  expect(paused()).toBe(true);
});

it('lets go of the document when stopped', () => {
  key();
  stop?.();
  stop = undefined;
  expect(resting()).toBe(false);
  key();
  expect(resting()).toBe(false);
  windowEvent('blur');
  vi.advanceTimersByTime(AURORA_IDLE_MS);
  expect(paused()).toBe(false);
});
