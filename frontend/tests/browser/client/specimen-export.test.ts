// PNG and SVG export of page nodes, and saving bytes, in chromium.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import pixelmatch from 'pixelmatch';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { FakeBridge } from '../../support/fake-bridge';
import { fixtureRecords, type Session } from '../../support/browser';
import { openHarness } from '../../support/harness';

interface Pixels {
  width: number;
  height: number;
  rgba: string; // base64
}

// Decodes PNG bytes (base64) into RGBA inside the page.
async function pixelsOf(session: Session, png: string): Promise<Pixels> {
  return session.page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(bitmap, 0, 0);
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, rgba: btoa(text) };
  }, png);
}

function differing(a: Pixels, b: Pixels): number {
  expect([a.width, a.height]).toEqual([b.width, b.height]);
  const rgba = (p: Pixels) => new Uint8Array(Buffer.from(p.rgba, 'base64'));
  return pixelmatch(rgba(a), rgba(b), undefined, a.width, a.height, { threshold: 0.2 });
}

// The exported PNG of #line, as base64.
const exportLine = (session: Session, scale: number) =>
  session.page.evaluate(async (s) => {
    const bytes = await window.zelkHarness.renderNodeToPng(document.getElementById('line')!, s);
    return btoa(String.fromCharCode(...bytes));
  }, scale);

describe('specimen export', () => {
  let session: Session;
  const bridge = new FakeBridge();
  const font = fixtureRecords().find((f) => f.path.endsWith('/static.ttf'))!;

  beforeAll(async () => {
    session = await openHarness({ bridge });
    await session.page.evaluate(
      async ({ id, path, familyName }) => {
        const family = window.zelkHarness.ensurePreviewFace(id, path, familyName);
        document.body.style.cssText = 'margin:0;background:#ffffff;';
        // Styles through the style object: the page's policy refuses style attributes in markup.
        const line = document.createElement('p');
        line.id = 'line';
        line.textContent = 'AAaa flloss foal';
        line.style.cssText =
          `display:block;width:360px;height:72px;margin:8px;padding:0 6px;color:#14141c;` +
          `font:48px/72px '${family}', monospace;white-space:nowrap;overflow:hidden`;
        const wide = document.createElement('div');
        wide.id = 'wide';
        wide.style.cssText = 'width:100.2px;height:20.5px';
        document.body.append(line, wide);
        await document.fonts.load(`48px "${family}"`, 'Aafloss');
        await document.fonts.ready;
      },
      { id: font.id, path: font.path, familyName: font.familyName }
    );
  });
  afterAll(async () => {
    session.assertClean();
    await session.close();
  });

  it('a node 100.2 px wide gives a PNG 202 px wide at scale 2', async () => {
    const size = await session.page.evaluate(async () => {
      const png = await window.zelkHarness.renderNodeToPng(document.getElementById('wide')!, 2);
      const view = new DataView(png.buffer, png.byteOffset);
      return { signature: [...png.slice(1, 4)].map((c) => String.fromCharCode(c)).join(''), width: view.getUint32(16), height: view.getUint32(20) };
    });
    expect(size).toEqual({ signature: 'PNG', width: 202, height: 42 });
  });

  it('the PNG shows the line in its own face, as the page shows it', async () => {
    const png = await exportLine(session, 1);
    writeFileSync(path.join(inject('artifacts'), 'export-line.png'), Buffer.from(png, 'base64'));
    const exported = await pixelsOf(session, png);
    const page = await pixelsOf(session, (await session.page.locator('#line').screenshot()).toString('base64'));
    const own = await session.page.evaluate(() => {
      const style = document.getElementById('line')!.style;
      const family = style.fontFamily;
      style.fontFamily = 'monospace';
      return family;
    });
    const fallback = await pixelsOf(session, await exportLine(session, 1));
    await session.page.evaluate((family) => (document.getElementById('line')!.style.fontFamily = family), own);

    const total = exported.width * exported.height;
    expect(differing(exported, page) / total).toBeLessThan(0.01);
    expect(differing(exported, fallback) / total).toBeGreaterThan(0.05);
  });

  it("styles set by the page's sheets come along, inherited or not", async () => {
    await session.page.evaluate(() => {
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(`
        #card { display: flex; align-items: center; gap: 10px; width: 300px; padding: 10px; font: 11px/1.4 monospace;
                color: #334; background: #eef0f6; border-radius: 8px; }
        #card .big { font-size: 16px; font-weight: 700; }
        #card button { all: unset; padding: 2px 8px; border: 1px solid #889; border-radius: 4px; }
        #card ul { margin: 0; padding: 0; list-style: none; display: flex; gap: 6px; }`);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      const card = document.createElement('div');
      card.id = 'card';
      const big = Object.assign(document.createElement('span'), { className: 'big', textContent: 'Sixteen pixels' });
      const small = Object.assign(document.createElement('span'), { textContent: 'eleven' });
      const button = Object.assign(document.createElement('button'), { textContent: 'PNG' });
      const list = document.createElement('ul');
      for (const t of ['a', 'b']) list.append(Object.assign(document.createElement('li'), { textContent: t }));
      card.append(big, small, button, list);
      document.body.append(card);
    });
    const png = await session.page.evaluate(async () => {
      const bytes = await window.zelkHarness.renderNodeToPng(document.getElementById('card')!, 1);
      return btoa(String.fromCharCode(...bytes));
    });
    writeFileSync(path.join(inject('artifacts'), 'export-card.png'), Buffer.from(png, 'base64'));
    const exported = await pixelsOf(session, png);
    const page = await pixelsOf(session, (await session.page.locator('#card').screenshot()).toString('base64'));
    await session.page.evaluate(() => document.getElementById('card')!.remove());
    // Corners and text edges may differ by a shade; a lost style moves whole words.
    expect(differing(exported, page) / (exported.width * exported.height)).toBeLessThan(0.02);
  });

  it('the SVG embeds the face as data and names the real family after it', async () => {
    const svg = await session.page.evaluate(async () =>
      new TextDecoder().decode(await window.zelkHarness.serializeNodeToSvg(document.getElementById('line')!))
    );
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" width="372" height="72" viewBox="0 0 372 72">/);
    expect(svg).toContain('@font-face{src:url("data:');
    expect(svg).toMatch(new RegExp(`font-family: "?zelk-[^,]+, &quot;${font.familyName}&quot;, monospace;`));
  });

  it('a node the image cannot show rejects with the rasterization error', async () => {
    const error = await session.page.evaluate(async () => {
      const bad = document.createElement('div');
      bad.style.cssText = 'width:10px;height:10px';
      document.body.append(bad);
      // Markup no XML parser accepts: the SVG image fails to load.
      bad.setAttribute('data-x', '\u0001');
      try {
        await window.zelkHarness.renderNodeToPng(bad);
        return 'resolved';
      } catch (e) {
        return (e as Error).message;
      } finally {
        bad.remove();
      }
    });
    expect(error).toBe('SVG rasterization failed');
  });

  it('native save: a dismissed dialog writes nothing; a chosen path gets the bytes as bytes', async () => {
    const save = (name: string) =>
      session.page.evaluate((n) => window.zelkHarness.saveBytes(new Uint8Array([137, 80, 0, 255]), n, ['png']), name);
    bridge.reply('plugin:dialog|save', null);
    expect(await save('font-comparison.png')).toBe(false);
    expect(bridge.callsOf('write_file')).toEqual([]);
    bridge.reply('plugin:dialog|save', '/tmp/out/font-comparison.png').reply('write_file', null);
    expect(await save('font-comparison.png')).toBe(true);
    expect(bridge.callsOf('plugin:dialog|save').at(-1)).toEqual({
      defaultPath: 'font-comparison.png',
      filters: [{ name: 'Specimen', extensions: ['png'] }]
    });
    expect(bridge.callsOf('write_file')).toEqual([{ path: '/tmp/out/font-comparison.png', data: Uint8Array.from([137, 80, 0, 255]) }]);
    bridge.fail('write_file', 'parent directory does not exist');
    expect(await session.page.evaluate(() => window.zelkHarness.saveBytes(new Uint8Array([1]), 'a.png', ['png']).catch(String))).toBe(
      'parent directory does not exist'
    );
  });
});

describe('saving in a browser', () => {
  it('downloads under the given name, typed by the first extension or the name', async () => {
    const session = await openHarness({ bridge: null });
    try {
      const cases: [string, string[], string][] = [
        ['a.json', ['json'], 'application/octet-stream'],
        ['specimen.svg', [], 'image/svg+xml'],
        ['font-comparison.png', ['png'], 'image/png']
      ];
      for (const [name, extensions, type] of cases) {
        const download = session.page.waitForEvent('download');
        const result = await session.page.evaluate(
          async ({ name, extensions }) => {
            const types: string[] = [];
            const create = URL.createObjectURL;
            URL.createObjectURL = (blob: Blob) => (types.push(blob.type), create(blob));
            try {
              return { saved: await window.zelkHarness.saveBytes(new Uint8Array([1, 2, 3]), name, extensions), types };
            } finally {
              URL.createObjectURL = create;
            }
          },
          { name, extensions }
        );
        expect(result, name).toEqual({ saved: true, types: [type] });
        expect((await download).suggestedFilename()).toBe(name);
      }
      session.assertClean();
    } finally {
      await session.close();
    }
  });
});
