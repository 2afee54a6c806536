// One page per test in a fresh browser context, reaching nothing but the test server. Every
// page records policy violations and uncaught errors; `assertClean` fails the test on any.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { expect, inject } from 'vitest';
import type { FontRecord } from '../../src/lib/client/types';
import { FakeBridge } from './fake-bridge';

let browser: Browser | undefined;

async function connected(): Promise<Browser> {
  browser ??= await chromium.connect(inject('wsEndpoint'));
  return browser;
}

export const baseUrl = () => inject('baseUrl');

export function fixtureRecords(): FontRecord[] {
  return JSON.parse(readFileSync(inject('fixtureRecordsFile'), 'utf8'));
}

export interface Violation {
  directive: string;
  blockedURI: string;
  sample: string;
}

export interface Session {
  page: Page;
  context: BrowserContext;
  bridge: FakeBridge | null;
  violations: Violation[];
  errors: string[];
  requests: string[];
  screenshot(name: string): Promise<string>;
  assertClean(): void;
  close(): Promise<void>;
}

export interface SessionOptions {
  // A fake bridge present from the start (default), one installed later, or none.
  bridge?: FakeBridge | { later: FakeBridge } | null;
  viewport?: { width: number; height: number };
  reducedMotion?: 'reduce' | 'no-preference';
  colorScheme?: 'light' | 'dark';
  // The webview's language, as navigator.language reports it.
  locale?: string;
}

// Makes a page report its uncaught errors and content-security violations into the lists given.
export async function watchPage(page: Page, violations: Violation[], errors: string[]): Promise<void> {
  // Loaded CI machines can be slow to paint; waits fail only when something never happens.
  page.setDefaultTimeout(90_000);
  page.on('pageerror', (err) => errors.push(err.message));
  await page.exposeBinding('__zelkReportViolation', (_source, v: Violation) => void violations.push(v));
  await page.addInitScript(() =>
    document.addEventListener('securitypolicyviolation', (e) =>
      (window as unknown as { __zelkReportViolation(v: unknown): void }).__zelkReportViolation({
        directive: e.effectiveDirective,
        blockedURI: e.blockedURI,
        sample: e.sample
      })
    )
  );
}

export async function openSession(options: SessionOptions = {}): Promise<Session> {
  const context = await (await connected()).newContext({
    viewport: options.viewport ?? { width: 1440, height: 900 },
    reducedMotion: options.reducedMotion ?? 'no-preference',
    colorScheme: options.colorScheme ?? 'dark',
    locale: options.locale ?? 'en-US',
    serviceWorkers: 'block'
  });
  const origin = new URL(baseUrl()).origin;
  const requests: string[] = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    requests.push(url);
    return url.startsWith(origin) || url.startsWith('data:') || url.startsWith('blob:') ? route.continue() : route.abort();
  });
  const page = await context.newPage();
  const violations: Violation[] = [];
  const errors: string[] = [];
  await watchPage(page, violations, errors);
  let bridge: FakeBridge | null = null;
  const option = options.bridge === undefined ? new FakeBridge() : options.bridge;
  if (option instanceof FakeBridge) {
    bridge = option;
    await bridge.attach(page);
  } else if (option) {
    bridge = option.later;
    await bridge.attach(page, { atStart: false });
  }
  return {
    page,
    context,
    bridge,
    violations,
    errors,
    requests,
    async screenshot(name) {
      const file = path.join(inject('artifacts'), `${name}.png`);
      await page.screenshot({ path: file });
      return file;
    },
    assertClean() {
      expect(violations, 'policy violations').toEqual([]);
      expect(errors, 'uncaught page errors').toEqual([]);
    },
    close: () => context.close()
  };
}
