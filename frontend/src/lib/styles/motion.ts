// Shared motion presets: durations, the CSS easing, entrance transitions and helpers.
import { cubicOut, expoOut, quintOut } from 'svelte/easing';
import { fade, fly, scale, type TransitionConfig } from 'svelte/transition';

export const DURATION = { fast: 180, base: 280, rise: 380, modal: 260 } as const;
export const EASE = 'cubic-bezier(0.22, 1, 0.36, 1)';

export interface MotionOptions {
  duration?: number;
  delay?: number;
}

export const riseIn = (node: Element, { duration = DURATION.rise, delay = 0 }: MotionOptions = {}): TransitionConfig =>
  fly(node, { y: 10, duration, delay, easing: quintOut });

export const modalIn = (node: Element, { duration = DURATION.modal, delay = 0 }: MotionOptions = {}): TransitionConfig =>
  scale(node, { start: 0.96, duration, delay, easing: expoOut });

export const fadeIn = (node: Element, { duration = DURATION.fast, delay = 0 }: MotionOptions = {}): TransitionConfig =>
  fade(node, { duration, delay, easing: cubicOut });

export const dropIn = (node: Element, { duration = DURATION.base, delay = 0 }: MotionOptions = {}): TransitionConfig =>
  fly(node, { y: -16, duration, delay, easing: quintOut });

export const liftIn = (node: Element, { duration = DURATION.base, delay = 0 }: MotionOptions = {}): TransitionConfig =>
  fly(node, { y: 14, duration, delay, easing: quintOut });

export const slideIn = (
  node: Element,
  { duration = DURATION.rise, delay = 0, from = 'left' }: MotionOptions & { from?: 'left' | 'right' } = {}
): TransitionConfig => fly(node, { x: from === 'right' ? 20 : -20, duration, delay, easing: quintOut });

export function staggerDelay(index: number, step = 35, maxSteps = 12): number {
  return Math.min(index, maxSteps) * step;
}

interface Transition {
  ready: Promise<unknown>;
  finished: Promise<unknown>;
  updateCallbackDone: Promise<unknown>;
}
type DocumentWithTransitions = Document & { startViewTransition?: (change: () => void) => Transition };

export function withViewTransition(change: () => void): void {
  const doc = typeof document === 'undefined' ? undefined : (document as DocumentWithTransitions);
  if (!doc?.startViewTransition) return change();
  // A skipped or timed-out animation still applies the change; its rejections mean nothing.
  const transition = doc.startViewTransition(change);
  for (const settled of [transition.ready, transition.finished, transition.updateCallbackDone]) settled?.catch(() => {});
}
