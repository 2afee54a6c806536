// The Lab over a catalog the test chooses, with helpers to pick fonts and switch tabs, and
// canned replies for its glyph, shaping and drawing commands.
import { execFile } from 'node:child_process';
import type { FontRecord, GlyphRow } from '../../src/lib/client/types';
import type { Session } from './browser';
import { Rejection } from './fake-bridge';
import { openLibrary, type LibraryOptions } from './library';

export async function openLab(options: LibraryOptions): Promise<Session> {
  const session = await openLibrary(options);
  await session.page.locator('[data-pillar="lab"]').click();
  await session.page.locator('[data-view="lab"]').waitFor();
  return session;
}

// Opens the font's family group when it is closed, then picks the style.
export async function pickInLab(s: Session, font: FontRecord): Promise<void> {
  const row = s.page.locator(`[data-picker-font="${font.id}"]`);
  if (!(await row.isVisible())) {
    await s.page.locator(`[data-picker-family="${font.familyName.trim() || 'Uncategorized'}"] > button`).click();
  }
  await row.click();
  await s.page.locator(`[data-picker-font="${font.id}"][aria-current="true"]`).waitFor();
}

export async function labTab(s: Session, id: string): Promise<void> {
  await s.page.locator(`[data-lab-tab="${id}"]`).click();
  await s.page.locator(`[data-lab-panel="${id}"]`).waitFor();
}

// n rows: every glyph named, the first 95 mapped to U+0020 onwards.
export const glyphRows = (n: number): GlyphRow[] =>
  Array.from({ length: n }, (_, gid) => (gid > 0 && gid < 96 ? { gid, name: `g${gid}`, codepoint: 0x1f + gid } : { gid, name: `g${gid}` }));

export const PIXEL = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
export const glyphImage = { data: PIXEL, width: 1, height: 1 };

export const drawing = (label: string) => ({
  svg: `<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" data-label="${label}"><path d="M10 90 L50 10 L90 90" stroke="#000" fill="none"/></svg>`,
  width: 100,
  height: 100
});

// Replies answered by the native commands themselves through `zelk-cli invoke`, so pictures
// show what the native side draws.
export function nativeReplies(cli: string, dataDir: string, commands: string[]): Record<string, (args: Record<string, unknown>) => Promise<unknown>> {
  const invoke = (command: string, args: Record<string, unknown>) =>
    new Promise<unknown>((resolve, reject) =>
      execFile(cli, ['--data-dir', dataDir, 'invoke', command, JSON.stringify(args ?? {})], { encoding: 'utf8', maxBuffer: 64 << 20 }, (err, out, errText) =>
        err ? reject(new Rejection(errText.trim() || String(err))) : resolve(JSON.parse(out))
      )
    );
  return Object.fromEntries(commands.map((c) => [c, (args: Record<string, unknown>) => invoke(c, args)]));
}
