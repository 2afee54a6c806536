import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig, type Plugin } from 'vite';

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

export default defineConfig({
  plugins: [announcerStyle(), tailwindcss(), sveltekit()],
  server: { port: 1420, strictPort: true },
  // The desktop's webview keeps no copy of a preloaded module, so a preload link and the import
  // that follows it fetched every chunk twice; the import graph alone fetches each once.
  build: { reportCompressedSize: false, modulePreload: false }
});
