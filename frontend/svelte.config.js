import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// ZELK_FRONTEND_OUT lets the native build put the output in its own build folder.
const out = process.env.ZELK_FRONTEND_OUT ?? 'build';

/** @type {import('@sveltejs/kit').Config} */
export default {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: out, assets: out, fallback: undefined, strict: true }),
    version: { pollInterval: 0 }
  }
};
