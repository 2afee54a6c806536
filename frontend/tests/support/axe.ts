// Runs axe-core over the page as it stands and answers the serious and critical findings, one
// line per offending element, so a failure names what to fix.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { baseUrl } from './browser';

const source = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export interface Finding {
  rule: string;
  impact: string;
  target: string;
  summary: string;
}

// Finite animations (entrances, theme easing) end first: half-faded text is not the design.
export async function still(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity)
  );
}

export async function seriousFindings(page: Page): Promise<Finding[]> {
  if (!(await page.evaluate(() => 'axe' in window))) {
    // From the page's own origin: the policy refuses inline scripts, and should.
    const url = `${baseUrl()}/__axe.js`;
    await page.route(url, (route) => route.fulfill({ body: source, contentType: 'text/javascript' }));
    await page.addScriptTag({ url });
  }
  await still(page);
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run(context: Document, options: object): Promise<{ violations: AxeViolation[] }> } }).axe;
    interface AxeViolation {
      id: string;
      impact: string | null;
      nodes: { target: string[]; failureSummary?: string }[];
    }
    const { violations } = await axe.run(document, { resultTypes: ['violations'] });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((v) =>
        v.nodes.map((n) => ({ rule: v.id, impact: v.impact!, target: n.target.join(' '), summary: (n.failureSummary ?? '').replace(/\s+/g, ' ').trim() }))
      );
  });
}
