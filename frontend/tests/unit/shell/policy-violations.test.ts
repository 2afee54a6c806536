import { afterEach, expect, it, vi } from 'vitest';
import { watchPolicyViolations } from '$lib/shell/policy-violations';

const root = document.documentElement;
const violate = (effectiveDirective: string, blockedURI: string, sample = '') =>
  document.dispatchEvent(Object.assign(new Event('securitypolicyviolation'), { effectiveDirective, blockedURI, sample }));

let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  delete root.dataset.policyViolations;
  vi.restoreAllMocks();
});

it('starts at 0, counts each violation and names it on the console', () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  stop = watchPolicyViolations();
  expect(root.dataset.policyViolations).toBe('0');
  violate('style-src-attr', '', 'color: red');
  violate('font-src', 'https://elsewhere.example/a.woff2');
  expect(root.dataset.policyViolations).toBe('2');
  expect(error.mock.calls).toEqual([
    ['[ZELK] content-security violation: style-src-attr blocked inline', 'color: red'],
    ['[ZELK] content-security violation: font-src blocked https://elsewhere.example/a.woff2', '']
  ]);
});

it('stops counting once released', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  watchPolicyViolations()();
  violate('img-src', 'https://elsewhere.example/a.png');
  expect(root.dataset.policyViolations).toBe('0');
});
