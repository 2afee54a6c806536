import type { Handle } from '@sveltejs/kit';

// The webview keeps no module a preload link fetched: each one would be fetched again by its
// import, so the page names its style sheets only.
export const handle: Handle = ({ event, resolve }) => resolve(event, { preload: ({ type }) => type === 'css' });
