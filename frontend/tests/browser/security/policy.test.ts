import { afterEach, describe, expect, it } from 'vitest';
import { baseUrl, openSession, type Session } from '../../support/browser';
import { PROBE_PATH } from '../../support/static-server';

let session: Session | undefined;
afterEach(async () => {
  await session?.close();
  session = undefined;
});

describe('content-security policy', () => {
  it('the app document runs under the completed policy without a report', async () => {
    session = await openSession();
    const response = await session.page.goto(baseUrl() + '/');
    const policy = response!.headers()['content-security-policy'];
    expect(policy).toMatch(/script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+;/);
    expect(policy).toMatch(/style-src 'self' 'unsafe-inline' \S+ \S+ \S+ 'nonce-\d+';/);
    await session.page.waitForFunction(() => document.body.childElementCount > 0 && document.title.startsWith('ZELK'));
    await session.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await session.screenshot('policy-app-document');
    session.assertClean();
  });

  it('an inline script and an inline handler do not run, and nothing else is reported', async () => {
    session = await openSession();
    await session.page.goto(baseUrl() + PROBE_PATH);
    await session.page.waitForFunction(() => document.title.startsWith('ZELK'));
    await expect.poll(() => session!.violations.length).toBeGreaterThanOrEqual(2);
    const ran = await session.page.evaluate(() => {
      const w = window as unknown as Record<string, unknown>;
      return [w.__inlineScriptRan ?? false, w.__inlineHandlerRan ?? false];
    });
    expect(ran).toEqual([false, false]);
    expect(session.violations.map((v) => [v.directive, v.blockedURI]).sort()).toEqual([
      ['script-src-attr', 'inline'],
      ['script-src-elem', 'inline']
    ]);
    expect(session.errors).toEqual([]);
  });
});
