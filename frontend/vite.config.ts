import path from 'node:path';
import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig, type Plugin, type Rollup } from 'vite';

// SvelteKit's route announcer carries a static style attribute, which the page's policy blocks;
// written as an expression, Svelte sets it through the CSSOM, which the policy allows.
function announcerStyle(): Plugin {
  return {
    name: 'zelk-announcer-style',
    enforce: 'pre',
    transform(code, id) {
      if (!id.endsWith('/generated/root.svelte')) return;
      return code.replace(/(id="svelte-announcer"[^>]*?) style="([^"]*)"/, '$1 style={"$2"}');
    }
  };
}

// Everything the entries and the first routes import up front goes into one file. Each file a
// module names is asked for only once that module has arrived, so a graph spread over many small
// files costs the page a round of requests to the shell per level before its code can start.
function startChunk(): (id: string, meta: Rollup.ManualChunkMeta) => string | undefined {
  const reached = new Map<string, boolean>();
  const upFront = (id: string, meta: Rollup.ManualChunkMeta): boolean => {
    const known = reached.get(id);
    if (known !== undefined) return known;
    reached.set(id, false);
    const info = meta.getModuleInfo(id);
    const result = !!info && (info.isEntry || info.importers.some((by) => upFront(by, meta)));
    reached.set(id, result);
    return result;
  };
  return (id, meta) => (!meta.getModuleInfo(id)?.isEntry && upFront(id, meta) ? 'start' : undefined);
}

// The routes' files are asked for with the entry's own imports instead of once the entry has
// run, which would be one more round.
function routesWithEntry(): Plugin {
  return {
    name: 'zelk-routes-with-entry',
    apply: 'build',
    generateBundle(_, bundle) {
      const chunks = Object.values(bundle).filter((c): c is Rollup.OutputChunk => c.type === 'chunk');
      const app = chunks.find((c) => c.isEntry && c.name === 'entry/app');
      if (!app) return;
      const from = path.posix.dirname(app.fileName);
      const routes = chunks.filter((c) => c.isEntry && c.name.startsWith('nodes/'));
      const specifier = (file: string) => {
        const relative = path.posix.relative(from, file);
        return relative.startsWith('.') ? relative : `./${relative}`;
      };
      app.code = routes.map((c) => `import "${specifier(c.fileName)}";`).join('') + app.code;
    }
  };
}

export default defineConfig({
  plugins: [announcerStyle(), routesWithEntry(), tailwindcss(), sveltekit()],
  server: { port: 1420, strictPort: true },
  build: { reportCompressedSize: false, rollupOptions: { output: { manualChunks: startChunk() } } }
});
