import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FontRecord, GlyphRow } from '$lib/client/types';
import { LabState } from '$lib/views/lab/lab.svelte';
import { deferred, installUnitBridge, type UnitBridge } from '../../support/unit-bridge';

let bridge: UnitBridge | undefined;
afterEach(() => bridge?.remove());

const font = (id: number) => ({ id, path: `/f/${id}.ttf`, familyName: `F${id}`, axes: [] }) as unknown as FontRecord;
const table = (n: number): GlyphRow[] => Array.from({ length: n }, (_, gid) => ({ gid }));
const asked = () => bridge!.calls.filter((c) => c.command === 'render_glyph').map((c) => [c.args.id, c.args.gid]);

describe('glyph images by id', () => {
  it('a cell of the previous table asks nothing of the next font, before or after its table arrives', async () => {
    const second = deferred<GlyphRow[]>();
    bridge = installUnitBridge({
      font_glyph_table: (a: Record<string, unknown>) => (a.id === 1 ? table(100) : second.promise),
      render_glyph: ''
    });
    const lab = new LabState();
    lab.setGlyphMode('table');
    lab.pick(font(1));
    await vi.waitFor(() => expect(lab.rows).toHaveLength(100));
    await lab.requestImage(70);
    lab.pick(font(2));
    await lab.requestImage(71);
    second.resolve(table(40));
    await vi.waitFor(() => expect(lab.rows).toHaveLength(40));
    await lab.requestImage(72);
    await lab.requestImage(5);
    await lab.requestImage(5);
    expect(asked()).toEqual([
      [1, 70],
      [2, 5]
    ]);
  });
});
