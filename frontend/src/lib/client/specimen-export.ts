// Turns a piece of the page into a PNG or SVG file, and saves bytes through the save dialog or
// as a browser download.
//
// An SVG image is a document of its own: it sees neither the page's style sheets nor its
// @font-face rules, and it may load nothing from outside. So the copy of the node carries its
// computed styles inline, and every face its text uses travels inside it as a data URL.
import { cssString } from './css-string';
import { isNativeApp } from './capabilities';
import { invokeCommand } from './invoke';
import { downloadBlob, savePath } from './platform';
import { ownFamilyOf } from './preview-faces';

const SVG_NS = 'http://www.w3.org/2000/svg';
const XHTML_NS = 'http://www.w3.org/1999/xhtml';

export const RASTERIZE_FAILED = 'SVG rasterization failed';

interface Snapshot {
  width: number;
  height: number;
  markup: string;
  fontCss: string;
  background: string;
}

export async function renderNodeToPng(node: HTMLElement, scale = 2): Promise<Uint8Array> {
  const shot = await snapshot(node);
  const svg = svgDocument(shot, scale);
  // A data URL, not an object URL: chromium marks a canvas unreadable once it has drawn a
  // blob-URL image holding a foreignObject.
  const image = await loadImage(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  const canvas = document.createElement('canvas');
  canvas.width = shot.width * scale;
  canvas.height = shot.height * scale;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(RASTERIZE_FAILED);
  ctx.fillStyle = shot.background;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(image, 0, 0);
  return canvasPng(canvas);
}

export async function serializeNodeToSvg(node: HTMLElement): Promise<Uint8Array> {
  return new TextEncoder().encode(svgDocument(await snapshot(node), 1));
}

// True when saved (or handed to the browser as a download), false when the dialog was dismissed.
export async function saveBytes(bytes: Uint8Array, fileName: string, extensions: string[]): Promise<boolean> {
  if (!isNativeApp()) {
    const dot = fileName.lastIndexOf('.');
    const ext = extensions[0] ?? (dot >= 0 ? fileName.slice(dot + 1) : '');
    downloadBlob(fileName, bytes as Uint8Array<ArrayBuffer>, MIME_TYPES[ext] ?? 'application/octet-stream');
    return true;
  }
  const path = await savePath(fileName, [{ name: 'Specimen', extensions }]);
  if (path === null) return false;
  // The bridge posts the bytes as a request body: no text form of them is ever made.
  await invokeCommand('write_file', { path, data: bytes });
  return true;
}

const MIME_TYPES: Record<string, string> = { png: 'image/png', svg: 'image/svg+xml' };

function svgDocument(shot: Snapshot, scale: number): string {
  const { width: w, height: h } = shot;
  const root =
    scale === 1
      ? `<svg xmlns="${SVG_NS}" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`
      : `<svg xmlns="${SVG_NS}" width="${w * scale}" height="${h * scale}">`;
  const transform = scale === 1 ? '' : ` transform="scale(${scale})"`;
  const style = shot.fontCss ? `<defs><style><![CDATA[${shot.fontCss}]]></style></defs>` : '';
  return (
    `${root}${style}<foreignObject width="100%" height="100%"${transform}>` +
    `<div xmlns="${XHTML_NS}" style="width:${w}px;height:${h}px;background:${escapeAttr(shot.background)};">` +
    `${shot.markup}</div></foreignObject></svg>`
  );
}

async function snapshot(node: HTMLElement): Promise<Snapshot> {
  const rect = node.getBoundingClientRect();
  const families = new Set<string>();
  const clone = inlineStyles(node, families);
  const fontCss = await embeddedFaces(families);
  return {
    width: Math.ceil(rect.width),
    height: Math.ceil(rect.height),
    markup: new XMLSerializer().serializeToString(clone),
    fontCss,
    background: pageBackground()
  };
}

// A page without a colour of its own shows white.
function pageBackground(): string {
  const colour = getComputedStyle(document.body).backgroundColor;
  return colour && colour !== 'transparent' && colour !== 'rgba(0, 0, 0, 0)' ? colour : '#ffffff';
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      // Decoding before drawing, so the embedded faces are in the first paint.
      image.decode().then(
        () => resolve(image),
        () => resolve(image)
      );
    };
    image.onerror = () => reject(new Error(RASTERIZE_FAILED));
    image.src = url;
  });
}

function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    try {
      canvas.toBlob((blob) => {
        if (!blob) return reject(new Error(RASTERIZE_FAILED));
        blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
      }, 'image/png');
    } catch (err) {
      // A canvas the image tainted refuses to be read.
      reject(err instanceof Error ? err : new Error(RASTERIZE_FAILED));
    }
  });
}

// ---- styles ---------------------------------------------------------------------------------

// Computed values that equal an unstyled element's are left out, which keeps files small.
class DefaultStyles {
  readonly #sandbox: HTMLElement;
  readonly #byTag = new Map<string, Map<string, string>>();

  constructor() {
    const host = document.createElement('div');
    host.setAttribute('aria-hidden', 'true');
    host.style.cssText = 'position:fixed;left:-100000px;top:0;width:0;height:0;overflow:hidden;';
    this.#sandbox = document.createElement('div');
    this.#sandbox.style.cssText = 'all:initial;';
    host.append(this.#sandbox);
    document.body.append(host);
  }

  of(element: Element): Map<string, string> {
    const key = `${element.namespaceURI} ${element.localName}`;
    let values = this.#byTag.get(key);
    if (!values) {
      const probe = document.createElementNS(element.namespaceURI, element.localName);
      this.#sandbox.append(probe);
      const style = getComputedStyle(probe);
      values = new Map();
      for (let i = 0; i < style.length; i++) values.set(style[i], style.getPropertyValue(style[i]));
      probe.remove();
      this.#byTag.set(key, values);
    }
    return values;
  }

  dispose() {
    this.#sandbox.parentElement?.remove();
  }
}

// The copy shows the node as it stands now: no motion restarts inside the image.
const STILL = 'animation:none;transition:none;';

function inlineStyles(node: HTMLElement, families: Set<string>): HTMLElement {
  const clone = node.cloneNode(true) as HTMLElement;
  const defaults = new DefaultStyles();
  try {
    // A value may be left out only when it is both the unstyled element's and the parent's: the
    // first covers properties that do not inherit, the second those that do.
    const walk = (from: Element, to: Element, parent: CSSStyleDeclaration | null) => {
      const style = getComputedStyle(from);
      const base = defaults.of(from);
      let text = '';
      for (let i = 0; i < style.length; i++) {
        const name = style[i];
        if (name.startsWith('animation') || name.startsWith('transition')) continue;
        let value = style.getPropertyValue(name);
        if (name === 'font-family') {
          for (const family of familyList(value)) families.add(family);
          value = withOwnFamilies(value);
        } else if (value === base.get(name) && (parent === null || value === parent.getPropertyValue(name))) continue;
        text += `${name}:${value};`;
      }
      // The copy stands at the image's origin, wherever the node stood in the page.
      if (parent === null) text += 'margin:0;position:relative;inset:auto;transform:none;';
      // Through the style object: the page's policy refuses style attributes set as text.
      (to as HTMLElement).style.cssText = text + STILL;
      to.removeAttribute('class');
      copyFormState(from, to);
      const fromKids = from.children;
      const toKids = to.children;
      for (let i = 0; i < fromKids.length && i < toKids.length; i++) walk(fromKids[i], toKids[i], style);
    };
    walk(node, clone, null);
  } finally {
    defaults.dispose();
  }
  return clone;
}

// Values typed into fields and drawings on canvases are not part of a clone's markup.
function copyFormState(from: Element, to: Element) {
  if (from instanceof HTMLTextAreaElement) to.textContent = from.value;
  else if (from instanceof HTMLInputElement) to.setAttribute('value', from.value);
  else if (from instanceof HTMLCanvasElement) {
    try {
      const image = document.createElement('img');
      image.setAttribute('src', from.toDataURL('image/png'));
      image.style.cssText = (to as HTMLElement).style.cssText;
      to.replaceWith(image);
    } catch {
      // A tainted canvas stays blank in the copy.
    }
  }
}

const FAMILY_TOKEN = /\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^,]+))\s*(?:,|$)/g;

// The entries of a font-family value: as written, and the family name they stand for.
function familyTokens(value: string): { raw: string; name: string }[] {
  const out: { raw: string; name: string }[] = [];
  for (const match of value.matchAll(FAMILY_TOKEN)) {
    const name = (match[1] ?? match[2] ?? match[3] ?? '').replace(/\\(.)/g, '$1').trim();
    if (name) out.push({ raw: match[0].replace(/,$/, '').trim(), name });
  }
  return out;
}

export const familyList = (value: string) => familyTokens(value).map((t) => t.name);

// A saved SVG names each preview face's real family after it, for viewers that drop data URLs.
function withOwnFamilies(value: string): string {
  const tokens = familyTokens(value);
  const names = new Set(tokens.map((t) => t.name));
  const out: string[] = [];
  for (const { raw, name } of tokens) {
    out.push(raw);
    const own = ownFamilyOf(name);
    if (own && !names.has(own)) out.push(cssString(own));
  }
  return out.join(', ') || value;
}

function escapeAttr(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

// ---- faces ----------------------------------------------------------------------------------

const FONT_CACHE_LIMIT = 24;
const fontData = new Map<string, Promise<string>>();

// Every @font-face rule of the page for the given families, its sources fetched into data URLs.
async function embeddedFaces(families: Set<string>): Promise<string> {
  const rules = faceRules(families);
  const texts = await Promise.all(rules.map(embedRule));
  return texts.filter((t) => t !== null).join('\n');
}

interface FaceRule {
  rule: CSSFontFaceRule;
  base: string;
}

function faceRules(families: Set<string>): FaceRule[] {
  const found: FaceRule[] = [];
  const visit = (rules: CSSRuleList, base: string) => {
    for (const rule of rules) {
      if (rule instanceof CSSFontFaceRule) {
        const family = familyList(rule.style.getPropertyValue('font-family'))[0];
        if (family && families.has(family)) found.push({ rule, base });
      } else if (rule instanceof CSSImportRule) {
        if (rule.styleSheet) visitSheet(rule.styleSheet);
      } else if ('cssRules' in rule) {
        visit((rule as CSSGroupingRule).cssRules, base);
      }
    }
  };
  const visitSheet = (sheet: CSSStyleSheet) => {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      return; // another origin's sheet keeps its rules to itself
    }
    visit(rules, sheet.href ?? document.baseURI);
  };
  for (const sheet of document.styleSheets) visitSheet(sheet);
  for (const sheet of document.adoptedStyleSheets ?? []) visitSheet(sheet);
  return found;
}

async function embedRule({ rule, base }: FaceRule): Promise<string | null> {
  const sources = sourceUrls(rule.style.getPropertyValue('src'), base);
  for (const { url, format } of sources) {
    const data = await fontDataUrl(url).catch(() => null);
    if (!data) continue;
    let text = `src:url(${cssString(data)})${format};`;
    for (let i = 0; i < rule.style.length; i++) {
      const name = rule.style[i];
      if (name !== 'src') text += `${name}:${rule.style.getPropertyValue(name)};`;
    }
    return `@font-face{${text}}`;
  }
  return null;
}

function sourceUrls(src: string, base: string): { url: string; format: string }[] {
  const out: { url: string; format: string }[] = [];
  for (const m of src.matchAll(/url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)\s]*))\s*\)\s*(format\([^)]*\))?/g)) {
    const raw = (m[1] ?? m[2] ?? m[3] ?? '').replace(/\\(.)/g, '$1');
    try {
      out.push({ url: new URL(raw, base).href, format: m[4] ? ` ${m[4]}` : '' });
    } catch {
      // Not a URL the page could have loaded either.
    }
  }
  return out;
}

function fontDataUrl(url: string): Promise<string> {
  if (url.startsWith('data:')) return Promise.resolve(url);
  let data = fontData.get(url);
  if (!data) {
    data = fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(`font fetch failed: ${response.status}`);
        return response.blob();
      })
      .then(blobDataUrl);
    data.catch(() => fontData.delete(url));
    fontData.set(url, data);
    while (fontData.size > FONT_CACHE_LIMIT) fontData.delete(fontData.keys().next().value!);
  }
  return data;
}

function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}
