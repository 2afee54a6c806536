// Serves the built front end on 127.0.0.1 with the policy the shell sends, the client harness
// page under the same policy, and fixture fonts (with CORS) where the fake bridge's asset URLs
// point.
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

export interface ServedDocument {
  html: string;
  policy: string;
}

export interface StaticServerOptions {
  dist: string;
  document: ServedDocument;
  harnessDir: string;
  fontRoot: string;
}

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.ttc': 'font/collection'
};

export const ASSET_PREFIX = '/__asset__/';
export const HARNESS_PATH = '/__harness__/';
export const PROBE_PATH = '/__probe__.html';

// Page that loads the client modules for direct calls from the tests.
const HARNESS_HTML = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>harness</title>
<script type="module" src="${HARNESS_PATH}harness.js"></script></head>
<body><p id="sample">Hamburgefonts Hamburgefonts</p></body></html>`;

// Inline code the policy must stop: a script element and an event-handler attribute.
const PROBES = `<script>window.__inlineScriptRan = true;</script>
<img alt="" src="data:," onerror="window.__inlineHandlerRan = true">`;

// A path inside root, or nothing when it would leave it.
function inside(root: string, relative: string): string | null {
  const full = path.resolve(root, '.' + path.sep + relative);
  return full === root || full.startsWith(root + path.sep) ? full : null;
}

export async function startStaticServer(options: StaticServerOptions): Promise<{ server: Server; url: string }> {
  const fontRoot = path.resolve(options.fontRoot);
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const send = (status: number, body: string | Buffer, type: string, headers: Record<string, string> = {}) => {
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
      res.end(body);
    };
    const document = (html: string) =>
      send(200, html, TYPES['.html'], { 'Content-Security-Policy': options.document.policy });
    try {
      if (url.pathname.startsWith(ASSET_PREFIX)) {
        const file = decodeURIComponent(url.pathname.slice(ASSET_PREFIX.length));
        const full = path.isAbsolute(file) ? inside(fontRoot, path.relative(fontRoot, file)) : null;
        if (!full) return send(403, 'outside the font folder', 'text/plain');
        return send(200, await readFile(full), TYPES[path.extname(full).toLowerCase()] ?? 'application/octet-stream', {
          'Access-Control-Allow-Origin': '*'
        });
      }
      if (url.pathname === HARNESS_PATH) return document(HARNESS_HTML);
      if (url.pathname.startsWith(HARNESS_PATH)) {
        const full = inside(options.harnessDir, url.pathname.slice(HARNESS_PATH.length));
        if (!full) return send(403, 'forbidden', 'text/plain');
        return send(200, await readFile(full), TYPES[path.extname(full)] ?? 'application/octet-stream');
      }
      if (url.pathname === PROBE_PATH) return document(options.document.html.replace('</body>', `${PROBES}</body>`));
      const full = url.pathname === '/' ? null : inside(options.dist, decodeURIComponent(url.pathname));
      if (full && !full.endsWith('.html')) {
        const body = await readFile(full).catch(() => null);
        if (body) return send(200, body, TYPES[path.extname(full)] ?? 'application/octet-stream');
      }
      // Like the shell: every other path is the one document.
      return document(options.document.html);
    } catch (err) {
      send(404, String(err), 'text/plain');
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('static server has no port');
  return { server, url: `http://127.0.0.1:${address.port}` };
}
